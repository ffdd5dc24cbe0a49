/*
 * Ties the DB2 grammar to the shared grammar parser. The constructor hands over the grammar and
 * its start rules; each Build method then pairs one of those rules with the DB2TreeBuilder method
 * that reads it, and BuildFrom does the common work of replaying, building and finishing.
 */
#include "dialects/db2/DB2Parser.h"

#include "dialects/db2/DB2Grammar.h"
#include "dialects/db2/DB2TreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"

namespace {

// Maps the dialect's rules to the parser's general entry points. Two names differ: FromObject
// starts at TableReference and Identifier at AnyIdentifier.
TvqStartRules StartRulesOf(const DB2Grammar &G)
{
    TvqStartRules rules;
    rules.SelectStatement = G.SelectStatement;
    rules.SubSelect = G.SubSelect;
    rules.ObjectName = G.ObjectName;
    rules.Expression = G.Expression;
    rules.SelectItem = G.SelectItem;
    rules.SearchCondition = G.SearchCondition;
    rules.FromObject = G.TableReference;
    rules.Identifier = G.AnyIdentifier;
    return rules;
}

} // namespace

// The rules must come from the same grammar that is passed as the first argument; both calls
// return the one shared object.
DB2Parser::DB2Parser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : TvqGrammarParser(Db2Grammar().G, Scanner, Context, StartRulesOf(Db2Grammar()))
{
}

// Result has to be named by the caller, as it appears only in the return type; Build is deduced
// from the lambda. The rule and the builder method must belong together, because the method reads
// back the decisions recorded for that rule.
template <class Result, class Build>
std::unique_ptr<Result> DB2Parser::BuildFrom(TvqRule Start, Build BuildIt)
{
    TvqReplay replay = Replay(Start);
    // The builder works on this replay, so the replay is declared first and destroyed last.
    DB2TreeBuilder builder(replay);
    std::unique_ptr<Result> result = BuildIt(builder);
    // Finish comes after the whole tree is built, when the builder has read what it needs; the
    // result is held locally until then.
    replay.Finish();
    return result;
}

std::unique_ptr<TSQLSelectStatement> DB2Parser::BuildSelectStatement()
{
    return BuildFrom<TSQLSelectStatement>(Rules().SelectStatement,
                                          [](DB2TreeBuilder &B) { return B.SelectStatement(); });
}

std::unique_ptr<TSQLSubSelectStatement> DB2Parser::BuildSubSelect()
{
    return BuildFrom<TSQLSubSelectStatement>(Rules().SubSelect,
                                             [](DB2TreeBuilder &B) { return B.SubSelect(); });
}

std::unique_ptr<TSQLQualifiedName> DB2Parser::BuildObjectName()
{
    return BuildFrom<TSQLQualifiedName>(Rules().ObjectName, [](DB2TreeBuilder &B) { return B.ObjectName(); });
}

std::unique_ptr<TSQLExpressionItem> DB2Parser::BuildExpression()
{
    return BuildFrom<TSQLExpressionItem>(Rules().Expression,
                                         [](DB2TreeBuilder &B) { return B.Expression(); });
}

// The result is typed only as TastNode, so a caller that needs a more specific type must check for
// it.
std::unique_ptr<TastNode> DB2Parser::BuildSelectItem()
{
    return BuildFrom<TastNode>(Rules().SelectItem, [](DB2TreeBuilder &B) { return B.SelectItem(); });
}

std::unique_ptr<TSQLExpressionItem> DB2Parser::BuildSearchCondition()
{
    return BuildFrom<TSQLExpressionItem>(Rules().SearchCondition,
                                         [](DB2TreeBuilder &B) { return B.SearchCondition(); });
}

std::unique_ptr<TSQLFromSource> DB2Parser::BuildFromObject()
{
    return BuildFrom<TSQLFromSource>(Rules().FromObject,
                                     [](DB2TreeBuilder &B) { return B.TableReference(); });
}

std::unique_ptr<TastTokenIdentifier> DB2Parser::BuildIdentifier()
{
    return BuildFrom<TastTokenIdentifier>(Rules().Identifier,
                                          [](DB2TreeBuilder &B) { return B.AnyIdentifier(); });
}
