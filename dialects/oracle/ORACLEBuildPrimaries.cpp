// Tree building for the operands: method calls, primaries, calls with aggregate detection, literals,
// analytic functions, data types, string and interval literals, and the special forms (KEEP, CASE, CAST,
// SUBSTRING, TRANSLATE, EXTRACT, CURSOR, XMLAGG, LISTAGG, datetime differences, window bounds).
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/oracle/ORACLEGrammar.h"
#include "dialects/oracle/ORACLETreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqToken.h"

#include <iterator>

namespace {

// Space kind of the token lists the grammar builds.
constexpr int kListSpace = 2;

// A node list expression over a new list.
std::unique_ptr<TSQLExpressionNodesList> NodesList(TastContextBase *C, TastNodeWithList *&List)
{
    auto nodes = std::make_unique<TSQLExpressionNodesList>(C);
    // reset hands back a plain pointer to the new list, which the node owns. List is therefore
    // good for as long as the returned node lives; callers fill it and then return the node.
    List = static_cast<TastNodeWithList *>(nodes->Node.reset(std::make_unique<TastNodeWithList>(C)));
    return nodes;
}

} // namespace

bool ORACLETreeBuilder::IsAggregate(const TSQLQualifiedName &Name) const
{
    return IsAggregateName(FSQLContext, Name);
}

// Folds a chain of dotted calls from left to right, each result becoming the target of the next.
// For a.b.f(x).g(y) the column a.b is merged into the name of f, giving the function a.b.f(x);
// that is no longer a column, so g(y) becomes a method call on it.
std::unique_ptr<TSQLExpressionItem>
ORACLETreeBuilder::MemberCallsFrom(std::unique_ptr<TSQLExpressionItem> Target)
{
    std::unique_ptr<TSQLExpressionItem> e = std::move(Target);
    do {
        R.Skip();
        std::unique_ptr<TSQLExpressionItem> call = FunctionCall();
        auto *column = NodeCast<TSQLExpressionColumn>(e.get());
        auto *function = NodeCast<TSQLExpressionFunction>(call.get());
        if (column && column->Column && function && function->Name) {
            // pkg.f(x): the column's parts qualify the function's name.
            TSQLQualifiedName &name = *function->Name;
            // Index 0 is the last part of a name, because parts are stored from last to first. A
            // word such as Date sits there as a builtin token; once qualified it is an ordinary
            // name, so an identifier with the same text takes its place.
            if (name.GetCount() > 0 && !NodeCast<TastTokenIdentifier>(name.GetItem(0))) {
                const QString text = name.GetItem(0)->Text();
                name.DeleteLastPart();
                name.AppendPart(TastTokenIdentifier::CreateFromText(C, text));
            }
            // Must run before e is replaced: column points into the node e owns, which the
            // assignment destroys.
            name.PrependQualifiedName(*column->Column);
            e = std::move(call);
        } else {
            auto method = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionMethodCall>(
                C, BracketedBeforeDot(C, std::move(e)));
            method->MethodCall.reset(std::move(call));
            e = std::move(method);
        }
    } while (R.Decision() == 1);
    return e;
}

// Short reading for a name of one plain part. No choice is read for the name itself, so the caller
// must have taken those that lead up to its token. When the expected end does not match,
// ColumnReferenceTail reads what follows.
std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::PlainColumn()
{
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
    if (!R.TakeWords(W.PlainColumnEnd)) [[unlikely]]
        ColumnReferenceTail(*name);
    column->Column.reset(std::move(name));
    return column;
}

std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::QualifiedColumn()
{
    auto column = std::make_unique<TSQLExpressionColumn>(C);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    name->Add(PlainIdentifier(FSQLContext, R.Token()->Text));
    R.Skip();
    if (R.TakeWords(W.QualifiedColumnLast)) [[likely]] {
        name->Insert(0, PlainIdentifier(FSQLContext, R.Token()->Text));
        if (R.TakeWords(W.PlainColumnEnd)) [[likely]] {
            column->Column.reset(std::move(name));
            return column;
        }
    } else {
        // More parts, a quoted last part or ROWNUM: the general reading from the second part on.
        while (R.Decision() == 1) {
            name->Insert(0, Identifier());
            R.Skip();
        }
        ColumnLastPart(*name);
    }
    ColumnReferenceTail(*name);
    column->Column.reset(std::move(name));
    return column;
}

// The first choice picks the operand's form. The case numbers are the numbers of the grammar's
// alternatives, so adding or moving one there means renumbering here. Each case has to leave the
// reading just after its operand.
std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::Primary()
{
    std::unique_ptr<TSQLExpressionItem> e;
    const int d = R.Decision();
    switch (d) {
    case 0: {
        R.Skip();
        std::unique_ptr<TSQLExpressionItem> inner = Expression();
        R.Skip();
        // The closing bracket is already passed, so this choice tells whether an interval field
        // follows, as in (a - b) DAY TO SECOND. In that case the interval form writes the brackets
        // and no bracket node is made.
        if (R.Decision() == 1)
            e = DatetimeDifferenceInterval(std::move(inner));
        else
            e = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, std::move(inner));
        break;
    }
    case 1:
        e = ExpressionRow();
        break;
    case 2:
        e = Literal();
        break;
    case 3: {
        auto column = std::make_unique<TSQLExpressionColumn>(C);
        column->Column.reset(ColumnReference());
        e = std::move(column);
        break;
    }
    case 4:
        e = FunctionCall();
        // Two nested choices: the first says that something follows the call, the second is 0 for
        // OVER and otherwise KEEP.
        if (R.Decision() == 1)
            e = R.Decision() == 0 ? AnalyticFunction(std::move(e)) : KeepAggregate(std::move(e));
        break;
    case 5: {
        auto select = std::make_unique<TSQLExpressionSelect>(C);
        R.Skip();
        select->Statement.reset(Subquery());
        R.Skip();
        e = std::move(select);
        break;
    }
    case 6:
        e = CaseExpression();
        break;
    case 7:
        e = CastExpression();
        break;
    case 8:
        e = SubstringFunction();
        break;
    case 9:
        e = TranslateFunction();
        break;
    case 10:
    case 11:
    case 12: {
        // The whole placeholder is one token. ":id" splits into the prefix ":" and the name "id";
        // a single character is all prefix, and Name stays unset.
        const QString text = R.TokenText();
        auto parameter = std::make_unique<TSQLExpressionParameter>(C);
        parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, text.left(1)));
        if (text.size() > 1)
            parameter->Name.reset(TastToken::CreateWithText<TastToken>(C, text.mid(1)));
        e = std::move(parameter);
        break;
    }
    case 13:
    case 14: {
        R.Skip();
        TastNodeWithList *list = nullptr;
        auto nodes = NodesList(C, list);
        list->AddBuiltin(d == 13 ? QStringLiteral("Prior") : QStringLiteral("Connect_By_Root"), false,
                         kListSpace);
        list->AddSpace(kListSpace);
        list->Add(Expression());
        e = std::move(nodes);
        break;
    }
    case 15:
        e = ExtractFunction();
        break;
    case 16:
        e = CursorExpression();
        break;
    case 17:
        e = XmlaggFunction();
        break;
    default:
        e = ListaggFunction();
        break;
    }
    return e;
}

// Expects at least two values: the first is read before the loop, and the loop body, which begins
// with a comma, runs at least once. A single value in brackets is case 0 of Primary.
std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::ExpressionRow()
{
    auto row = std::make_unique<TSQLExpressionExpressionsList>(C);
    auto *list = row->Expressions.reset(std::make_unique<TSQLExpressionsList>(C));
    R.Skip();
    list->Add(Expression());
    do {
        R.Skip();
        list->Add(Expression());
    } while (R.Decision() == 1);
    R.Skip();
    return row;
}

// Reads the name, the brackets and the arguments, leaving OVER or KEEP to Primary. MakeCallNode
// gets the name and the SQL context to build the node, except for the star form, which is made an
// aggregate right here.
std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::FunctionCall()
{
    auto name = std::make_unique<TSQLQualifiedName>(C);
    // The six words, then the name's alternatives.
    static const char *const spellings[] = {"All", "Distinct", "Set", "Unique", "Extract", "Date"};
    constexpr int kWords = std::size(spellings);
    // One choice covers both the words and the identifier forms. Numbers below kWords pick a word;
    // the rest are shifted down to the identifier's own numbering, so 8 becomes 2. The array must
    // keep the grammar's order.
    if (const int d = R.Decision(); d < kWords) {
        R.Skip();
        name->AppendPart(TastToken::CreateWithText<TastTokenBuiltin>(C, StaticText(spellings[d])));
    } else {
        name->Insert(0, IdentifierAfterDecision(R, d - kWords, FSQLContext, C, "\"\""));
    }
    R.Skip();
    std::unique_ptr<TSQLExpressionItem> result;
    // Most calls pass a list of values with no quantifier: its start is one run.
    if (R.TakeWords(W.CallArguments)) [[likely]] {
        auto list = std::make_unique<TSQLExpressionsList>(C);
        ArgumentsInto(*list);
        result = MakeCallNode(FSQLContext, C, std::move(name), nullptr, false, std::move(list));
    } else if (R.Decision() == 0) {
        // name(*): an aggregate without argument, whatever the name.
        R.Skip();
        auto aggregate = std::make_unique<TSQLExpressionAggregate>(C);
        aggregate->Name.reset(std::move(name));
        result = std::move(aggregate);
    } else {
        bool distinct = false;
        const TvqToken *quantifier = nullptr;
        if (R.Decision() == 1) {
            distinct = R.Decision() == 1;
            // Taken in a statement of its own before the call below, because ArgumentList must
            // start at the token after the quantifier.
            quantifier = R.Token();
        }
        result = MakeCallNode(FSQLContext, C, std::move(name), quantifier, distinct, ArgumentList());
    }
    R.Skip();
    return result;
}

// Words are written in a fixed spelling whatever the case of the source, while numbers and strings
// keep their token's text. TokenText moves past its token, so the cases that use it have no Skip.
std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::Literal()
{
    auto constant = std::make_unique<TSQLExpressionConstant>(C);
    const int d = R.Decision();
    switch (d) {
    case 0:
    case 1:
    case 4:
        constant->AddNumber(R.TokenText(), false, kListSpace);
        break;
    case 2:
        R.Skip();
        constant->AddKeyword(QStringLiteral("Null"), false, kListSpace);
        break;
    case 3:
        constant->Add(StringLiteral());
        break;
    case 5:
        // Written back exactly as read, braces included.
        constant->AddString(R.TokenText(), false, kListSpace);
        break;
    case 6:
    case 7:
    case 8: {
        static const char *const words[] = {"Date", "Time", "Timestamp"};
        R.Skip();
        constant->AddKeyword(StaticText(words[d - 6]), false, kListSpace);
        constant->AddSpace(kListSpace);
        constant->Add(StringLiteral());
        break;
    }
    case 9:
        IntervalLiteral(*constant);
        break;
    // Has to be caught before the default, whose four words cover 10 to 13; 14 would index past
    // the end of that array. LEVEL is also written as a builtin and not as a keyword.
    case 14:
        R.Skip();
        constant->AddBuiltin(QStringLiteral("Level"), false, kListSpace);
        break;
    default: {
        static const char *const words[] = {"SysDate", "UId", "User", "RowId"};
        R.Skip();
        constant->AddKeyword(StaticText(words[d - 10]), false, kListSpace);
        break;
    }
    }
    return constant;
}

// ORDER BY is written here as list tokens and the clause node is added after it. Siblings is
// looked up first because the last line gives the clause away.
void ORACLETreeBuilder::AddOrderBy(TastNodeWithList &List, std::unique_ptr<TSQLOrderByClause> Clause)
{
    List.WithKeyword(QStringLiteral("Order"))->WithSpace(kListSpace);
    if (Clause->Siblings)
        List.WithKeyword(QStringLiteral("Siblings"))->WithSpace(kListSpace);
    List.WithKeyword(QStringLiteral("By"))->WithSpace(kListSpace);
    List.Add(std::move(Clause));
}

// The finished call becomes the first item of a new list, and what follows it is added as further
// items. Partition, order and window are optional, but the choice for a window exists only after
// an ORDER BY.
std::unique_ptr<TSQLExpressionItem>
ORACLETreeBuilder::AnalyticFunction(std::unique_ptr<TSQLExpressionItem> Call)
{
    TastNodeWithList *list = nullptr;
    auto nodes = NodesList(C, list);
    list->Add(std::move(Call));
    R.Skip(2);
    list->WithSpace(kListSpace)
        ->WithKeyword(QStringLiteral("Over"))
        ->WithSpace(kListSpace)
        ->WithSymbol(QStringLiteral("("));
    const bool partition = R.Decision() == 1;
    if (partition)
        PartitionByClause(*list);
    if (R.Decision() == 1) {
        if (partition)
            list->AddSpace(kListSpace);
        AddOrderBy(*list, OrderByClause());
        if (R.Decision() == 1) {
            list->AddSpace(kListSpace);
            WindowingClause(*list);
        }
    }
    R.Skip();
    list->AppendSymbol(QStringLiteral(")"), false, kListSpace);
    return nodes;
}

// Both forms end in WindowFrameBound: BETWEEN reads it twice with AND skipped in between, the
// short form once.
void ORACLETreeBuilder::WindowingClause(TastNodeWithList &List)
{
    List.AddKeyword(R.Decision() == 0 ? QStringLiteral("Rows") : QStringLiteral("Range"));
    R.Skip();
    List.AddSpace(kListSpace);
    if (R.Decision() == 0) {
        R.Skip();
        List.WithKeyword(QStringLiteral("Between"))->WithSpace(kListSpace);
        List.Add(WindowFrameBound());
        R.Skip();
        List.WithSpace(kListSpace)->WithKeyword(QStringLiteral("And"))->WithSpace(kListSpace);
        List.Add(WindowFrameBound());
    } else {
        List.Add(WindowFrameBound());
    }
}

// CURRENT ROW is one choice and two tokens; other bounds take further choices around their value.
// "3 PRECEDING" reads 1 for not the current row, 1 for a value, the expression, then 0 for
// Preceding.
std::unique_ptr<TastNodeWithList> ORACLETreeBuilder::WindowFrameBound()
{
    auto list = std::make_unique<TastNodeWithList>(C);
    if (R.Decision() == 0) {
        R.Skip(2);
        list->WithKeyword(QStringLiteral("Current"))
            ->WithSpace(kListSpace)
            ->WithKeyword(QStringLiteral("Row"));
    } else {
        if (R.Decision() == 0) {
            R.Skip();
            list->AddKeyword(QStringLiteral("Unbounded"));
        } else {
            list->Add(Expression());
        }
        list->AddSpace(kListSpace);
        list->AddKeyword(R.Decision() == 0 ? QStringLiteral("Preceding") : QStringLiteral("Following"));
        R.Skip();
    }
    return list;
}

std::unique_ptr<TSQLType> ORACLETreeBuilder::DataType()
{
    std::unique_ptr<TSQLType> type;
    if (R.Decision() == 0) {
        auto user = std::make_unique<TSQLTypeUser>(C);
        user->TypeName.reset(QualifiedName());
        type = std::move(user);
    } else {
        type = BuiltinDataType();
    }
    return type;
}

// Writes the type as a flat token list. Of the helpers below, keyword, spacedKeyword and symbol
// write without moving the reading, so the tokens they stand for must be skipped separately, while
// number takes its token itself. A word written without its skip, or the reverse, puts the
// following parts out of step.
std::unique_ptr<TSQLType> ORACLETreeBuilder::BuiltinDataType()
{
    auto type = std::make_unique<TSQLTypeStandard>(C);
    TastNodeWithList &t = *type->Tokens.reset(std::make_unique<TastNodeWithList>(C));
    auto keyword = [&](const char *Text) { t.AddKeyword(StaticText(Text), false, kListSpace); };
    auto spacedKeyword = [&](const char *Text) {
        t.AddSpace(kListSpace);
        keyword(Text);
    };
    auto symbol = [&](const char *Text) { t.AppendSymbol(StaticText(Text), false, kListSpace); };
    auto number = [&]() { t.AddNumber(R.TokenText(), false, kListSpace); };
    // "(" n ")" after its decision was read as taken.
    auto precision = [&]() {
        R.Skip();
        symbol("(");
        number();
        symbol(")");
        R.Skip();
    };
    // Reads the choice itself, whereas precision and lengthUnit read none for the opening bracket.
    // Picking the wrong helper takes a choice that belongs to a later part or leaves one behind.
    auto optionalPrecision = [&]() {
        if (R.Decision() == 1)
            precision();
    };
    // Number(10,2) gives choice 1, "(", 10, choice 1, ",", 2, ")". Number(10) gives 0 for the
    // second choice, and a bare Number stops at the first.
    auto precisionAndScale = [&]() {
        if (R.Decision() != 1)
            return;
        R.Skip();
        symbol("(");
        number();
        if (R.Decision() == 1) {
            R.Skip();
            symbol(",");
            number();
        }
        symbol(")");
        R.Skip();
    };
    // "(" n [ BYTE | CHAR ] ")"
    auto lengthUnit = [&]() {
        R.Skip();
        symbol("(");
        number();
        // One choice for whether a unit is there, then one for which: 0 for BYTE, 1 for CHAR.
        if (R.Decision() == 1) {
            const bool isChar = R.Decision() == 1;
            R.Skip();
            spacedKeyword(isChar ? "Char" : "Byte");
        }
        symbol(")");
        R.Skip();
    };
    // Indexed by the choice. A nullptr marks a number that must have a case of its own below,
    // since the default would hand the null to keyword.
    static const char *const simple[] = {nullptr,         nullptr,         nullptr,          "Long",
                                         "Binary_Float",  "Binary_Double", "Simple_Integer", "Simple_Float",
                                         "Simple_Double", nullptr,         "Long_Raw",       "RowId",
                                         nullptr,         nullptr,         nullptr,          "CLOB",
                                         "NCLOB",         "BLOB",          "BFile"};
    const int d = R.Decision();
    switch (d) {
    case 0:
        R.Skip();
        keyword("VarChar2");
        // No choice is read because the length is required; CHAR further down may lack it and so
        // asks first.
        lengthUnit();
        break;
    case 1:
        R.Skip();
        keyword("NVarChar2");
        precision();
        break;
    case 2:
        R.Skip();
        keyword("Number");
        precisionAndScale();
        break;
    case 9:
        R.Skip();
        keyword("Raw");
        precision();
        break;
    case 12:
        R.Skip();
        keyword("URowId");
        optionalPrecision();
        break;
    case 13:
        R.Skip();
        keyword("Char");
        if (R.Decision() == 1)
            lengthUnit();
        break;
    case 14:
        R.Skip();
        keyword("NChar");
        optionalPrecision();
        break;
    case 19: {
        static const char *const words[] = {"Int", "Integer", "SmallInt", "Real", "Double", "Date"};
        const int w = R.Decision();
        R.Skip();
        keyword(words[w]);
        if (w == 4) {
            R.Skip();
            spacedKeyword("Precision");
        }
        break;
    }
    // The four families share the optional length read after the inner switch. In the first,
    // NATIONAL is skipped inside its branch, and the skip after the branches passes CHARACTER for
    // both forms.
    case 20:
        switch (R.Decision()) {
        case 0:
            if (R.Decision() == 1) {
                R.Skip();
                keyword("National");
                spacedKeyword("Character");
            } else {
                keyword("Character");
            }
            R.Skip();
            if (R.Decision() == 1) {
                R.Skip();
                spacedKeyword("Varying");
            }
            break;
        case 1:
            R.Skip();
            keyword("VarChar");
            break;
        case 2:
            R.Skip();
            keyword("Bit");
            if (R.Decision() == 1) {
                R.Skip();
                spacedKeyword("Varying");
            }
            break;
        default:
            R.Skip();
            keyword("Float");
            break;
        }
        optionalPrecision();
        break;
    case 21: {
        static const char *const words[] = {"Decimal", "Dec", "Numeric"};
        keyword(words[R.Decision()]);
        R.Skip();
        precisionAndScale();
        break;
    }
    case 22:
        keyword(R.Decision() == 0 ? "Time" : "TimeStamp");
        R.Skip();
        // The precision stands between the word and WITH, as in TIMESTAMP(6) WITH LOCAL TIME ZONE,
        // so it is read first.
        optionalPrecision();
        if (R.Decision() == 1) {
            R.Skip();
            spacedKeyword("With");
            if (R.Decision() == 1) {
                R.Skip();
                spacedKeyword("Local");
            }
            R.Skip(2);
            spacedKeyword("Time");
            spacedKeyword("Zone");
        }
        break;
    case 23:
        R.Skip();
        keyword("Interval");
        t.AddSpace(kListSpace);
        IntervalQualifier(t);
        break;
    default:
        R.Skip();
        keyword(simple[d]);
        break;
    }
    return type;
}

std::unique_ptr<TastTokenString> ORACLETreeBuilder::StringLiteral()
{
    // The result is not needed, but a choice is recorded for the string and has to be taken here,
    // or the next reader would get it.
    R.Decision();
    auto s = TastToken::CreateWithText<TastTokenString>(C, R.TokenText());
    return s;
}

void ORACLETreeBuilder::IntervalLiteral(TSQLExpressionConstant &Constant)
{
    R.Skip();
    Constant.AddKeyword(QStringLiteral("Interval"), false, kListSpace);
    Constant.AddSpace(kListSpace);
    if (R.Decision() == 1) {
        // Read just to keep in step: the token's text already gives the sign.
        R.Decision();
        Constant.AddSymbol(R.TokenText(), false, kListSpace);
    }
    Constant.Add(StringLiteral());
    Constant.AddSpace(kListSpace);
    auto list = std::make_unique<TastNodeWithList>(C);
    IntervalQualifier(*list);
    Constant.Add(std::move(list));
}

// Choice 0 is the range form, anything else a single field. DAY(2) TO SECOND(6) goes through the
// leading field for DAY(2), the skip for TO, and the trailing field for SECOND(6).
void ORACLETreeBuilder::IntervalQualifier(TastNodeWithList &List)
{
    if (R.Decision() == 0) {
        IntervalLeadingField(List);
        R.Skip();
        List.WithSpace(kListSpace)->WithKeyword(QStringLiteral("To"))->WithSpace(kListSpace);
        IntervalTrailingField(List);
    } else {
        SingleIntervalField(List);
    }
}

namespace {

// "(" n [ "," n ] ")" of an interval field, its decisions read by Decision and its tokens by Token.
void FieldPrecision(TvqReplay &R, TastNodeWithList &List, bool WithScale)
{
    if (R.Decision() != 1)
        return;
    R.Skip();
    List.AppendSymbol(QStringLiteral("("), false, kListSpace);
    List.AddNumber(R.TokenText(), false, kListSpace);
    // The test on WithScale must come first: where no scale is possible, no choice was recorded
    // for it, and calling Decision would take one that belongs to a later part.
    if (WithScale && R.Decision() == 1) {
        R.Skip();
        List.AppendSymbol(QStringLiteral(","), false, kListSpace);
        List.AddNumber(R.TokenText(), false, kListSpace);
    }
    List.AppendSymbol(QStringLiteral(")"), false, kListSpace);
    R.Skip();
}

} // namespace

// Reads no choice for SECOND, as it cannot lead a range; DatetimeField covers the five larger
// fields.
void ORACLETreeBuilder::IntervalLeadingField(TastNodeWithList &List)
{
    DatetimeField(List);
    FieldPrecision(R, List, false);
}

void ORACLETreeBuilder::IntervalTrailingField(TastNodeWithList &List)
{
    if (R.Decision() == 0) {
        DatetimeField(List);
    } else {
        R.Skip();
        List.AddKeyword(QStringLiteral("Second"));
        FieldPrecision(R, List, false);
    }
}

// SECOND on its own is the one form that may hold two numbers, as in SECOND(2,6); at the end of a
// range it takes one.
void ORACLETreeBuilder::SingleIntervalField(TastNodeWithList &List)
{
    if (R.Decision() == 0) {
        DatetimeField(List);
        FieldPrecision(R, List, false);
    } else {
        R.Skip();
        List.AddKeyword(QStringLiteral("Second"));
        FieldPrecision(R, List, true);
    }
}

// The array follows the grammar's order. SECOND is left to the callers, which treat its precision
// differently.
void ORACLETreeBuilder::DatetimeField(TastNodeWithList &List)
{
    static const char *const words[] = {"Year", "Month", "Day", "Hour", "Minute"};
    List.AddKeyword(StaticText(words[R.Decision()]));
    R.Skip();
}

// Builds the call followed by KEEP (DENSE_RANK ... ORDER BY ...) and perhaps OVER. ORDER BY is
// read without a choice before it, so it is required here, unlike in AnalyticFunction.
std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::KeepAggregate(std::unique_ptr<TSQLExpressionItem> Call)
{
    TastNodeWithList *list = nullptr;
    auto nodes = NodesList(C, list);
    list->Add(std::move(Call));
    R.Skip(3);
    list->WithSpace(kListSpace)
        ->WithKeyword(QStringLiteral("Keep"))
        ->WithSpace(kListSpace)
        ->WithSymbol(QStringLiteral("("))
        ->WithKeyword(QStringLiteral("Dense_Rank"))
        ->WithSpace(kListSpace);
    if (R.Decision() == 1) {
        list->WithKeyword(R.Decision() == 0 ? QStringLiteral("First") : QStringLiteral("Last"))
            ->WithSpace(kListSpace);
        R.Skip();
    }
    AddOrderBy(*list, OrderByClause());
    R.Skip();
    list->AppendSymbol(QStringLiteral(")"), false, kListSpace);
    if (R.Decision() == 1) {
        R.Skip(2);
        list->WithSpace(kListSpace)->WithKeyword(QStringLiteral("Over"))->WithSymbol(QStringLiteral("("));
        // Called without a choice of its own: an OVER after KEEP holds a partition clause and
        // nothing else.
        PartitionByClause(*list);
        R.Skip();
        list->AppendSymbol(QStringLiteral(")"), false, kListSpace);
    }
    return nodes;
}

// A simple CASE has an operand that the WHEN values are compared with; a searched one has none,
// and its WHEN parts are conditions. The flag is read once and steers both places. The loop
// expects at least one WHEN, and the last skip passes END.
std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::CaseExpression()
{
    auto node = std::make_unique<TSQLExpressionCaseFunction>(C);
    R.Skip();
    const bool searched = R.Decision() == 1;
    if (!searched)
        node->Operand.reset(Expression());
    do {
        auto item = std::make_unique<TSQLCaseFunctionItem>(C);
        R.Skip();
        item->WhenValue.reset(searched ? Condition() : Expression());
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

std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::CastExpression()
{
    auto cast = std::make_unique<TSQLExpressionCast>(C);
    R.Skip(2);
    if (R.Decision() == 0) {
        cast->Operand.reset(Expression());
    } else {
        // Passes MULTISET and the bracket of its subquery. The operand becomes a list of the word
        // and a select node; the skip after Subquery passes the inner closing bracket, and the one
        // before the type passes AS.
        R.Skip(2);
        TastNodeWithList *list = nullptr;
        auto nodes = NodesList(C, list);
        list->AddKeyword(QStringLiteral("Multiset"));
        auto select = std::make_unique<TSQLExpressionSelect>(C);
        select->Statement.reset(Subquery());
        R.Skip();
        list->Add(std::move(select));
        cast->Operand.reset(std::move(nodes));
    }
    R.Skip();
    cast->Type.reset(DataType());
    R.Skip();
    return cast;
}

// Gives a typed function node, so the name is skipped without being kept. The third argument is
// optional.
std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::SubstringFunction()
{
    R.Skip(2);
    auto function = std::make_unique<TSQLExpressionFunctionSubString>(C);
    auto *arguments = function->Arguments.reset(std::make_unique<TSQLExpressionsList>(C));
    arguments->Add(Expression());
    R.Skip();
    arguments->Add(Expression());
    if (R.Decision() == 1) {
        R.Skip();
        arguments->Add(Expression());
    }
    R.Skip();
    return function;
}

std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::TranslateFunction()
{
    TastNodeWithList *list = nullptr;
    auto nodes = NodesList(C, list);
    R.Skip(2);
    list->WithBuiltin(QStringLiteral("Translate"))->WithSymbol(QStringLiteral("("));
    list->Add(Expression());
    // Choice 0 is the USING form, anything else the comma form. The skip afterwards passes one
    // token either way.
    if (R.Decision() == 0)
        list->WithSpace(kListSpace)->WithKeyword(QStringLiteral("Using"))->WithSpace(kListSpace);
    else
        list->WithSymbol(QStringLiteral(","))->WithSpace(kListSpace);
    R.Skip();
    list->Add(Expression());
    // Read after either form, so a USING call needs a recorded choice here as well. TRANSLATE(x,
    // 'ab', 'cd') gives 1.
    if (R.Decision() == 1) {
        R.Skip();
        list->WithSymbol(QStringLiteral(","))->WithSpace(kListSpace);
        list->Add(Expression());
    }
    R.Skip();
    list->AppendSymbol(QStringLiteral(")"), false, kListSpace);
    return nodes;
}

// Handles the form with a field name and FROM. FunctionCall has EXTRACT among its words too, for
// calls with an ordinary argument list.
std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::ExtractFunction()
{
    TastNodeWithList *list = nullptr;
    auto nodes = NodesList(C, list);
    R.Skip(2);
    list->WithBuiltin(QStringLiteral("Extract"))->WithSymbol(QStringLiteral("("));
    static const char *const fields[] = {"Year",   "Month",  "Day",           "Hour",
                                         "Minute", "Second", "TimeZone_Hour", "TimeZone_Minute"};
    list->AddKeyword(StaticText(fields[R.Decision()]));
    R.Skip();
    R.Skip();
    list->WithSpace(kListSpace)->WithKeyword(QStringLiteral("From"))->WithSpace(kListSpace);
    list->Add(Expression());
    R.Skip();
    list->AppendSymbol(QStringLiteral(")"), false, kListSpace);
    return nodes;
}

std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::CursorExpression()
{
    TastNodeWithList *list = nullptr;
    auto nodes = NodesList(C, list);
    R.Skip(2);
    list->WithKeyword(QStringLiteral("Cursor"))->WithSymbol(QStringLiteral("("));
    // Unlike case 5 of Primary, the subquery is added without a select node, and the brackets are
    // written as symbols around it.
    list->Add(Subquery());
    R.Skip();
    list->AppendSymbol(QStringLiteral(")"), false, kListSpace);
    return nodes;
}

std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::XmlaggFunction()
{
    TastNodeWithList *list = nullptr;
    auto nodes = NodesList(C, list);
    R.Skip(2);
    list->WithBuiltin(QStringLiteral("XmlAgg"))->WithSymbol(QStringLiteral("("));
    list->Add(Expression());
    // The ordering sits inside the brackets, after the value and with no comma.
    if (R.Decision() == 1) {
        list->AddSpace(kListSpace);
        AddOrderBy(*list, OrderByClause());
    }
    R.Skip();
    list->AppendSymbol(QStringLiteral(")"), false, kListSpace);
    return nodes;
}

std::unique_ptr<TSQLExpressionItem> ORACLETreeBuilder::ListaggFunction()
{
    TastNodeWithList *list = nullptr;
    auto nodes = NodesList(C, list);
    R.Skip(2);
    list->WithBuiltin(QStringLiteral("ListAgg"))->WithSymbol(QStringLiteral("("));
    list->Add(Expression());
    if (R.Decision() == 1) {
        R.Skip();
        list->WithSymbol(QStringLiteral(","))->WithSpace(kListSpace);
        list->Add(Expression());
    }
    // Passes the bracket that closes the arguments, WITHIN, GROUP and the next opening bracket,
    // which are written out just below. The ordering after them is read without a choice because
    // it is required.
    R.Skip(4);
    list->WithSymbol(QStringLiteral(")"))
        ->WithSpace(kListSpace)
        ->WithKeyword(QStringLiteral("Within"))
        ->WithSpace(kListSpace)
        ->WithKeyword(QStringLiteral("Group"))
        ->WithSpace(kListSpace)
        ->WithSymbol(QStringLiteral("("));
    AddOrderBy(*list, OrderByClause());
    R.Skip();
    list->AppendSymbol(QStringLiteral(")"), false, kListSpace);
    return nodes;
}

// Primary calls this with the bracket's content once the closing bracket is passed. For (a - b)
// DAY(2) TO SECOND the leading field is read into a list of its own, because it comes before TO in
// the source but is written after the bracket. The content is checked only then, so that an error
// can point at TO, which Token has also moved past.
std::unique_ptr<TSQLExpressionItem>
ORACLETreeBuilder::DatetimeDifferenceInterval(std::unique_ptr<TSQLExpressionItem> Difference)
{
    auto leading = std::make_unique<TastNodeWithList>(C);
    IntervalLeadingField(*leading);
    const TvqToken *to = R.Token();
    // Only a difference of two values takes the qualifier: any other bracket is refused where the
    // qualifier goes on, as a bracket followed by an alias would be.
    auto *minus = NodeCast<TSQLExpressionOperatorBinary>(Difference.get());
    // Both operands must be present, because they are released below. On the throw the unique
    // pointers free what was built so far.
    if (!minus || minus->OperatorText() != u"-" || !minus->Operand || !minus->Right)
        throw EvqSQLError::CreateUnexpectedToken(to);
    TastNodeWithList *list = nullptr;
    auto nodes = NodesList(C, list);
    list->WithSymbol(QStringLiteral("("));
    // release passes the operand to the list. The emptied minus node stays with Difference and is
    // destroyed along with it.
    list->Add(minus->Operand.release());
    list->WithSpace(kListSpace)->WithSymbol(QStringLiteral("-"))->WithSpace(kListSpace);
    list->Add(minus->Right.release());
    list->WithSymbol(QStringLiteral(")"))->WithSpace(kListSpace);
    // Taking item 0 until none is left keeps the order, so Day, "(", 2, ")" arrive as they were
    // read.
    while (leading->GetCount() > 0)
        list->Add(leading->ExtractAt(0));
    list->WithSpace(kListSpace)->WithKeyword(QStringLiteral("To"))->WithSpace(kListSpace);
    IntervalTrailingField(*list);
    return nodes;
}
