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

// Whether an extender of some class, while it holds nothing, writes Node as Node writes itself.
using TastWritesAsNode = bool (*)(const TastNode &Node);
// For an extender class that writes some nodes otherwise (and so is not optional): writing a node whose
// extender is not made yet makes none where Test says the empty extender would write the node as it writes
// itself. Set once per class (again: the same answer), before its dialect's nodes are written.
void astSetWritesAsNode(const TastClass &ExtenderClass, TastWritesAsNode Test);
