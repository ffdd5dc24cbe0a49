// The Sybase extender of a SELECT block: the block's FIRST or TOP n [START AT m], written after the
// select mode.
#pragma once

#include "sqlcore/ast/astNode.h"
#include "sqlcore/nodes/sqlFrom.h"

class TSQLSubQueryTopPart;

class TSybaseSubQuerySelectExpressionExtender : public TastExtender
{
    AST_CLASS(TSybaseSubQuerySelectExpressionExtender, TastExtender)
public:
    using TastExtender::TastExtender;
    // A TSQLSubQueryTopRows ("Top n [Start At m]") or a TSQLSubQueryFirstSkipClause ("First"), or none.
    TastField<TSQLSubQueryTopPart> TopPart;
    // The whole SELECT block with the row limit in its place.
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A JOIN written without ON: an inner join whose condition the server finds itself, written back as
// "Join" alone whatever the builder's INNER keyword mode.
class TSybaseJoinKindWithoutOn : public TSQLJoinKindInner
{
    AST_CLASS(TSybaseJoinKindWithoutOn, TSQLJoinKindInner)
public:
    explicit TSybaseJoinKindWithoutOn(TastContextBase *Context);
    // Without an alias on Joined, "Join k Left Join v On c" reads as "Join (k Left Join v) On c", LEFT
    // being k's alias.
    bool SideJoinAfterNeedsOuter(const TSQLFromSource &Joined) const override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A table function written after "@@": the "@@" is written back, since without it the name calls
// another function.
class TSybaseFromBuiltInFunction : public TSQLFromBuiltInFunction
{
    AST_CLASS(TSybaseFromBuiltInFunction, TSQLFromBuiltInFunction)
public:
    using TSQLFromBuiltInFunction::TSQLFromBuiltInFunction;
    void BuildSourceSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};
