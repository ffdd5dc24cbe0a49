// Tree building for the primaries: constants, calls, the special forms and data types.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/postgresql/PGSQLGrammar.h"
#include "dialects/postgresql/PGSQLNodes.h"
#include "dialects/postgresql/PGSQLTreeBuilder.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqToken.h"

#include <algorithm>

namespace {

// Space kind of the spaces inside node lists, constants and types.
constexpr int kListSpace = 2;

// A keyword the tree writes itself: its words with a capital first letter ("Double Precision").
QString FixedSpelling(const QString &Written)
{
    // Keywords are plain ASCII: spelled in one pass over the units, with no case tables asked.
    const qsizetype size = Written.size();
    const QChar *in = Written.constData();
    // One unit at or above 0x80 sends the whole string to the slower path below, because the
    // arithmetic on c is right only for ASCII letters.
    if (std::all_of(in, in + size, [](QChar c) { return c.unicode() < 0x80; })) {
        // The buffer starts out unset, so the loop has to write every index from 0 to size - 1; an
        // empty input gives an empty string.
        QString spelled(size, Qt::Uninitialized);
        QChar *out = spelled.data();
        bool first = true;
        for (qsizetype i = 0; i < size; ++i) {
            char16_t c = in[i].unicode();
            // "DOUBLE PRECISION" becomes "Double Precision": D is kept, OUBLE is lowered, and the
            // space sets first again for the P. Digits and signs pass through unchanged.
            if (first && c >= u'a' && c <= u'z')
                c = char16_t(c - u'a' + u'A');
            else if (!first && c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
            out[i] = QChar(c);
            // An underscore starts a new word just as a space does, so "TIMEZONE_HOUR" gives
            // "Timezone_Hour".
            first = c == u' ' || c == u'_';
        }
        return spelled;
    }
    // Non-ASCII text follows the same rule through Qt's case functions: all of it is lowered, then
    // the first letter after each space or underscore is raised.
    QString text = Written.toLower();
    bool start = true;
    for (QChar &c : text) {
        if (start)
            c = c.toUpper();
        start = c == QLatin1Char(' ') || c == QLatin1Char('_');
    }
    return text;
}

} // namespace

// Reads which alternative was parsed and leaves the building to PrimaryFrom. A caller that has
// already read that decision must call PrimaryFrom itself, since a second Decision would take the
// next recorded choice instead.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::Primary()
{
    return PrimaryFrom(R.Decision());
}

// Builds the node for an alternative already read from R. R hands out choices and tokens in parse
// order, so each branch must make its Decision, Skip and TokenText calls in exactly the grammar's
// sequence; one call too many or too few shifts everything built afterwards. The case numbers
// therefore have to match the order of alternatives in the grammar rule.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::PrimaryFrom(int Alternative)
{
    std::unique_ptr<TSQLExpressionItem> e;
    switch (Alternative) {
    case 0: {
        std::unique_ptr<TSQLOperator> op;
        if (R.Decision() == 0) {
            op = OperatorSymbol();
        } else {
            // The value is not needed because the token's own text gives the operator, but the
            // decision still has to be taken from R before the token is read.
            R.Decision();
            op = TSQLOperator::CreateWithText(C, R.TokenText());
        }
        // A prefix operator is written apart from its operand, so "- -x" never reads back as a comment.
        auto prefix = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorPrefixWithSpace>(
            C, nullptr, std::move(op));
        prefix->Operand.reset(PrefixOperand());
        e = std::move(prefix);
        break;
    }
    case 1:
        // BracketTail expects the opening bracket to be consumed already.
        R.Skip();
        e = BracketTail();
        break;
    case 2:
        e = ExpressionConstant();
        break;
    case 3: {
        R.Skip();
        auto parameter = std::make_unique<TPGSQLPositionalParam>(C);
        TvqToken *number = R.Token();
        bool ok = false;
        // toInt clears ok when the text does not fit an int, so 2147483648 is refused here, while
        // 0 converts well and is refused by the second test. The token is kept so that the error
        // can point at the number.
        parameter->Number = number->Text.toInt(&ok);
        if (!ok || parameter->Number <= 0)
            throw EvqSQLError::CreateFromToken(
                GetQBLocalizer()->Translate(QStringLiteral("vqQBBadParameterIndex"),
                                            QStringLiteral("The parameter number is out of range.")),
                number);
        // Field selections may follow a parameter, as in $1.name, and then wrap it.
        e = FieldSelections(std::move(parameter));
        break;
    }
    case 4: {
        auto column = std::make_unique<TSQLExpressionColumn>(C);
        column->Column.reset(ObjectColumn());
        e = std::move(column);
        break;
    }
    case 5:
        e = WindowFunctionCall();
        break;
    case 6:
        e = CaseFunction();
        break;
    case 7:
        e = CastFunction();
        break;
    case 8:
        e = SubStringFunction();
        break;
    case 9:
        e = ExtractOrLengthFunction();
        break;
    case 10: {
        // Passes EXISTS and the opening bracket; the single Skip after the statement passes the
        // closing one.
        R.Skip(2);
        auto exists = std::make_unique<TSQLExpressionExists>(C);
        exists->Statement.reset(SubSelectStatement());
        R.Skip();
        e = std::move(exists);
        break;
    }
    case 11: {
        auto parameter = std::make_unique<TSQLExpressionParameter>(C);
        parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, R.TokenText()));
        // The number is optional. Without it Name stays unset and the parameter consists of its
        // prefix alone.
        if (R.Decision() == 1)
            parameter->Name.reset(TastToken::CreateWithText<TastTokenNumber>(C, R.TokenText()));
        e = std::move(parameter);
        break;
    }
    case 12: {
        auto parameter = std::make_unique<TSQLExpressionParameter>(C);
        parameter->Prefix.reset(TastToken::CreateWithText<TastTokenSymbol>(C, R.TokenText()));
        // Here a name or a number must follow the prefix, so the decision only selects between
        // them, unlike in the case above.
        if (R.Decision() == 0)
            parameter->Name.reset(Identifier());
        else
            parameter->Name.reset(TastToken::CreateWithText<TastTokenNumber>(C, R.TokenText()));
        e = std::move(parameter);
        break;
    }
    case 13:
        e = ArrayConstructor();
        break;
    default:
        e = RowConstructor();
        break;
    }
    return e;
}

// Builds what follows an opening bracket, which can be a sub-select, one bracketed expression or a
// row of two or more expressions. Each path consumes the closing bracket itself.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::BracketTail()
{
    if (R.Decision() == 1) {
        auto select = std::make_unique<TSQLExpressionSelect>(C);
        select->Statement.reset(SubSelectStatement());
        R.Skip();
        return select;
    }
    // Whether this is a plain bracket or a row shows only after the first expression, so that
    // expression is built first and then moved into whichever node fits.
    std::unique_ptr<TSQLExpressionItem> first = ExpressionOr();
    if (R.Decision() == 0) {
        R.Skip();
        // Only the single expression form goes on to read field selections; the sub-select and the
        // row return without asking R for any.
        return FieldSelections(
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, std::move(first)));
    }
    auto row = std::make_unique<TSQLExpressionExpressionsList>(C);
    auto list = std::make_unique<TSQLExpressionsList>(C);
    list->Add(std::move(first));
    // For (a, b, c) the first comma and b are taken here without a decision, as a row has at least
    // two items. The loop then runs once for c, and the Skip after it passes the closing bracket.
    R.Skip();
    list->Add(ExpressionOr());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(ExpressionOr());
    }
    R.Skip();
    row->Expressions.reset(std::move(list));
    return row;
}

// Wraps an operand already built together with one AT TIME ZONE and its string. The operand
// becomes the first node of the new list, so a result passed in again as E nests to the left.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::AtTimeZoneRound(std::unique_ptr<TSQLExpressionItem> E)
{
    // The three keywords are passed in one go and written back below from fixed text, so their
    // original letter case is not kept.
    R.Skip(3);
    auto node = std::make_unique<TSQLExpressionNodesList>(C);
    auto &t = *static_cast<TastNodeWithList *>(node->Node.reset(std::make_unique<TastNodeWithList>(C)));
    t.AddNode(std::move(E), false, kListSpace);
    for (const char *word : {"At", "Time", "Zone"}) {
        t.AddSpace(kListSpace);
        t.AddKeyword(StaticText(word), false, kListSpace);
    }
    t.AddSpace(kListSpace);
    t.AddNode(TokenString(), false, kListSpace);
    return node;
}

// Each ".name" wraps what stands before it, so (a).b.c selects c from the b of a.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::FieldSelections(std::unique_ptr<TSQLExpressionItem> E)
{
    // A decision is read even when no selection follows; any value other than 1 ends the loop, and
    // with no rounds E is returned as it came in.
    while (R.Decision() == 1) {
        R.Skip();
        auto selection =
            TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionFieldSelection>(C, std::move(E));
        selection->FieldName.reset(Identifier());
        E = std::move(selection);
    }
    return E;
}

// Builds ARRAY followed by a bracketed element list or by a sub-select in parentheses, as a flat
// list of tokens and nodes.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::ArrayConstructor()
{
    R.Enter(G.ArrayConstructor);
    auto node = std::make_unique<TSQLExpressionNodesList>(C);
    auto &t = *static_cast<TastNodeWithList *>(node->Node.reset(std::make_unique<TastNodeWithList>(C)));
    R.Skip();
    t.AddKeyword(QStringLiteral("Array"), false, kListSpace);
    // ArrayElements consumes its own brackets, so only the sub-select branch skips and writes
    // parentheses here.
    if (R.Decision() == 0) {
        ArrayElements(t);
    } else {
        R.Skip();
        t.AddSymbol(QStringLiteral("("), false, kListSpace);
        t.AddNode(SubSelectStatement(), false, kListSpace);
        R.Skip();
        t.AddSymbol(QStringLiteral(")"), false, kListSpace);
    }
    R.Leave(G.ArrayConstructor);
    return node;
}

// '[' Element {',' Element} ']', where an element is an expression or a nested bracket of elements.
void PGSQLTreeBuilder::ArrayElements(TastNodeWithList &List)
{
    R.Skip();
    List.AddSymbol(QStringLiteral("["), false, kListSpace);
    bool first = true;
    // At least one element is always read. The decision at the end of a round tells whether a
    // comma follows, and that comma is consumed at the start of the next round, which is why the
    // first round must not skip.
    do {
        if (!first) {
            R.Skip();
            List.AddSymbol(QStringLiteral(","), false, kListSpace);
            List.AddSpace(kListSpace);
        }
        first = false;
        if (R.Decision() == 0) {
            List.AddNode(ExpressionOr(), false, kListSpace);
        } else {
            // The rule is entered here and not inside ArrayElements, because the outermost call
            // already runs within the ArrayConstructor rule. For [[1, 2], [3]] the outer list gets
            // two nested lists, each holding its own brackets.
            R.Enter(G.ArrayElementList);
            auto nested = std::make_unique<TastNodeWithList>(C);
            ArrayElements(*nested);
            R.Leave(G.ArrayElementList);
            List.AddNode(std::move(nested), false, kListSpace);
        }
    } while (R.Decision() == 1);
    R.Skip();
    List.AddSymbol(QStringLiteral("]"), false, kListSpace);
}

std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::RowConstructor()
{
    R.Enter(G.RowConstructor);
    auto node = std::make_unique<TSQLExpressionNodesList>(C);
    auto &t = *static_cast<TastNodeWithList *>(node->Node.reset(std::make_unique<TastNodeWithList>(C)));
    R.Skip(2);
    t.AddKeyword(QStringLiteral("Row"), false, kListSpace);
    t.AddSymbol(QStringLiteral("("), false, kListSpace);
    // ROW() is accepted: with any decision but 1 no expression is read, and only the two
    // parentheses are written.
    if (R.Decision() == 1) {
        t.AddNode(ExpressionOr(), false, kListSpace);
        while (R.Decision() == 1) {
            R.Skip();
            t.AddSymbol(QStringLiteral(","), false, kListSpace);
            t.AddSpace(kListSpace);
            t.AddNode(ExpressionOr(), false, kListSpace);
        }
    }
    R.Skip();
    t.AddSymbol(QStringLiteral(")"), false, kListSpace);
    R.Leave(G.RowConstructor);
    return node;
}

// Builds a call as a name, an opening parenthesis, the arguments and a closing parenthesis. The
// result is an aggregate node or a plain function node, and that is settled only after the
// arguments and the ordering have been read.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::FunctionCall()
{
    static const char *const builtins[] = {"Left", "Right", "TimeZone"};
    std::unique_ptr<TSQLQualifiedName> name;
    if (R.Decision() == 0) {
        R.Enter(G.BuiltinFunctionName);
        name = std::make_unique<TSQLQualifiedName>(C);
        // The decision is an index into builtins, so the array must keep the order of the
        // grammar's alternatives. The keyword is skipped, as its spelling comes from the array.
        name->AddBuiltin(StaticText(builtins[R.Decision()]));
        R.Skip();
        R.Leave(G.BuiltinFunctionName);
    } else {
        name = QualifiedName();
    }
    R.Skip();
    std::unique_ptr<TSQLExpressionItem> result;
    if (R.Decision() == 0) {
        // name(*): an aggregate without argument, whatever the name.
        R.Skip();
        auto aggregate = std::make_unique<TSQLExpressionAggregate>(C);
        aggregate->Name.reset(std::move(name));
        result = std::move(aggregate);
    } else {
        // Stays -1 when no quantifier is written; otherwise it holds the alternative chosen, where
        // 1 stands for DISTINCT. The token is kept for the check that follows the argument list.
        int quantifier = -1;
        const TvqToken *written = nullptr;
        if (R.Decision() == 1) {
            quantifier = R.Decision();
            written = R.Token();
        }
        std::unique_ptr<TSQLExpressionsList> arguments = ExpressionsList();
        RefuseQuantifierWithoutArgument(written, arguments.get());
        std::unique_ptr<TSQLOrderByClause> ordering;
        if (R.Decision() == 1)
            ordering = OrderByClause();
        // Taken before the argument list is moved or drained below, and used for the lookup, for
        // the choice of node and for the shape of the argument.
        const bool empty = arguments->GetCount() == 0;
        // DISTINCT and ORDER BY change what any function computes, so a call written with them keeps
        // them, aggregate or not; empty parentheses stay a call without arguments.
        // The listed entry answers whether the call is an aggregate and gives its spelling: one lookup;
        // a name it does not find can still be a custom aggregate.
        const TSQLQualifiedName *listed =
            FSQLContext && !empty ? FSQLContext->ListedAggregateEntry(*name) : nullptr;
        // With arguments, a listed or custom aggregate name is enough. DISTINCT or an ORDER BY
        // makes an aggregate node of any name, so f(distinct x) is one even when f is unknown,
        // while f() falls through to the plain function.
        if ((!empty && (listed || IsCustomAggregateName(FSQLContext, *name))) || quantifier == 1 ||
            ordering) {
            auto aggregate = std::make_unique<TSQLExpressionAggregate>(C);
            // Normalizing must come before the name is moved into the node. Here listed can be
            // null, for instance for an unknown name that got here through its ORDER BY.
            if (FSQLContext)
                FSQLContext->NormalizeAggregateName(*name, listed);
            aggregate->Name.reset(std::move(name));
            // Both -1 and 0 are stored as 0, so the node tells only whether DISTINCT was written.
            aggregate->Quantifier = quantifier == 1 ? 1 : 0;
            // One argument is attached directly, several are gathered under one list node, and
            // with none Argument stays unset.
            if (arguments->GetCount() == 1) {
                // ExtractAt gives ownership through a base class pointer, so it is released and
                // wrapped again as an expression. The cast holds because ExpressionsList adds
                // nothing but results of ExpressionOr.
                aggregate->Argument.reset(std::unique_ptr<TSQLExpressionItem>(
                    static_cast<TSQLExpressionItem *>(arguments->ExtractAt(0).release())));
            } else if (!empty) {
                auto list = std::make_unique<TSQLExpressionItemWithExpressionList>(C);
                // Taking the item at index 0 until nothing is left keeps the arguments in written
                // order: (a, b, c) moves a, then b, then c.
                while (arguments->GetCount() > 0)
                    list->Add(arguments->ExtractAt(0));
                aggregate->Argument.reset(std::move(list));
            }
            aggregate->Ordering.reset(std::move(ordering));
            result = std::move(aggregate);
        } else {
            // A plain function takes over the whole list, even an empty one, so Arguments is set
            // for every call built here.
            auto function = std::make_unique<TSQLExpressionFunction>(C);
            function->Name.reset(std::move(name));
            function->Arguments.reset(std::move(arguments));
            result = std::move(function);
        }
    }
    // Passes the closing parenthesis for all three forms: name(*), aggregate and plain function.
    R.Skip();
    return result;
}

// Returns a list in every case, empty when the first decision is not 1, so that FunctionCall can
// ask for its count without a null test.
std::unique_ptr<TSQLExpressionsList> PGSQLTreeBuilder::ExpressionsList()
{
    auto list = std::make_unique<TSQLExpressionsList>(C);
    if (R.Decision() == 1) {
        list->Add(ExpressionOr());
        while (R.Decision() == 1) {
            R.Skip();
            list->Add(ExpressionOr());
        }
    }
    return list;
}

std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::CaseFunction()
{
    R.Enter(G.ExpressionCaseFunction);
    auto node = std::make_unique<TSQLExpressionCaseFunction>(C);
    R.Skip();
    // CASE x WHEN ... has an operand; CASE WHEN ... has none, and Operand then stays unset.
    if (R.Decision() == 1)
        node->Operand.reset(ExpressionOr());
    // A CASE has at least one WHEN, so the first pair is read without a decision. The two Skip
    // calls in a round pass WHEN and THEN.
    do {
        auto item = std::make_unique<TSQLCaseFunctionItem>(C);
        R.Skip();
        item->WhenValue.reset(ExpressionOr());
        R.Skip();
        item->ThenValue.reset(ExpressionOr());
        node->Add(std::move(item));
    } while (R.Decision() == 1);
    // This is a separate decision from the one that ended the loop. Without an ELSE the value
    // stays unset, and the Skip below passes END either way.
    if (R.Decision() == 1) {
        R.Skip();
        node->ElseValue.reset(ExpressionOr());
    }
    R.Skip();
    R.Leave(G.ExpressionCaseFunction);
    return node;
}

std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::CastFunction()
{
    R.Enter(G.ExpressionCast);
    auto cast = std::make_unique<TSQLExpressionCast>(C);
    // Passes CAST and the opening parenthesis. The later single skips pass AS and the closing
    // parenthesis, so the type must be built between them.
    R.Skip(2);
    cast->Operand.reset(ExpressionOr());
    R.Skip();
    cast->Type.reset(DataType());
    R.Skip();
    R.Leave(G.ExpressionCast);
    return cast;
}

std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::SubStringFunction()
{
    R.Enter(G.ExpressionFunctionSubString);
    R.Skip(2);
    auto function = std::make_unique<TSQLExpressionFunctionSubString>(C);
    TSQLExpressionsList &arguments = *function->Arguments.reset(std::make_unique<TSQLExpressionsList>(C));
    arguments.Add(ExpressionOr());
    // The choice of separator is read only to keep R in step, and the separator itself is skipped.
    // The node keeps two or three arguments in written order and not how they were separated.
    R.Decision();
    R.Skip();
    arguments.Add(ExpressionOr());
    if (R.Decision() == 1) {
        R.Decision();
        R.Skip();
        arguments.Add(ExpressionOr());
    }
    R.Skip();
    R.Leave(G.ExpressionFunctionSubString);
    return function;
}

// Builds either EXTRACT as a list of tokens, since its field is a keyword and not an expression,
// or one of the length functions as an ordinary function with a single argument.
std::unique_ptr<TSQLExpressionItem> PGSQLTreeBuilder::ExtractOrLengthFunction()
{
    R.Enter(G.ExtractOrLengthFunction);
    std::unique_ptr<TSQLExpressionItem> e;
    if (R.Decision() == 0) {
        R.Enter(G.ExtractFunction);
        auto node = std::make_unique<TSQLExpressionNodesList>(C);
        auto &t = *static_cast<TastNodeWithList *>(node->Node.reset(std::make_unique<TastNodeWithList>(C)));
        R.Skip(2);
        t.AddBuiltin(QStringLiteral("Extract"), false, kListSpace);
        t.AddSymbol(QStringLiteral("("), false, kListSpace);
        // The field: its rules nest up to three deep, each a choice ending in one keyword.
        R.Enter(G.ExtractField);
        // Each level has to be entered and left in the order it was parsed, although all paths end
        // by adding just one keyword. Alternatives 0 and 1 lead into a further rule, while the
        // last one is the keyword itself.
        const int field = R.Decision();
        if (field == 0) {
            R.Enter(G.ExtractTimeUnit);
            if (R.Decision() == 0) {
                R.Enter(G.DateTimeField);
                R.Decision();
                t.AddKeyword(FixedSpelling(R.TokenText()), false, kListSpace);
                R.Leave(G.DateTimeField);
            } else {
                t.AddKeyword(FixedSpelling(R.TokenText()), false, kListSpace);
            }
            R.Leave(G.ExtractTimeUnit);
        } else if (field == 1) {
            R.Enter(G.ExtractTimeZoneField);
            R.Decision();
            t.AddKeyword(FixedSpelling(R.TokenText()), false, kListSpace);
            R.Leave(G.ExtractTimeZoneField);
        } else {
            t.AddKeyword(FixedSpelling(R.TokenText()), false, kListSpace);
        }
        R.Leave(G.ExtractField);
        // Passes the FROM of the source text; the one in the tree is written from the fixed
        // spelling.
        R.Skip();
        t.AddSpace(kListSpace);
        t.AddKeyword(QStringLiteral("From"), false, kListSpace);
        t.AddSpace(kListSpace);
        t.AddNode(ExpressionOr(), false, kListSpace);
        R.Skip();
        t.AddSymbol(QStringLiteral(")"), false, kListSpace);
        R.Leave(G.ExtractFunction);
        e = std::move(node);
    } else {
        static const char *const names[] = {"Char_Length", "Character_Length", "Octet_Length", "Bit_Length"};
        R.Enter(G.LengthFunction);
        auto function = std::make_unique<TSQLExpressionFunction>(C);
        function->Name.reset(std::make_unique<TSQLQualifiedName>(C));
        // The decision that picks the name comes before the two skipped tokens, the function
        // keyword and its opening parenthesis. The order of names must match the grammar.
        function->Name->AddBuiltin(StaticText(names[R.Decision()]));
        R.Skip(2);
        function->Arguments.reset(std::make_unique<TSQLExpressionsList>(C))->Add(ExpressionOr());
        R.Skip();
        R.Leave(G.LengthFunction);
        e = std::move(function);
    }
    R.Leave(G.ExtractOrLengthFunction);
    return e;
}

// --- Literals ---

std::unique_ptr<TastTokenString> PGSQLTreeBuilder::TokenString()
{
    // The kind of string token is not kept apart, but its decision has to be consumed before the
    // text can be read.
    R.Decision();
    auto s = TastToken::CreateWithText<TastTokenString>(C, R.TokenText());
    return s;
}

// Builds a literal from its alternative number. Keywords come from fixed spellings, while numbers
// and strings keep the text of their token. Alternatives 8 to 10 index typed and 13 to 21 index
// current, so both arrays depend on the grammar's numbering.
std::unique_ptr<TSQLExpressionConstant> PGSQLTreeBuilder::ExpressionConstant()
{
    static const char *const typed[] = {"Date", "Time", "TimeStamp"};
    static const char *const current[] = {"Current_TimeStamp", "Current_Date",   "Current_Time",
                                          "LocalTime",         "LocalTimeStamp", "Current_Catalog",
                                          "Current_User",      "Session_User",   "User"};
    auto constant = std::make_unique<TSQLExpressionConstant>(C);
    // Reads an optional bracketed precision, as in Current_Time(3). It takes a decision from R
    // even if there is no bracket, so it may be called only where the grammar has this option.
    auto length = [&]() {
        if (R.Decision() == 1) {
            R.Skip();
            constant->AddSymbol(QStringLiteral("("));
            constant->AddNumber(R.TokenText());
            constant->AddSymbol(QStringLiteral(")"));
            R.Skip();
        }
    };
    const int d = R.Decision();
    switch (d) {
    case 0:
    case 1:
        constant->AddNumber(R.TokenText());
        break;
    case 2:
        R.Skip();
        constant->AddKeyword(QStringLiteral("Null"));
        break;
    case 3:
        R.Skip();
        constant->AddKeyword(QStringLiteral("True"));
        break;
    case 4:
        R.Skip();
        constant->AddKeyword(QStringLiteral("False"));
        break;
    case 5:
    case 6:
        // Bit and hex strings are written back exactly as read.
        constant->AddString(R.TokenText());
        break;
    case 7:
        constant->Add(TokenString());
        break;
    case 8:
    case 9:
    case 10:
        R.Skip();
        // 8 gives Date, 9 gives Time and 10 gives TimeStamp.
        constant->AddKeyword(StaticText(typed[d - 8]));
        constant->AddSpace(kListSpace);
        constant->Add(TokenString());
        break;
    case 11: {
        R.Enter(G.IntervalLiteral);
        R.Skip();
        constant->AddKeyword(QStringLiteral("Interval"));
        constant->AddSpace(kListSpace);
        // An optional sign may stand between the keyword and the string. The inner decision tells
        // which sign, but its token text is what gets written.
        if (R.Decision() == 1) {
            R.Decision();
            constant->AddSymbol(R.TokenText());
        }
        constant->Add(TokenString());
        if (R.Decision() == 1) {
            R.Enter(G.IntervalQualifier);
            // Each field: a choice whose rule ends in one keyword, then an optional bracketed precision.
            auto field = [&](TvqRule Rule, bool WithScale) {
                R.Enter(Rule);
                constant->AddSpace(kListSpace);
                // A start field has no choice in its rule, so no decision may be read for it and
                // it is treated as alternative 0. The end and single fields do record one.
                const int alternative = Rule == G.IntervalStartField ? 0 : R.Decision();
                if (alternative == 0) {
                    R.Enter(G.DateTimeField);
                    R.Decision();
                    constant->AddKeyword(FixedSpelling(R.TokenText()));
                    R.Leave(G.DateTimeField);
                } else {
                    constant->AddKeyword(FixedSpelling(R.TokenText()));
                }
                // An end field of alternative 0 cannot carry a precision and records no decision
                // for it, so the test must stop before R is asked. A start field, a single field
                // and an end field of alternative 1 all record one.
                const bool hasLength = !(Rule == G.IntervalEndField && alternative == 0);
                if (hasLength && R.Decision() == 1) {
                    R.Skip();
                    constant->AddSymbol(QStringLiteral("("));
                    constant->AddNumber(R.TokenText());
                    // A second number is possible only in a single field of alternative 1, giving
                    // for example (5,2). The order of the tests matters, because Decision may run
                    // only when the first two hold.
                    if (WithScale && alternative == 1 && R.Decision() == 1) {
                        R.Skip();
                        constant->AddSymbol(QStringLiteral(","));
                        constant->AddNumber(R.TokenText());
                    }
                    constant->AddSymbol(QStringLiteral(")"));
                    R.Skip();
                }
                R.Leave(Rule);
            };
            // 0 is the range form, start TO end, and anything else is one field on its own.
            if (R.Decision() == 0) {
                field(G.IntervalStartField, false);
                R.Skip();
                constant->AddSpace(kListSpace);
                constant->AddKeyword(QStringLiteral("To"));
                field(G.IntervalEndField, false);
            } else {
                field(G.IntervalSingleField, true);
            }
            R.Leave(G.IntervalQualifier);
        }
        R.Leave(G.IntervalLiteral);
        break;
    }
    case 12:
        constant->Add(DataType());
        constant->AddSpace(kListSpace);
        constant->Add(TokenString());
        break;
    case 22:
        // DataType's alternative 4 (TIME, TIMESTAMP) or 2 (INTERVAL), written out.
        constant->Add(DataTypeFrom(R.Decision() == 0 ? 4 : 2));
        constant->AddSpace(kListSpace);
        constant->Add(TokenString());
        break;
    default:
        R.Skip();
        // 13 gives Current_TimeStamp and 21 gives User; 22 has its own case above and never gets
        // here.
        constant->AddKeyword(StaticText(current[d - 13]));
        // Current_TimeStamp, Current_Time, LocalTime and LocalTimeStamp take an optional
        // precision. Current_Date (14) and the names from 18 on do not, and record no decision for
        // it.
        if (d == 13 || d == 15 || d == 16 || d == 17)
            length();
        break;
    }
    return constant;
}

// --- Data types ---

std::unique_ptr<TSQLType> PGSQLTreeBuilder::DataType()
{
    return DataTypeFrom(R.Decision());
}

// Builds a type from an alternative already read: 0 is a user type known by its qualified name,
// and the others become a standard type holding its words, symbols and numbers as a token list.
// ExpressionConstant calls this directly when it has worked out the alternative itself.
std::unique_ptr<TSQLType> PGSQLTreeBuilder::DataTypeFrom(int Alternative)
{
    const int d = Alternative;
    if (d == 0) {
        auto type = std::make_unique<TSQLTypeUser>(C);
        type->TypeName.reset(QualifiedName());
        return type;
    }
    auto type = std::make_unique<TSQLTypeStandard>(C);
    TastNodeWithList &t = *type->Tokens.reset(std::make_unique<TastNodeWithList>(C));
    auto word = [&]() { t.AddKeyword(FixedSpelling(R.TokenText()), false, kListSpace); };
    auto nextWord = [&]() {
        t.AddSpace(kListSpace);
        word();
    };
    auto symbol = [&](const char *Text) { t.AppendSymbol(StaticText(Text), false, kListSpace); };
    // Reads an optional (length) or, with WithScale, (precision, scale). The first decision is
    // read on every call, the second only when a scale is allowed, so (10,2) takes two decisions
    // and (10) with WithScale also takes two.
    auto bracketed = [&](bool WithScale) {
        if (R.Decision() != 1)
            return;
        R.Skip();
        symbol("(");
        t.AddNumber(R.TokenText(), false, kListSpace);
        if (WithScale && R.Decision() == 1) {
            R.Skip();
            symbol(",");
            t.AddNumber(R.TokenText(), false, kListSpace);
        }
        symbol(")");
        R.Skip();
    };
    switch (d) {
    case 1:
        // Alternative 14 is the one type in this group written with two words.
        if (R.Decision() == 14) {
            word();
            nextWord();
        } else {
            word();
        }
        break;
    case 2: {
        // Alternative 2 holds a further choice that must be consumed before its word. Only 0, 2
        // and 8 can have a second word, and the test on sized comes first so that no decision is
        // read for the others.
        const int sized = R.Decision();
        if (sized == 2)
            R.Decision();
        word();
        if ((sized == 0 || sized == 2 || sized == 8) && R.Decision() == 1)
            nextWord();
        bracketed(false);
        break;
    }
    case 3:
        R.Decision();
        word();
        bracketed(true);
        break;
    default:
        R.Decision();
        word();
        bracketed(false);
        // The precision stands before the zone words: TIMESTAMP(3) WITH TIME ZONE gives
        // "Timestamp(3) With Time Zone". The inner decision covers the first of the three words,
        // whose text is then read from the token like the other two.
        if (R.Decision() == 1) {
            R.Decision();
            nextWord();
            nextWord();
            nextWord();
        }
        break;
    }
    return type;
}
