// TastOptionalExtender: the base of the extenders that only add to how their node is written.
#pragma once

#include "sqlcore/ast/astNode.h"

// An extender that, while it holds nothing, writes its node as the node writes itself: it only adds what
// its fields hold. Writing a node that has none yet makes none (a tree written back would otherwise
// gain one extender per node of such a class, all of them empty).
class TastOptionalExtender : public TastExtender
{
    AST_CLASS(TastOptionalExtender, TastExtender)
public:
    using TastExtender::TastExtender;
};
