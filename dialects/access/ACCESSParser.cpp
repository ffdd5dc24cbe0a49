/*
 * Ties the Access grammar to the generic grammar parser and turns recognised text into tree nodes.
 * The constructor gives the base class the shared grammar and its start rules. Each Build method
 * then pairs one start rule with a tree builder operation, and BuildFrom replays the recorded
 * decisions of that rule through it.
 */
#include "dialects/access/ACCESSParser.h"

#include "dialects/access/ACCESSGrammar.h"
#include "dialects/access/ACCESSTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"

namespace {

// The rule set here for an entry is the one its Build method replays. The builder operation called
// there must read that same production, or it would take decisions recorded for another one.
TvqStartRules StartRulesOf(const ACCESSGrammar &G)
{
    TvqStartRules rules;
    rules.SelectStatement = G.SelectStatement;
    rules.SubSelect = G.Subquery;
    rules.ObjectName = G.DatabaseObjectName;
    rules.Expression = G.Expression;
    rules.SelectItem = G.SelectItem;
    rules.SearchCondition = G.Condition;
    rules.FromObject = G.FromSource;
    rules.Identifier = G.SimpleIdentifier;
    return rules;
}

} // namespace

ACCESSParser::ACCESSParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : TvqGrammarParser(AccessGrammar().G, Scanner, Context, StartRulesOf(AccessGrammar()))
{
}

// The builder keeps a reference to the replay, so the replay is declared first and outlives it.
// Finish runs only after BuildIt has returned, when the builder has done its reading.
template <class Result, class Build>
std::unique_ptr<Result> ACCESSParser::BuildFrom(TvqRule Start, Build BuildIt)
{
    TvqReplay replay = Replay(Start);
    ACCESSTreeBuilder builder(replay);
    std::unique_ptr<Result> result = BuildIt(builder);
    replay.Finish();
    return result;
}

std::unique_ptr<TSQLSelectStatement> ACCESSParser::BuildSelectStatement()
{
    return BuildFrom<TSQLSelectStatement>(Rules().SelectStatement,
                                          [](ACCESSTreeBuilder &B) { return B.SelectStatement(); });
}

std::unique_ptr<TSQLSubSelectStatement> ACCESSParser::BuildSubSelect()
{
    return BuildFrom<TSQLSubSelectStatement>(Rules().SubSelect,
                                             [](ACCESSTreeBuilder &B) { return B.Subquery(); });
}

std::unique_ptr<TSQLQualifiedName> ACCESSParser::BuildObjectName()
{
    // The builder returns a TSQLDatabaseObject; BuildFrom moves its ownership into a pointer to
    // the base type TSQLQualifiedName.
    return BuildFrom<TSQLQualifiedName>(Rules().ObjectName,
                                        [](ACCESSTreeBuilder &B) { return B.DatabaseObjectName(); });
}

std::unique_ptr<TSQLExpressionItem> ACCESSParser::BuildExpression()
{
    return BuildFrom<TSQLExpressionItem>(Rules().Expression,
                                         [](ACCESSTreeBuilder &B) { return B.Expression(); });
}

std::unique_ptr<TastNode> ACCESSParser::BuildSelectItem()
{
    return BuildFrom<TastNode>(Rules().SelectItem, [](ACCESSTreeBuilder &B) { return B.SelectItem(); });
}

std::unique_ptr<TSQLExpressionItem> ACCESSParser::BuildSearchCondition()
{
    return BuildFrom<TSQLExpressionItem>(Rules().SearchCondition,
                                         [](ACCESSTreeBuilder &B) { return B.Condition(); });
}

std::unique_ptr<TSQLFromSource> ACCESSParser::BuildFromObject()
{
    return BuildFrom<TSQLFromSource>(Rules().FromObject, [](ACCESSTreeBuilder &B) { return B.FromSource(); });
}

std::unique_ptr<TastTokenIdentifier> ACCESSParser::BuildIdentifier()
{
    return BuildFrom<TastTokenIdentifier>(Rules().Identifier,
                                          [](ACCESSTreeBuilder &B) { return B.SimpleIdentifier(); });
}
