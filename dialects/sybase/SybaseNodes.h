// The Sybase extenders of a SELECT block (FIRST or TOP n [START AT m], written after the select mode), of
// a statement (FOR and OPTION) and of a FROM object (its table hints), and the Sybase FROM and join nodes.
#pragma once

#include "sqlcore/ast/astNode.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astOptionalExtender.h"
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
    // Whether one that holds nothing writes Node as Node writes itself: a block without the WINDOW clause
    // that BuildNodeSQL leaves out, so writing makes none for it.
    static bool EmptyWritesAsNode(const TastNode &Node);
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

// FOR BROWSE / FOR XML ... and OPTION (...) of a statement, written after its ORDER BY in that order: FOR
// XML returns XML instead of rows, and the query hints are what the user asked the server for.
class TSybaseSelectStatementExtender : public TastOptionalExtender
{
    AST_CLASS(TSybaseSelectStatementExtender, TastOptionalExtender)
public:
    using TastOptionalExtender::TastOptionalExtender;
    TastField<TastNodeWithList> ForClause;
    TastField<TastNodeWithList> OptionClause;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// The table hints of a FROM object ("With (NoLock, RowLock)"), written after its alias: NOLOCK and the
// isolation hints change which rows a query sees.
class TSybaseFromObjectExtender : public TastOptionalExtender
{
    AST_CLASS(TSybaseFromObjectExtender, TastOptionalExtender)
public:
    using TastOptionalExtender::TastOptionalExtender;
    TastField<TastNodeWithList> Hints;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};
