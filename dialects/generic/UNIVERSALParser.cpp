#include "dialects/generic/UNIVERSALParser.h"

#include "dialects/generic/UNIVERSALGrammar.h"
#include "dialects/generic/UNIVERSALTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"

namespace {

// Replays Start along the chosen path and runs Build on it; every event must be read.
template <class Result, class Build>
std::unique_ptr<Result> BuildFrom(UNIVERSALParser &Parser, TvqRule Start, Build BuildIt)
{
    TvqReplay replay = Parser.Replay(Start);
    UNIVERSALTreeBuilder builder(replay);
    std::unique_ptr<Result> result = BuildIt(builder);
    replay.Finish();
    return result;
}

} // namespace

UNIVERSALParser::UNIVERSALParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : TvqGrammarParser(UniversalGrammar().G, Scanner, Context)
{
}

void UNIVERSALParser::RecognizeSelectStatement(TvqWayPointsList &List)
{
    Recognize(UniversalGrammar().SelectStatement, List);
}

void UNIVERSALParser::RecognizeSubSelect(TvqWayPointsList &List)
{
    Recognize(UniversalGrammar().Subquery, List);
}

void UNIVERSALParser::RecognizeObjectName(TvqWayPointsList &List)
{
    Recognize(UniversalGrammar().ObjectName, List);
}

void UNIVERSALParser::RecognizeExpression(TvqWayPointsList &List)
{
    Recognize(UniversalGrammar().Expression, List);
}

void UNIVERSALParser::RecognizeSelectItem(TvqWayPointsList &List)
{
    Recognize(UniversalGrammar().SelectItem, List);
}

void UNIVERSALParser::RecognizeSearchCondition(TvqWayPointsList &List)
{
    Recognize(UniversalGrammar().SearchCondition, List);
}

void UNIVERSALParser::RecognizeFromObject(TvqWayPointsList &List)
{
    Recognize(UniversalGrammar().TableReference, List);
}

void UNIVERSALParser::RecognizeIdentifier(TvqWayPointsList &List)
{
    Recognize(UniversalGrammar().Name, List);
}

std::unique_ptr<TSQLSelectStatement> UNIVERSALParser::BuildSelectStatement()
{
    return BuildFrom<TSQLSelectStatement>(*this, UniversalGrammar().SelectStatement,
                                          [](UNIVERSALTreeBuilder &B) { return B.SelectStatement(); });
}

std::unique_ptr<TSQLSubSelectStatement> UNIVERSALParser::BuildSubSelect()
{
    return BuildFrom<TSQLSubSelectStatement>(*this, UniversalGrammar().Subquery,
                                             [](UNIVERSALTreeBuilder &B) { return B.Subquery(); });
}

std::unique_ptr<TSQLQualifiedName> UNIVERSALParser::BuildObjectName()
{
    return BuildFrom<TSQLQualifiedName>(*this, UniversalGrammar().ObjectName,
                                        [](UNIVERSALTreeBuilder &B) { return B.ObjectName(); });
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALParser::BuildExpression()
{
    return BuildFrom<TSQLExpressionItem>(*this, UniversalGrammar().Expression,
                                         [](UNIVERSALTreeBuilder &B) { return B.Expression(); });
}

std::unique_ptr<TastNode> UNIVERSALParser::BuildSelectItem()
{
    return BuildFrom<TastNode>(*this, UniversalGrammar().SelectItem,
                               [](UNIVERSALTreeBuilder &B) { return B.SelectItem(); });
}

std::unique_ptr<TSQLExpressionItem> UNIVERSALParser::BuildSearchCondition()
{
    return BuildFrom<TSQLExpressionItem>(*this, UniversalGrammar().SearchCondition,
                                         [](UNIVERSALTreeBuilder &B) { return B.SearchCondition(); });
}

std::unique_ptr<TSQLFromSource> UNIVERSALParser::BuildFromObject()
{
    return BuildFrom<TSQLFromSource>(*this, UniversalGrammar().TableReference,
                                     [](UNIVERSALTreeBuilder &B) { return B.TableReference(); });
}

std::unique_ptr<TastTokenIdentifier> UNIVERSALParser::BuildIdentifier()
{
    return BuildFrom<TastTokenIdentifier>(*this, UniversalGrammar().Name,
                                          [](UNIVERSALTreeBuilder &B) { return B.Name(); });
}
