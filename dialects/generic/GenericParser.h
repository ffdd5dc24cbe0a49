// GenericDialectParser: the parser shape the generic dialects share. Recognition runs the dialect's
// grammar on the way-point engine through the start rules of its eight entries; tree building replays
// the decisions of the chosen path through the dialect's tree builder.
#pragma once

#include "sqlcore/parser/vqGrammarParser.h"

#include <memory>

struct GenericGrammarRules;
class UNIVERSALTreeBuilder;

class GenericDialectParser : public TvqGrammarParser
{
public:
    std::unique_ptr<TSQLSelectStatement> BuildSelectStatement() override;
    std::unique_ptr<TSQLSubSelectStatement> BuildSubSelect() override;
    std::unique_ptr<TSQLQualifiedName> BuildObjectName() override;
    std::unique_ptr<TSQLExpressionItem> BuildExpression() override;
    std::unique_ptr<TastNode> BuildSelectItem() override;
    std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() override;
    std::unique_ptr<TSQLFromSource> BuildFromObject() override;
    std::unique_ptr<TastTokenIdentifier> BuildIdentifier() override;

protected:
    // Grammar must be finished and outlive the parser.
    GenericDialectParser(const GenericGrammarRules &Grammar, TvqBaseScanner *Scanner,
                         TvqBaseSQLContext *Context);
    // Runs Build (Builder, Data) on the dialect's builders over one replay. The builders live on the
    // dialect's stack for the call: a heap block made and freed per statement cost as much as a short
    // statement's tree-building set-up.
    using TBuildStep = void (*)(UNIVERSALTreeBuilder &Builder, void *Data);
    virtual void RunTreeBuilder(TvqReplay &Replay, TBuildStep Build, void *Data) const = 0;

private:
    // Replays Start along the chosen path and runs Build on it; every event must be read.
    template <class Result, class Build> std::unique_ptr<Result> BuildFrom(TvqRule Start, Build BuildIt);
};
