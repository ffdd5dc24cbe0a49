// UNIVERSALParser: the parser of the universal dialect. Recognition runs the universal grammar on the
// way-point engine; tree building replays the decisions of the chosen path through the builders of
// UNIVERSALTreeBuilder.
#pragma once

#include "sqlcore/parser/vqGrammarParser.h"

class UNIVERSALParser : public TvqGrammarParser
{
public:
    UNIVERSALParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context);

    void RecognizeSelectStatement(TvqWayPointsList &List) override;
    void RecognizeSubSelect(TvqWayPointsList &List) override;
    void RecognizeObjectName(TvqWayPointsList &List) override;
    void RecognizeExpression(TvqWayPointsList &List) override;
    void RecognizeSelectItem(TvqWayPointsList &List) override;
    void RecognizeSearchCondition(TvqWayPointsList &List) override;
    void RecognizeFromObject(TvqWayPointsList &List) override;
    void RecognizeIdentifier(TvqWayPointsList &List) override;

    std::unique_ptr<TSQLSelectStatement> BuildSelectStatement() override;
    std::unique_ptr<TSQLSubSelectStatement> BuildSubSelect() override;
    std::unique_ptr<TSQLQualifiedName> BuildObjectName() override;
    std::unique_ptr<TSQLExpressionItem> BuildExpression() override;
    std::unique_ptr<TastNode> BuildSelectItem() override;
    std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() override;
    std::unique_ptr<TSQLFromSource> BuildFromObject() override;
    std::unique_ptr<TastTokenIdentifier> BuildIdentifier() override;
};
