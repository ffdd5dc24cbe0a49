// CompareSyntaxTrees: whether two syntax trees say the same thing, for the checks that a text written from
// a tree reads back as that tree.
#pragma once

#include <QString>

class TastNodeBase;

// Where two trees part: the two nodes (one null where a tree has no node in that place) and what differs.
struct TastTreeDifference
{
    const TastNodeBase *First = nullptr;
    const TastNodeBase *Second = nullptr;
    // Empty when the trees are the same.
    QString What;
    bool Found() const { return !What.isEmpty(); }
};

// The first difference of the two trees in depth-first order: node classes, the plain values each class
// compares (SameValues: operator and literal texts, identifier texts and quoting, flags), and the
// children in GetChildren order. Left out as layout: space and line-break requests, and brackets around
// an expression (the tree's shape already says how it groups; writers add brackets where the text
// needs them). Both null is no difference. Walks with a stack of its own, as a chain of operators makes a
// tree as deep as it is long.
TastTreeDifference CompareSyntaxTrees(const TastNodeBase *First, const TastNodeBase *Second);
