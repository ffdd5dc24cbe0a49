/*
 * Connects the PostgreSQL grammar to the tree builder. The constructor hands the shared grammar
 * and its start rules to the base parser; each Build method then replays one start rule through a
 * fresh PGSQLTreeBuilder and returns the tree to the caller, who owns it. The methods differ only
 * in the rule, the builder method and the result type, and BuildFrom holds the common steps.
 */
#include "dialects/postgresql/PGSQLParser.h"

#include "dialects/postgresql/PGSQLGrammar.h"
#include "dialects/postgresql/PGSQLTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"

namespace {

// Expression and SearchCondition share the rule ExpressionOr, so a condition accepts the same
// texts as any expression. A rule changed here needs the matching builder method changed below.
TvqStartRules StartRulesOf(const PGSQLGrammar &G)
{
    TvqStartRules rules;
    rules.SelectStatement = G.SelectStatement;
    rules.SubSelect = G.SubSelectStatement;
    rules.ObjectName = G.DatabaseObject;
    rules.Expression = G.ExpressionOr;
    rules.SelectItem = G.SelectItem;
    rules.SearchCondition = G.ExpressionOr;
    rules.FromObject = G.FromSource;
    rules.Identifier = G.Identifier;
    return rules;
}

} // namespace

PGSQLParser::PGSQLParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : TvqGrammarParser(PgSQLGrammar().G, Scanner, Context, StartRulesOf(PgSQLGrammar()))
{
}

// Start and BuildIt must belong together, because the builder method reads back what was recorded
// for that rule. The builder is declared after the replay it works on, so it is destroyed first.
template <class Result, class Build>
std::unique_ptr<Result> PGSQLParser::BuildFrom(TvqRule Start, Build BuildIt)
{
    TvqReplay replay = Replay(Start);
    PGSQLTreeBuilder builder(replay);
    std::unique_ptr<Result> result = BuildIt(builder);
    // Runs only once the tree is complete; if BuildIt throws, this step is skipped and no result
    // is returned.
    replay.Finish();
    return result;
}

std::unique_ptr<TSQLSelectStatement> PGSQLParser::BuildSelectStatement()
{
    return BuildFrom<TSQLSelectStatement>(Rules().SelectStatement,
                                          [](PGSQLTreeBuilder &B) { return B.SelectStatement(); });
}

std::unique_ptr<TSQLSubSelectStatement> PGSQLParser::BuildSubSelect()
{
    return BuildFrom<TSQLSubSelectStatement>(Rules().SubSelect,
                                             [](PGSQLTreeBuilder &B) { return B.SubSelectStatement(); });
}

std::unique_ptr<TSQLQualifiedName> PGSQLParser::BuildObjectName()
{
    return BuildFrom<TSQLQualifiedName>(Rules().ObjectName,
                                        [](PGSQLTreeBuilder &B) { return B.DatabaseObject(); });
}

std::unique_ptr<TSQLExpressionItem> PGSQLParser::BuildExpression()
{
    return BuildFrom<TSQLExpressionItem>(Rules().Expression,
                                         [](PGSQLTreeBuilder &B) { return B.ExpressionOr(); });
}

// The result is the general TastNode, unlike the other methods, which return a more specific
// class.
std::unique_ptr<TastNode> PGSQLParser::BuildSelectItem()
{
    return BuildFrom<TastNode>(Rules().SelectItem, [](PGSQLTreeBuilder &B) { return B.SelectItem(); });
}

// Uses the same builder method as BuildExpression, matching the shared rule in StartRulesOf.
std::unique_ptr<TSQLExpressionItem> PGSQLParser::BuildSearchCondition()
{
    return BuildFrom<TSQLExpressionItem>(Rules().SearchCondition,
                                         [](PGSQLTreeBuilder &B) { return B.ExpressionOr(); });
}

std::unique_ptr<TSQLFromSource> PGSQLParser::BuildFromObject()
{
    return BuildFrom<TSQLFromSource>(Rules().FromObject, [](PGSQLTreeBuilder &B) { return B.FromSource(); });
}

std::unique_ptr<TastTokenIdentifier> PGSQLParser::BuildIdentifier()
{
    return BuildFrom<TastTokenIdentifier>(Rules().Identifier,
                                          [](PGSQLTreeBuilder &B) { return B.Identifier(); });
}
