/*
 * Turns a recorded parse into tree nodes for the Informix dialect. The constructor hands the base
 * parser the shared grammar and the table of its start rules. Each Build method then pairs one of
 * those rules with the tree builder method that reads it, and BuildFrom runs the pair over a
 * replay.
 */
#include "dialects/informix/INFORMIXParser.h"

#include "dialects/informix/INFORMIXGrammar.h"
#include "dialects/informix/INFORMIXTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"

namespace {

// The names differ in two places: SubSelect starts at the grammar's Subquery and FromObject at its
// FromSource.
TvqStartRules StartRulesOf(const INFORMIXGrammar &G)
{
    TvqStartRules rules;
    rules.SelectStatement = G.SelectStatement;
    rules.SubSelect = G.Subquery;
    rules.ObjectName = G.ObjectName;
    rules.Expression = G.Expression;
    rules.SelectItem = G.SelectItem;
    rules.SearchCondition = G.SearchCondition;
    rules.FromObject = G.FromSource;
    rules.Identifier = G.Identifier;
    return rules;
}

} // namespace

// Both calls return the same shared grammar, so the start rules belong to the grammar passed
// beside them.
INFORMIXParser::INFORMIXParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : TvqGrammarParser(InformixGrammar().G, Scanner, Context, StartRulesOf(InformixGrammar()))
{
}

// Start and BuildIt must belong together, because the builder reads back the decisions recorded
// for that rule. Finish comes after BuildIt, once the builder has taken what it needs from the
// replay.
template <class Result, class Build>
std::unique_ptr<Result> INFORMIXParser::BuildFrom(TvqRule Start, Build BuildIt)
{
    TvqReplay replay = Replay(Start);
    INFORMIXTreeBuilder builder(replay);
    std::unique_ptr<Result> result = BuildIt(builder);
    replay.Finish();
    return result;
}

std::unique_ptr<TSQLSelectStatement> INFORMIXParser::BuildSelectStatement()
{
    return BuildFrom<TSQLSelectStatement>(Rules().SelectStatement,
                                          [](INFORMIXTreeBuilder &B) { return B.SelectStatement(); });
}

std::unique_ptr<TSQLSubSelectStatement> INFORMIXParser::BuildSubSelect()
{
    return BuildFrom<TSQLSubSelectStatement>(Rules().SubSelect,
                                             [](INFORMIXTreeBuilder &B) { return B.Subquery(); });
}

std::unique_ptr<TSQLQualifiedName> INFORMIXParser::BuildObjectName()
{
    return BuildFrom<TSQLQualifiedName>(Rules().ObjectName,
                                        [](INFORMIXTreeBuilder &B) { return B.ObjectName(); });
}

std::unique_ptr<TSQLExpressionItem> INFORMIXParser::BuildExpression()
{
    return BuildFrom<TSQLExpressionItem>(Rules().Expression,
                                         [](INFORMIXTreeBuilder &B) { return B.Expression(); });
}

std::unique_ptr<TastNode> INFORMIXParser::BuildSelectItem()
{
    return BuildFrom<TastNode>(Rules().SelectItem, [](INFORMIXTreeBuilder &B) { return B.SelectItem(); });
}

// Returns the same type as BuildExpression but starts at another rule: comparisons stand only in
// search conditions, and the compiler would not notice if the two were swapped.
std::unique_ptr<TSQLExpressionItem> INFORMIXParser::BuildSearchCondition()
{
    return BuildFrom<TSQLExpressionItem>(Rules().SearchCondition,
                                         [](INFORMIXTreeBuilder &B) { return B.SearchCondition(); });
}

std::unique_ptr<TSQLFromSource> INFORMIXParser::BuildFromObject()
{
    return BuildFrom<TSQLFromSource>(Rules().FromObject,
                                     [](INFORMIXTreeBuilder &B) { return B.FromSource(); });
}

std::unique_ptr<TastTokenIdentifier> INFORMIXParser::BuildIdentifier()
{
    return BuildFrom<TastTokenIdentifier>(Rules().Identifier,
                                          [](INFORMIXTreeBuilder &B) { return B.Identifier(); });
}
