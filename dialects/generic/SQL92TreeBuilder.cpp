/*
 * Builds SQL-92 names, literals, primaries and EXTRACT calls from the replay R, whose events must
 * be read in exactly the order SQL92Grammar defines them. The base class reads the decision of a
 * primary and passes it to PrimaryForm(), which picks a builder from this class or the base.
 * Keywords are passed in the replay and written in a fixed spelling, while numbers and ODBC
 * literals keep the text that was read.
 */
#include "dialects/generic/SQL92TreeBuilder.h"

#include "dialects/generic/SQL92Grammar.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"

namespace {

// Space kind of literal and EXTRACT tokens.
constexpr int kSpace = 2;

// builtin-function-name's alternatives, in order.
const char *const kBuiltinSpellings[] = {"Position",     "Char_Length",  "Character_Length",  "Octet_Length",
                                         "Bit_Length",   "Extract",      "SubString",         "Upper",
                                         "Lower",        "Convert",      "Translate",         "Trim",
                                         "Current_Date", "Current_Time", "Current_Timestamp", "NullIf",
                                         "Coalesce"};

// literal (9) to (14).
const char *const kLiteralKeywords[] = {"Current_Date", "Current_Time", "Current_TimeStamp",
                                        "Current_User", "Session_User", "System_User"};

} // namespace

// G92 is the same grammar object the base receives, kept under its own type because the EXTRACT
// rules are not members of the generic one.
SQL92TreeBuilder::SQL92TreeBuilder(TvqReplay &Replay)
    : UNIVERSALTreeBuilder(Replay, Sql92Grammar(), kBuiltinSpellings, RunsOf<&Sql92Grammar>()),
      G92(Sql92Grammar())
{
}

std::unique_ptr<TastTokenIdentifier> SQL92TreeBuilder::Name()
{
    return AnsiName();
}

std::unique_ptr<TSQLExpressionConstant> SQL92TreeBuilder::Literal()
{
    static const char *const typed[] = {"Date", "Time", "Timestamp"};
    auto constant = std::make_unique<TSQLExpressionConstant>(C);
    const int d = R.Decision();
    switch (d) {
    case 0:
    case 1:
    // A hexadecimal integer is kept as a number with its text as read.
    case 7:
        constant->AddNumber(R.TokenText());
        break;
    case 2:
        R.Skip();
        constant->AddKeyword(QStringLiteral("Null"));
        break;
    case 3:
        constant->Add(StringLiteral());
        break;
    case 4:
    case 5:
    case 6:
        // These forms are two tokens, a type word and a string. Decision 5 takes typed[1], Time,
        // and StringLiteral() then reads the string.
        R.Skip();
        constant->AddKeyword(StaticText(typed[d - 4]));
        constant->AddSpace(kSpace);
        constant->Add(StringLiteral());
        break;
    case 8:
        // Written back exactly as read, braces included.
        constant->AddString(R.TokenText());
        break;
    // Decisions 9 to 14 index kLiteralKeywords from 0, so 11 gives Current_TimeStamp. The order of
    // that array must follow the grammar's alternatives.
    default:
        R.Skip();
        constant->AddKeyword(StaticText(kLiteralKeywords[d - 9]));
        break;
    }
    return constant;
}

// The numbers are those of primary-expression in SQL92Grammar, not of the base: 4 is a subquery
// here but a substring call there, and 7 exists for EXTRACT.
std::unique_ptr<TSQLExpressionItem> SQL92TreeBuilder::PrimaryForm(int Decision)
{
    switch (Decision) {
    case 0:
        return BracketedExpression();
    case 1:
        return Literal();
    case 2:
        return ColumnExpression();
    case 3:
        return FunctionCall();
    case 4:
        return SubqueryExpression();
    case 5:
        return CaseExpression();
    case 6:
        return CastExpression();
    case 7:
        return ExtractExpression();
    case 8:
        return SubstringExpression();
    case 9:
        return NumberedParameter();
    default:
        return NamedParameter();
    }
}

std::unique_ptr<TSQLExpressionItem> SQL92TreeBuilder::FirstArgument()
{
    // The argument-list rule holds plain expressions, so there is no decision between expression
    // and search condition to read, as the base does.
    return Expression();
}

void SQL92TreeBuilder::AggregateNameRead(TSQLQualifiedName &Name, const TSQLQualifiedName *Listed)
{
    NormalizeAggregateName(Name, Listed);
}

std::unique_ptr<TSQLExpressionItem> SQL92TreeBuilder::ExtractExpression()
{
    // Enter and Leave must pair up and nest as the rules do: extract-expression around
    // extract-call around extract-field.
    R.Enter(G92.ExtractExpression);
    std::unique_ptr<TSQLExpressionItem> e = ExtractCall();
    R.Leave(G92.ExtractExpression);
    return e;
}

std::unique_ptr<TSQLExpressionItem> SQL92TreeBuilder::ExtractCall()
{
    R.Enter(G92.ExtractCall);
    auto node = std::make_unique<TSQLExpressionNodesList>(C);
    auto list = std::make_unique<TastNodeWithList>(C);
    // Taken before the list moves into the node. The move passes on ownership but leaves the list
    // where it is, so t stays valid.
    TastNodeWithList &t = *list;
    node->Node.reset(std::move(list));
    R.Skip();
    t.AddBuiltin(QStringLiteral("Extract"), false, kSpace);
    R.Skip();
    t.AppendSymbol(QStringLiteral("("), false, kSpace);
    ExtractField(t);
    t.AddSpace(kSpace);
    R.Skip();
    t.AddKeyword(QStringLiteral("From"), false, kSpace);
    t.AddSpace(kSpace);
    // Expression() consumes all events of the operand, which leaves the closing bracket as the
    // next token to pass.
    t.AddNode(Expression(), false, kSpace);
    R.Skip();
    t.AppendSymbol(QStringLiteral(")"), false, kSpace);
    R.Leave(G92.ExtractCall);
    return node;
}

// Reads which kind of field it is, then which field. SECOND is recorded as 0 then 1,
// TIMEZONE_MINUTE as 1 then 1. The field goes into the caller's list, without a space after it.
void SQL92TreeBuilder::ExtractField(TastNodeWithList &Tokens)
{
    R.Enter(G92.ExtractField);
    if (R.Decision() == 0) {
        R.Enter(G92.DatetimeField);
        if (R.Decision() == 0) {
            NonSecondField(Tokens);
        } else {
            R.Skip();
            Tokens.AddKeyword(QStringLiteral("Second"), false, kSpace);
        }
        R.Leave(G92.DatetimeField);
    } else {
        R.Enter(G92.TimeZoneField);
        Tokens.AddKeyword(StaticText(R.Decision() == 0 ? "TimeZone_Hour" : "TimeZone_Minute"), false, kSpace);
        // The decision comes before its token in the replay, so the word is chosen first and the
        // token passed afterwards.
        R.Skip();
        R.Leave(G92.TimeZoneField);
    }
    R.Leave(G92.ExtractField);
}
