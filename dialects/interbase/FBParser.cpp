#include "dialects/interbase/FBParser.h"

#include "dialects/interbase/FBGrammar.h"
#include "dialects/interbase/FBTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"

namespace {

TvqStartRules StartRulesOf(const FBGrammar &G)
{
    TvqStartRules rules;
    rules.SelectStatement = G.SelectStatement;
    rules.SubSelect = G.SubSelectStatement;
    rules.ObjectName = G.DatabaseObject;
    rules.Expression = G.Expression;
    rules.SelectItem = G.SelectItem;
    rules.SearchCondition = G.ExpressionOr;
    rules.FromObject = G.FromSource;
    rules.Identifier = G.Identifier;
    return rules;
}

} // namespace

FBParser::FBParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context, int ServerVersionCode)
    : TvqGrammarParser(FirebirdGrammar().G, Scanner, Context, StartRulesOf(FirebirdGrammar()))
{
    this->ServerVersionCode = ServerVersionCode;
}

template <class Result, class Build> std::unique_ptr<Result> FBParser::BuildFrom(TvqRule Start, Build BuildIt)
{
    TvqReplay replay = Replay(Start);
    FBTreeBuilder builder(replay);
    std::unique_ptr<Result> result = BuildIt(builder);
    replay.Finish();
    return result;
}

std::unique_ptr<TSQLSelectStatement> FBParser::BuildSelectStatement()
{
    return BuildFrom<TSQLSelectStatement>(Rules().SelectStatement,
                                          [](FBTreeBuilder &B) { return B.SelectStatement(); });
}

std::unique_ptr<TSQLSubSelectStatement> FBParser::BuildSubSelect()
{
    return BuildFrom<TSQLSubSelectStatement>(Rules().SubSelect,
                                             [](FBTreeBuilder &B) { return B.SubSelectStatement(); });
}

std::unique_ptr<TSQLQualifiedName> FBParser::BuildObjectName()
{
    return BuildFrom<TSQLQualifiedName>(Rules().ObjectName,
                                        [](FBTreeBuilder &B) { return B.DatabaseObject(); });
}

std::unique_ptr<TSQLExpressionItem> FBParser::BuildExpression()
{
    return BuildFrom<TSQLExpressionItem>(Rules().Expression, [](FBTreeBuilder &B) { return B.Expression(); });
}

std::unique_ptr<TastNode> FBParser::BuildSelectItem()
{
    return BuildFrom<TastNode>(Rules().SelectItem, [](FBTreeBuilder &B) { return B.SelectItem(); });
}

std::unique_ptr<TSQLExpressionItem> FBParser::BuildSearchCondition()
{
    return BuildFrom<TSQLExpressionItem>(Rules().SearchCondition,
                                         [](FBTreeBuilder &B) { return B.ExpressionOr(); });
}

std::unique_ptr<TSQLFromSource> FBParser::BuildFromObject()
{
    return BuildFrom<TSQLFromSource>(Rules().FromObject, [](FBTreeBuilder &B) { return B.FromSource(); });
}

std::unique_ptr<TastTokenIdentifier> FBParser::BuildIdentifier()
{
    return BuildFrom<TastTokenIdentifier>(Rules().Identifier,
                                          [](FBTreeBuilder &B) { return B.Identifier(); });
}
