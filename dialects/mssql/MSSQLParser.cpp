/*
 * Ties the Transact-SQL grammar to the shared grammar parser and turns a recognised path into a
 * syntax tree. The constructor hands the base class the grammar and the rule where each kind of
 * text starts. Each Build method then pairs a start rule with a method of MSSQLTreeBuilder, and
 * BuildFrom runs that method over a replay from the rule. Rule and method must describe the same
 * construct, since the builder reads back the decisions made for that rule.
 */
#include "dialects/mssql/MSSQLParser.h"

#include "dialects/mssql/MSSQLGrammar.h"
#include "dialects/mssql/MSSQLTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"

namespace {

// SubSelect starts at SubSelectStatement and FromObject at FromSource, so their Build methods call
// the builder methods of those names; the other names are the same on both sides.
TvqStartRules StartRulesOf(const MSSQLGrammar &G)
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

// Both arguments come from the one shared grammar, so the start rules belong to the same object
// the base class walks.
MSSQLParser::MSSQLParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : TvqGrammarParser(MsSqlGrammar().G, Scanner, Context, StartRulesOf(MsSqlGrammar()))
{
}

// The template is defined in this source file, so its uses have to stay here as well.
template <class Result, class Build>
std::unique_ptr<Result> MSSQLParser::BuildFrom(TvqRule Start, Build BuildIt)
{
    TvqReplay replay = Replay(Start);
    MSSQLTreeBuilder builder(replay);
    std::unique_ptr<Result> result = BuildIt(builder);
    // This must follow BuildIt: decisions still unread at this point mean that the builder and the
    // grammar disagree. If it raises, the unique_ptr frees the finished tree.
    replay.Finish();
    return result;
}

std::unique_ptr<TSQLSelectStatement> MSSQLParser::BuildSelectStatement()
{
    return BuildFrom<TSQLSelectStatement>(Rules().SelectStatement,
                                          [](MSSQLTreeBuilder &B) { return B.SelectStatement(); });
}

std::unique_ptr<TSQLSubSelectStatement> MSSQLParser::BuildSubSelect()
{
    return BuildFrom<TSQLSubSelectStatement>(Rules().SubSelect,
                                             [](MSSQLTreeBuilder &B) { return B.SubSelectStatement(); });
}

std::unique_ptr<TSQLQualifiedName> MSSQLParser::BuildObjectName()
{
    return BuildFrom<TSQLQualifiedName>(Rules().ObjectName,
                                        [](MSSQLTreeBuilder &B) { return B.ObjectName(); });
}

std::unique_ptr<TSQLExpressionItem> MSSQLParser::BuildExpression()
{
    return BuildFrom<TSQLExpressionItem>(Rules().Expression,
                                         [](MSSQLTreeBuilder &B) { return B.Expression(); });
}

std::unique_ptr<TastNode> MSSQLParser::BuildSelectItem()
{
    return BuildFrom<TastNode>(Rules().SelectItem, [](MSSQLTreeBuilder &B) { return B.SelectItem(); });
}

std::unique_ptr<TSQLExpressionItem> MSSQLParser::BuildSearchCondition()
{
    return BuildFrom<TSQLExpressionItem>(Rules().SearchCondition,
                                         [](MSSQLTreeBuilder &B) { return B.SearchCondition(); });
}

std::unique_ptr<TSQLFromSource> MSSQLParser::BuildFromObject()
{
    return BuildFrom<TSQLFromSource>(Rules().FromObject, [](MSSQLTreeBuilder &B) { return B.FromSource(); });
}

std::unique_ptr<TastTokenIdentifier> MSSQLParser::BuildIdentifier()
{
    return BuildFrom<TastTokenIdentifier>(Rules().Identifier,
                                          [](MSSQLTreeBuilder &B) { return B.Identifier(); });
}
