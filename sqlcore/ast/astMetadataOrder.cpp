/*
 * Compares two metadata objects for sorting by name, by kind or by schema. The three public orders
 * chain the same steps (prefixes, kinds, names) in different sequences, and the first step that
 * finds a difference decides. MetadataObjectCompareFor picks one of them by the sorting option.
 * The objects passed must not be null.
 */
#include "sqlcore/ast/astMetadataOrder.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/metadata/vqMetadataObject.h"

#include <typeinfo>

namespace {
int Sign(int Value)
{
    // QString's compare may return other numbers than these three; a result of -32, for example,
    // becomes -1.
    return Value < 0 ? -1 : (Value > 0 ? 1 : 0);
}

QString IdentifierText(const TastTokenIdentifier *Identifier)
{
    // A missing identifier gives an empty text, so an object without a schema sorts before one
    // with a schema.
    return Identifier ? Identifier->Text() : QString();
}

int CompareKinds(const TvqMetadataObject *A, const TvqMetadataObject *B)
{
    if (typeid(*A) == typeid(*B))
        return 0;
    return MetadataObjectKindRank(A) < MetadataObjectKindRank(B) ? -1 : 1;
}

bool UsesAltNames(const TvqMetadataObject *Object)
{
    TastContextBase *Context = Object->Context();
    return Context && Context->UnquotedSQLBuilder()->UseAltNames();
}

QString SortName(const TvqMetadataObject *Object, bool AltNames)
{
    if (AltNames) {
        const QString Alt = Object->GetAltName();
        if (!Alt.isEmpty())
            return Alt;
    }
    return IdentifierText(Object->Name());
}

int CompareNames(const TvqMetadataObject *A, const TvqMetadataObject *B)
{
    // A's context chooses for both, so one comparison applies the same rule to both sides.
    const bool AltNames = UsesAltNames(A);
    return Sign(SortName(A, AltNames).compare(SortName(B, AltNames), Qt::CaseInsensitive));
}

// DB link, database and schema.
int ComparePrefixes(const TvqMetadataObject *A, const TvqMetadataObject *B)
{
    if (const int Cmp = CompareQualifiedNames(A->DBLink(), B->DBLink()))
        return Cmp;
    if (const int Cmp = CompareQualifiedNames(A->Database(), B->Database()))
        return Cmp;
    return Sign(IdentifierText(A->Schema()).compare(IdentifierText(B->Schema()), Qt::CaseInsensitive));
}
} // namespace

int MetadataObjectKindRank(const TvqMetadataObject *Object)
{
    // The casts also match derived classes, and the first match wins.
    if (dynamic_cast<const TvqMetadataTable *>(Object))
        return 0;
    if (dynamic_cast<const TvqMetadataView *>(Object))
        return 1;
    if (dynamic_cast<const TvqMetadataProcedure *>(Object))
        return 2;
    if (dynamic_cast<const TvqMetadataSynonym *>(Object))
        return 3;
    return 2147483647;
}

int CompareMetadataObjectsByName(const TvqMetadataObject *A, const TvqMetadataObject *B)
{
    if (const int Cmp = ComparePrefixes(A, B))
        return Cmp;
    return CompareNames(A, B);
}

int CompareMetadataObjectsByTypeAndName(const TvqMetadataObject *A, const TvqMetadataObject *B)
{
    // Within one schema, table Z comes before view A here, as rank 0 is below 1; by name alone A
    // would come first.
    if (const int Cmp = CompareKinds(A, B))
        return Cmp;
    return CompareMetadataObjectsByName(A, B);
}

int CompareMetadataObjectsBySchemaAndType(const TvqMetadataObject *A, const TvqMetadataObject *B)
{
    if (const int Cmp = ComparePrefixes(A, B))
        return Cmp;
    if (const int Cmp = CompareKinds(A, B))
        return Cmp;
    return CompareNames(A, B);
}

TvqMetadataObjectCompare MetadataObjectCompareFor(TvqQBObjectsSortingType Sorting)
{
    switch (Sorting) {
    case ostName:
        return &CompareMetadataObjectsByName;
    case ostTypeName:
        return &CompareMetadataObjectsByTypeAndName;
    case ostSchemaTypeName:
        return &CompareMetadataObjectsBySchemaAndType;
    case ostNone:
        // The caller must test for null before it calls the answer.
        break;
    }
    return nullptr;
}
