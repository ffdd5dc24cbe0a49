// INFORMIXParser: the parser of the Informix dialect. Recognition runs INFORMIXGrammar on the way-point
// engine; tree building replays the decisions of the chosen path through INFORMIXTreeBuilder. The
// grammar has no version gates, so the parser takes no settings from its provider.
#pragma once

#include "sqlcore/parser/vqGrammarParser.h"

class INFORMIXParser : public TvqGrammarParser
{
public:
    INFORMIXParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context);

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
