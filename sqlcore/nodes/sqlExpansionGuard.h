// TvqExpansionGuard: stops the expansion of virtual fields and objects whose definitions refer back to
// themselves.
#pragma once

#include <QString>

class TvqMetadataObject;

// Marks one virtual field or virtual object as being written out from its definition, for the life
// of the guard. Entering the same one again on the same thread (a definition that refers to itself,
// directly or through others) raises an Exception naming it instead of recursing without end.
class TvqExpansionGuard
{
public:
    enum TKind { VirtualField, VirtualObject };

    // Object is the metadata object (the field's object for a field); Name the field's name, or the
    // object's name for an object. Names are compared without regard to letter case.
    TvqExpansionGuard(TKind Kind, const TvqMetadataObject *Object, const QString &Name);
    TvqExpansionGuard(const TvqExpansionGuard &) = delete;
    TvqExpansionGuard &operator=(const TvqExpansionGuard &) = delete;
    ~TvqExpansionGuard();
};
