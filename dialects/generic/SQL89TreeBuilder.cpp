/*
 * Turns the recorded parse of an SQL-89 text into tree nodes. The methods read the replay R in the
 * order the grammar recorded it: Decision() gives the number of the alternative taken, Skip()
 * passes tokens whose text is not needed, and TokenText() takes a token with its text. One read
 * too many or too few shifts everything after it, so these bodies must change together with the
 * grammar.
 */
#include "dialects/generic/SQL89TreeBuilder.h"

#include "dialects/generic/SQL89Grammar.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"

namespace {

// Space kind of the type words.
constexpr int kTypeSpace = 2;

// SQL-89 has no built-in function names.
const char *const kNoBuiltinSpellings[] = {nullptr};

// literal (6) to (9).
const char *const kLiteralKeywords[] = {"Current_TimeStamp", "Current_User", "Session_User", "System_User"};

} // namespace

// The spelling list can stay empty because FunctionName() here never goes on to a built-in name.
SQL89TreeBuilder::SQL89TreeBuilder(TvqReplay &Replay)
    : UNIVERSALTreeBuilder(Replay, Sql89Grammar(), kNoBuiltinSpellings, RunsOf<&Sql89Grammar>())
{
}

std::unique_ptr<TastTokenIdentifier> SQL89TreeBuilder::Name()
{
    return AnsiName();
}

std::unique_ptr<TSQLExpressionConstant> SQL89TreeBuilder::Literal()
{
    auto constant = std::make_unique<TSQLExpressionConstant>(C);
    const int d = R.Decision();
    switch (d) {
    case 0:
    case 1:
    case 4:
        constant->AddNumber(R.TokenText());
        break;
    case 2:
        R.Skip();
        constant->AddKeyword(QStringLiteral("Null"));
        break;
    case 3:
        constant->Add(StringLiteral());
        break;
    case 5:
        // Written back exactly as read, braces included.
        constant->AddString(R.TokenText());
        break;
    // Alternatives from 6 up index kLiteralKeywords from 0: decision 8 gives entry 2,
    // Session_User. A further alternative needs an entry or a case of its own, or the index runs
    // past the array.
    default:
        R.Skip();
        constant->AddKeyword(StaticText(kLiteralKeywords[d - 6]));
        break;
    }
    return constant;
}

std::unique_ptr<TSQLType> SQL89TreeBuilder::DataType()
{
    if (R.Decision() == 0)
        return DomainName();
    auto type = std::make_unique<TSQLTypeStandard>(C);
    TastNodeWithList &t = *type->Tokens.reset(std::make_unique<TastNodeWithList>(C));
    auto keyword = [&](const char *Text, bool SpaceBefore = false) {
        t.AddKeyword(StaticText(Text), SpaceBefore, kTypeSpace);
    };
    switch (R.Decision()) {
    case 0: {
        static const char *const words[] = {"Int", "Integer", "SmallInt", "Real", "Double"};
        const int k = R.Decision();
        R.Skip();
        keyword(words[k]);
        // Double is the one word here that stands for two tokens, so the second is passed and
        // written as well.
        if (k == 4) {
            R.Skip();
            keyword("Precision", true);
        }
        break;
    }
    case 1:
        if (R.Decision() == 0)
            keyword(R.Decision() == 0 ? "Char" : "Character");
        else
            keyword("Float");
        // Up to here the branches have read decisions only; the type word itself is passed now,
        // before any length.
        R.Skip();
        OptionalLength(t);
        break;
    default:
        ExactNumericType(t);
        break;
    }
    return type;
}

// With no substring form, the numbers from 4 on are one lower than in the base: a subquery is 4
// here and 5 there.
std::unique_ptr<TSQLExpressionItem> SQL89TreeBuilder::PrimaryForm(int Decision)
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
        return NumberedParameter();
    default:
        return NamedParameter();
    }
}

std::unique_ptr<TSQLQualifiedName> SQL89TreeBuilder::FunctionName()
{
    // The base reads a decision first to tell built-in names apart; doing so here would swallow an
    // event of the name.
    return QualifiedName();
}

void SQL89TreeBuilder::TableReferenceList(TSQLFromGroup &Group)
{
    Group.Add(TableReference());
    // For "a, b" the loop reads 1, passes the comma, builds b, then reads 0 and stops.
    while (R.Decision() == 1) {
        R.Skip();
        Group.Add(TableReference());
    }
}

std::unique_ptr<TSQLExpressionItem> SQL89TreeBuilder::FirstArgument()
{
    // No decision is read, as the argument cannot be a search condition here.
    return Expression();
}

void SQL89TreeBuilder::AggregateNameRead(TSQLQualifiedName &Name, const TSQLQualifiedName *Listed)
{
    NormalizeAggregateName(Name, Listed);
}
