// Tree building the InterBase family shares for primaries: constants, calls, CASE, CAST and its types,
// and EXTRACT.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/interbase/IBFamilyBuildSupport.h"
#include "dialects/interbase/IBFamilyTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqToken.h"

using ibfamily::TokenList;

namespace {

// The space value handed over with each keyword, symbol and number of a data type. StandardType
// and CharacterType write into one list and share it; calls built through TokenList use kCallSpace
// instead.
constexpr int kTypeSpace = 2;

} // namespace

// Reads a single token and no decision, so whoever calls this must already have taken the
// decisions that lead down to a plain identifier. Identifier would take one more decision and put
// the replay out of step.
std::unique_ptr<TSQLExpressionItem> IBFamilyTreeBuilder::PlainColumn()
{
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
    column->Column.reset(std::move(name));
    return column;
}

// Like PlainColumn, expects the decisions before the first name to be taken already. The part
// after the dot still goes through Identifier, as it may be quoted or a keyword. Parts are held
// last first: for T.A the list is [T], then [A, T].
std::unique_ptr<TSQLExpressionItem> IBFamilyTreeBuilder::QualifiedColumn()
{
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
    R.Skip();
    name->Insert(0, Identifier());
    column->Column.reset(std::move(name));
    return column;
}

std::unique_ptr<TSQLExpressionItem> IBFamilyTreeBuilder::Primary()
{
    std::unique_ptr<TSQLExpressionItem> e;
    // Taken once here and mapped to a form. The builders called below begin with the decisions of
    // their own rules, while OtherPrimary gets d passed in because it can't be read again.
    const int d = R.Decision();
    switch (PrimaryFormOf(d)) {
    case TPrimaryForm::Brackets:
        R.Skip();
        // The Skip calls on either side pass the parentheses, which the brackets node stands for.
        e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, Expression());
        R.Skip();
        break;
    case TPrimaryForm::Constant:
        e = Constant();
        break;
    case TPrimaryForm::Column: {
        auto column = std::make_unique<TSQLExpressionColumn>(C);
        column->Column.reset(ObjectColumn());
        e = std::move(column);
        break;
    }
    case TPrimaryForm::Call:
        e = FunctionCall();
        break;
    case TPrimaryForm::SubQuery: {
        R.Skip();
        auto select = std::make_unique<TSQLExpressionSelect>(C);
        select->Statement.reset(SubSelectStatement());
        R.Skip();
        e = std::move(select);
        break;
    }
    case TPrimaryForm::Case:
        e = CaseFunction();
        break;
    case TPrimaryForm::Cast:
        e = Cast();
        break;
    case TPrimaryForm::Extract:
        e = Extract();
        break;
    case TPrimaryForm::Other:
        e = OtherPrimary(d);
        break;
    }
    return e;
}

std::unique_ptr<TSQLExpressionItem> IBFamilyTreeBuilder::Constant()
{
    auto constant = std::make_unique<TSQLExpressionConstant>(C);
    // The decision is the index into the dialect's table, so the table's order has to follow the
    // alternatives of its Constant rule.
    const TConstant &form = ConstantForms()[R.Decision()];
    switch (form.Form) {
    case TConstantForm::Number:
        // TokenText both reads and passes the token, so no Skip goes with it. The keyword forms
        // below take their word from the table and must skip the token themselves.
        constant->AddNumber(R.TokenText());
        break;
    case TConstantForm::Keyword:
        R.Skip();
        constant->AddKeyword(StaticText(form.Word));
        break;
    case TConstantForm::Builtin:
        R.Skip();
        constant->AddBuiltin(StaticText(form.Word));
        break;
    case TConstantForm::String:
        constant->AddString(StringLiteral());
        break;
    case TConstantForm::TypedString:
        R.Skip();
        constant->AddKeyword(StaticText(form.Word));
        constant->AddString(StringLiteral(), true);
        break;
    }
    return constant;
}

// Builds the rest of a call whose name has been read, starting at the opening parenthesis and
// ending past the closing one.
std::unique_ptr<TSQLExpressionItem>
IBFamilyTreeBuilder::CallAfterName(std::unique_ptr<TSQLQualifiedName> Name)
{
    R.Skip();
    std::unique_ptr<TSQLExpressionItem> result;
    if (R.Decision() == 0) {
        // name(*): an aggregate without argument, whatever the name.
        R.Skip();
        auto aggregate = std::make_unique<TSQLExpressionAggregate>(C);
        aggregate->Name.reset(std::move(Name));
        result = std::move(aggregate);
    } else {
        bool distinct = false;
        const TvqToken *quantifier = nullptr;
        // Two decisions in a row: whether a quantifier is written, then which one. Index 1 sets
        // distinct; the other leaves it false, but its token is still passed on.
        if (R.Decision() == 1) {
            distinct = R.Decision() == 1;
            quantifier = R.Token();
        }
        // The quantifier is read into locals first because C++ leaves the order of evaluating
        // arguments open. ExpressionsListOpt is then the one argument that moves the replay.
        result = MakeCallNode(FSQLContext, C, std::move(Name), quantifier, distinct, ExpressionsListOpt());
    }
    R.Skip();
    return result;
}

std::unique_ptr<TSQLExpressionItem> IBFamilyTreeBuilder::CaseFunction()
{
    auto node = std::make_unique<TSQLExpressionCaseFunction>(C);
    R.Skip();
    // The simple form compares an operand with each WHEN value; the searched form tests conditions.
    const bool simple = R.Decision() == 0;
    if (simple)
        node->Operand.reset(Expression());
    // The grammar demands the first WHEN, so no decision precedes it; one comes after each THEN
    // value instead. CASE A WHEN 1 THEN 2 END gives 0 for the simple form, and after the 2 a 0 for
    // no further WHEN and a 0 for no ELSE.
    do {
        auto item = std::make_unique<TSQLCaseFunctionItem>(C);
        R.Skip();
        item->WhenValue.reset(simple ? Expression() : ExpressionOr());
        R.Skip();
        item->ThenValue.reset(Expression());
        node->Add(std::move(item));
    } while (R.Decision() == 1);
    if (R.Decision() == 1) {
        R.Skip();
        node->ElseValue.reset(Expression());
    }
    R.Skip();
    return node;
}

std::unique_ptr<TSQLExpressionItem> IBFamilyTreeBuilder::Cast()
{
    auto cast = std::make_unique<TSQLExpressionCast>(C);
    // Passes CAST and the parenthesis. The later skips pass AS and the closing parenthesis, in the
    // order of the Cast production.
    R.Skip(2);
    cast->Operand.reset(Expression());
    R.Skip();
    cast->Type.reset(DataType());
    R.Skip();
    return cast;
}

std::unique_ptr<TSQLType> IBFamilyTreeBuilder::TypeUser()
{
    auto type = std::make_unique<TSQLTypeUser>(C);
    type->TypeName.reset(QualifiedName());
    return type;
}

// D is the decision the caller has already taken. Values below TypeWordCount index TypeWords, the
// value equal to it means a character type, and a higher one means DECIMAL or NUMERIC, so
// TypeWords must list its words in the order of the grammar's alternatives.
std::unique_ptr<TSQLType> IBFamilyTreeBuilder::StandardType(int D, const char *const *TypeWords,
                                                            int TypeWordCount)
{
    auto type = std::make_unique<TSQLTypeStandard>(C);
    TastNodeWithList &t = *type->Tokens.reset(std::make_unique<TastNodeWithList>(C));
    auto keyword = [&](const char *Text, bool SpaceBefore = false) {
        t.AddKeyword(StaticText(Text), SpaceBefore, kTypeSpace);
    };
    auto symbol = [&](const char *Text) { t.AppendSymbol(StaticText(Text), false, kTypeSpace); };
    auto number = [&]() { t.AddNumber(R.TokenText(), false, kTypeSpace); };
    if (D < TypeWordCount) {
        R.Skip();
        keyword(TypeWords[D]);
        // The one table word that covers two tokens. The comparison is case sensitive, so the
        // entry has to be spelled exactly this way or PRECISION would stay unread.
        if (qstrcmp(TypeWords[D], "Double") == 0) {
            R.Skip();
            keyword("Precision", true);
        }
    } else if (D == TypeWordCount) {
        CharacterType(t);
        // The optional length belongs to this rule and not to CharacterType, so its decision is
        // read only after that method has returned.
        if (R.Decision() == 1) {
            R.Skip();
            symbol("(");
            number();
            symbol(")");
            R.Skip();
        }
    } else {
        // For NUMERIC(10, 2) the decisions are 1 for the word, 1 for the parenthesis and, after
        // the 10, 1 for the scale. NUMERIC alone gives 1 and then 0, and the list holds just the
        // keyword.
        keyword(R.Decision() == 0 ? "Decimal" : "Numeric");
        R.Skip();
        if (R.Decision() == 1) {
            R.Skip();
            symbol("(");
            number();
            if (R.Decision() == 1) {
                R.Skip();
                symbol(",");
                t.AddSpace(kTypeSpace);
                number();
            }
            symbol(")");
            R.Skip();
        }
    }
    return type;
}

void IBFamilyTreeBuilder::CharacterType(TastNodeWithList &Tokens)
{
    // An inline rule: its decisions stand in the caller's, with no marks of its own.
    auto keyword = [&](const char *Text, bool SpaceBefore = false) {
        Tokens.AddKeyword(StaticText(Text), SpaceBefore, kTypeSpace);
    };
    // Called only where the production allows VARYING. VARCHAR has no such option, and reading a
    // decision there would take the caller's decision on the length.
    auto varying = [&]() {
        if (R.Decision() == 1) {
            R.Skip();
            keyword("Varying", true);
        }
    };
    switch (R.Decision()) {
    case 0:
        R.Skip();
        keyword("NChar");
        varying();
        break;
    case 1:
        R.Skip();
        keyword("VarChar");
        break;
    default:
        // NATIONAL CHARACTER VARYING arrives as 2, then 1 for NATIONAL, 1 for CHARACTER and 1 for
        // VARYING.
        if (R.Decision() == 1) {
            R.Skip();
            keyword("National");
            Tokens.AddSpace(kTypeSpace);
        }
        keyword(R.Decision() == 0 ? "Char" : "Character");
        R.Skip();
        varying();
        break;
    }
}

const char *IBFamilyTreeBuilder::DatePartWord()
{
    const int d = R.Decision();
    // Only part 0 has a second decision, the index into the dialect's FDateWords; the conditional
    // leaves it unread for SECOND and MILLISECOND.
    const char *word = d == 0 ? FDateWords[R.Decision()] : d == 1 ? "Second" : "Millisecond";
    R.Skip();
    return word;
}

std::unique_ptr<TSQLExpressionItem> IBFamilyTreeBuilder::Extract()
{
    R.Skip(2);
    TastNodeWithList *list = nullptr;
    // NewCall has already written the name and the opening parenthesis. The node owns the list,
    // and t merely refers to it, so t is usable only while node lives.
    std::unique_ptr<TSQLExpressionNodesList> node = ibfamily::NewCall(C, "Extract", list);
    TokenList t{*list};
    switch (R.Decision()) {
    case 0:
        // DatePartWord passes its own token, which is why this case has no Skip while the others
        // do.
        t.Keyword(DatePartWord());
        break;
    case 1:
        t.Keyword(R.Decision() == 0 ? "TimeZone_Hour" : "TimeZone_Minute");
        R.Skip();
        break;
    case 2:
        t.Keyword("WeekDay");
        R.Skip();
        break;
    default:
        t.Keyword("YearDay");
        R.Skip();
        break;
    }
    R.Skip();
    t.Between("From");
    t.Node(Expression());
    R.Skip();
    t.Symbol(")");
    return node;
}
