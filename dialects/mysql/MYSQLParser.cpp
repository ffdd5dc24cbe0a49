/*
 * Builds syntax tree nodes from MySQL text, with one entry point per kind of fragment, from a
 * whole statement down to a single identifier. The constructor gives the base class the MySQL
 * grammar and a table of start rules. Each Build method then picks one rule from that table and
 * the tree-builder method that goes with it, and BuildFrom runs the pair. Rule and method have to
 * match, because the builder works from the replay of that very rule.
 */
#include "dialects/mysql/MYSQLParser.h"

#include "dialects/mysql/MYSQLGrammar.h"
#include "dialects/mysql/MYSQLTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"

namespace {

// Two slots differ in name from the grammar rule they hold: SubSelect takes SubSelectStatement and
// FromObject takes FromSource. A slot must hold the rule that its Build method's lambda reads.
TvqStartRules StartRulesOf(const MYSQLGrammar &G)
{
    TvqStartRules rules;
    rules.SelectStatement = G.SelectStatement;
    rules.SubSelect = G.SubSelectStatement;
    rules.ObjectName = G.ObjectName;
    rules.Expression = G.Expression;
    rules.SelectItem = G.SelectItem;
    rules.SearchCondition = G.SearchCondition;
    rules.FromObject = G.FromSource;
    rules.Identifier = G.Identifier;
    return rules;
}

} // namespace

MYSQLParser::MYSQLParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : TvqGrammarParser(MySQLGrammar().G, Scanner, Context, StartRulesOf(MySQLGrammar()))
{
}

// Result comes first because callers name it, while Build is deduced from the lambda. Finish runs
// once the tree is complete and before it is handed over; if BuildIt throws, Finish is not reached
// and no tree is returned.
template <class Result, class Build>
std::unique_ptr<Result> MYSQLParser::BuildFrom(TvqRule Start, Build BuildIt)
{
    TvqReplay replay = Replay(Start);
    MYSQLTreeBuilder builder(replay);
    std::unique_ptr<Result> result = BuildIt(builder);
    replay.Finish();
    return result;
}

std::unique_ptr<TSQLSelectStatement> MYSQLParser::BuildSelectStatement()
{
    return BuildFrom<TSQLSelectStatement>(Rules().SelectStatement,
                                          [](MYSQLTreeBuilder &B) { return B.SelectStatement(); });
}

std::unique_ptr<TSQLSubSelectStatement> MYSQLParser::BuildSubSelect()
{
    return BuildFrom<TSQLSubSelectStatement>(Rules().SubSelect,
                                             [](MYSQLTreeBuilder &B) { return B.SubSelectStatement(); });
}

std::unique_ptr<TSQLQualifiedName> MYSQLParser::BuildObjectName()
{
    return BuildFrom<TSQLQualifiedName>(Rules().ObjectName,
                                        [](MYSQLTreeBuilder &B) { return B.ObjectName(); });
}

std::unique_ptr<TSQLExpressionItem> MYSQLParser::BuildExpression()
{
    return BuildFrom<TSQLExpressionItem>(Rules().Expression,
                                         [](MYSQLTreeBuilder &B) { return B.Expression(); });
}

std::unique_ptr<TastNode> MYSQLParser::BuildSelectItem()
{
    return BuildFrom<TastNode>(Rules().SelectItem, [](MYSQLTreeBuilder &B) { return B.SelectItem(); });
}

std::unique_ptr<TSQLExpressionItem> MYSQLParser::BuildSearchCondition()
{
    return BuildFrom<TSQLExpressionItem>(Rules().SearchCondition,
                                         [](MYSQLTreeBuilder &B) { return B.SearchCondition(); });
}

std::unique_ptr<TSQLFromSource> MYSQLParser::BuildFromObject()
{
    return BuildFrom<TSQLFromSource>(Rules().FromObject, [](MYSQLTreeBuilder &B) { return B.FromSource(); });
}

std::unique_ptr<TastTokenIdentifier> MYSQLParser::BuildIdentifier()
{
    return BuildFrom<TastTokenIdentifier>(Rules().Identifier,
                                          [](MYSQLTreeBuilder &B) { return B.Identifier(); });
}
