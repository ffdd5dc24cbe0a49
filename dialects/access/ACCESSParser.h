// ACCESSParser: the parser of the MS Access dialect. Recognition runs ACCESSGrammar on the way-point
// engine; tree building replays the decisions of the chosen path through ACCESSTreeBuilder. The provider
// sets the Jet generation (ServerVersionCode) right after creating it.
#pragma once

#include "dialects/access/ACCESSGrammar.h"
#include "sqlcore/parser/vqGrammarParser.h"

class ACCESSParser : public TvqGrammarParser, public ACCESSParserSettings
{
public:
    ACCESSParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context);

    std::unique_ptr<TSQLSelectStatement> BuildSelectStatement() override;
    std::unique_ptr<TSQLSubSelectStatement> BuildSubSelect() override;
    std::unique_ptr<TSQLQualifiedName> BuildObjectName() override;
    std::unique_ptr<TSQLExpressionItem> BuildExpression() override;
    std::unique_ptr<TastNode> BuildSelectItem() override;
    std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() override;
    std::unique_ptr<TSQLFromSource> BuildFromObject() override;
    std::unique_ptr<TastTokenIdentifier> BuildIdentifier() override;

private:
    template <class Result, class Build> std::unique_ptr<Result> BuildFrom(TvqRule Start, Build BuildIt);
};
