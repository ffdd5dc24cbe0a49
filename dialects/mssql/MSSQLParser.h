// MSSQLParser: the parser of the MS SQL Server dialect. Recognition runs MSSQLGrammar on the way-point
// engine at the server-version code the provider sets; tree building replays the decisions of the
// chosen path through MSSQLTreeBuilder.
#pragma once

#include "dialects/mssql/MSSQLGrammar.h"
#include "sqlcore/parser/vqGrammarParser.h"

class MSSQLParser : public TvqGrammarParser, public MSSQLParserSettings
{
public:
    MSSQLParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context);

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
