// ORACLEParser: the parser of the Oracle dialect. Recognition runs ORACLEGrammar on the way-point engine;
// tree building replays the decisions of the chosen path through ORACLETreeBuilder.
#pragma once

#include "dialects/oracle/ORACLEGrammar.h"
#include "sqlcore/parser/vqGrammarParser.h"

class ORACLEParser : public TvqGrammarParser, public ORACLEParserSettings
{
public:
    // Reads the newest server's forms until the provider says which server it writes for.
    ORACLEParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context, int ServerVersionCode = 10);

    std::unique_ptr<TSQLSelectStatement> BuildSelectStatement() override;
    std::unique_ptr<TSQLSubSelectStatement> BuildSubSelect() override;
    std::unique_ptr<TSQLQualifiedName> BuildObjectName() override;
    std::unique_ptr<TSQLExpressionItem> BuildExpression() override;
    std::unique_ptr<TastNode> BuildSelectItem() override;
    std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() override;
    std::unique_ptr<TSQLFromSource> BuildFromObject() override;
    std::unique_ptr<TastTokenIdentifier> BuildIdentifier() override;

private:
    // Replays Start along the chosen path and runs Build on it; every event must be read.
    template <class Result, class Build> std::unique_ptr<Result> BuildFrom(TvqRule Start, Build BuildIt);
};
