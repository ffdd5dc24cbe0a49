// IBFamilyParser: what the InterBase and Firebird parsers share. Recognition runs the dialect's grammar on
// the way-point engine; each build entry replays the decisions of the chosen path through the dialect's
// tree builder.
#pragma once

#include "sqlcore/parser/vqGrammarParser.h"

#include <memory>

class IBFamilyTreeBuilder;
struct IBFamilyGrammar;

class IBFamilyParser : public TvqGrammarParser
{
public:
    IBFamilyParser(const IBFamilyGrammar &Grammar, TvqBaseScanner *Scanner, TvqBaseSQLContext *Context);
    ~IBFamilyParser() override;

    std::unique_ptr<TSQLSelectStatement> BuildSelectStatement() override;
    std::unique_ptr<TSQLSubSelectStatement> BuildSubSelect() override;
    std::unique_ptr<TSQLQualifiedName> BuildObjectName() override;
    std::unique_ptr<TSQLExpressionItem> BuildExpression() override;
    std::unique_ptr<TastNode> BuildSelectItem() override;
    std::unique_ptr<TSQLExpressionItem> BuildSearchCondition() override;
    std::unique_ptr<TSQLFromSource> BuildFromObject() override;
    std::unique_ptr<TastTokenIdentifier> BuildIdentifier() override;

protected:
    virtual std::unique_ptr<IBFamilyTreeBuilder> NewBuilder(TvqReplay &Replay) const = 0;
    // The builder holds the context it was made in.
    void ContextChanged() override;

private:
    // Replays Start along the chosen path and runs Build on it; every event must be read.
    template <class Result, class Build> std::unique_ptr<Result> BuildFrom(TvqRule Start, Build BuildIt);

    // The replay built from and the dialect's builder reading it, kept for the next statement: the builder
    // holds nothing of a statement but the replay it reads, and making it anew cost a short statement's
    // build a tenth of its tree. A parser builds one tree at a time.
    TvqReplay FReplay{*this};
    std::unique_ptr<IBFamilyTreeBuilder> FBuilder;
};
