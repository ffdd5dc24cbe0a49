// The Sybase extender of a SELECT block: the block's FIRST or TOP n [START AT m], written after the
// select mode.
#pragma once

#include "sqlcore/ast/astNode.h"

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
