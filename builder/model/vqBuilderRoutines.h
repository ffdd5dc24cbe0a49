// Routines of the builder that several parts share: the test for the empty query and the set operations
// on lists of nodes.
#pragma once

#include <QList>
#include <QStringList>

class TSQLSelectStatement;
class TvqMetadataFieldsList;

// True for no statement, and for one SELECT of "*" (or of nothing) with no FROM items, no other clause
// and no CTE: the query of an empty design.
bool IsEmptySelectStatement(const TSQLSelectStatement *Statement);

// Whether B would copy into A as A is already: every property a field's Assign copies is equal, and
// neither has statistics or a parsed expression (those are not compared).
bool IdenticalFields(const TvqMetadataFieldsList *A, const TvqMetadataFieldsList *B);
// The fields' names as their text, in order; none for no list.
QStringList FieldNames(const TvqMetadataFieldsList *Fields);

// The set operations of AssignList, named as the list class of the platform names them.
enum TListAssignOp { laCopy, laAnd, laOr, laXor, laSrcUnique, laDestUnique };

// Dest := Dest op Source; with ListB, Dest := Source op ListB. Items keep the order they have in the list
// they come from (Dest's first, then those added from the other list), and none is added twice.
//   laCopy       the other list
//   laAnd        the items in both
//   laOr         the items in either
//   laXor        the items in exactly one
//   laSrcUnique  the items of Dest that the other list lacks
//   laDestUnique the items of the other list that Dest lacks
template <class T>
void AssignList(QList<T> &Dest, const QList<T> &Source, TListAssignOp Operation = laCopy,
                const QList<T> *ListB = nullptr)
{
    const QList<T> Other = ListB ? *ListB : Source;
    if (ListB)
        Dest = Source;
    switch (Operation) {
    case laCopy:
        Dest = Other;
        break;
    case laAnd:
        Dest.removeIf([&](const T &Item) { return !Other.contains(Item); });
        break;
    case laOr:
        for (const T &Item : Other)
            if (!Dest.contains(Item))
                Dest.append(Item);
        break;
    case laXor: {
        QList<T> Added;
        for (const T &Item : Other)
            if (!Dest.contains(Item))
                Added.append(Item);
        Dest.removeIf([&](const T &Item) { return Other.contains(Item); });
        Dest.append(Added);
        break;
    }
    case laSrcUnique:
        Dest.removeIf([&](const T &Item) { return Other.contains(Item); });
        break;
    case laDestUnique: {
        QList<T> Unique;
        for (const T &Item : Other)
            if (!Dest.contains(Item))
                Unique.append(Item);
        Dest = Unique;
        break;
    }
    }
}
