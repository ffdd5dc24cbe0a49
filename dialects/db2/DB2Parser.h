// DB2Parser: the parser of the DB2 dialect. Recognition runs DB2Grammar on the way-point
// engine; tree building replays the decisions of the chosen path through DB2TreeBuilder.
#pragma once

#include "sqlcore/parser/vqGrammarParser.h"

class DB2TreeBuilder;

class DB2Parser : public TvqGrammarParser
{
public:
    DB2Parser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context);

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
