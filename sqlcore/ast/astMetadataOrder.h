// Orders of metadata objects for the metadata tree and the add-object list (by name, kind, schema).
#pragma once

class TvqMetadataObject;

// In the order of the metadata tree's SortingType option, whose values are stored.
enum TvqQBObjectsSortingType { ostName, ostTypeName, ostSchemaTypeName, ostNone };

// Table 0, view 1, procedure 2, synonym 3, any other kind 2147483647.
int MetadataObjectKindRank(const TvqMetadataObject *Object);
// DB link, database, schema, then the name (alternate names when the context's never-quoting preset
// uses them; an empty alternate name falls back to the name), all without regard to letter case.
int CompareMetadataObjectsByName(const TvqMetadataObject *A, const TvqMetadataObject *B);
// The kind first (0 for the same class, else by rank), then as by name.
int CompareMetadataObjectsByTypeAndName(const TvqMetadataObject *A, const TvqMetadataObject *B);
// DB link, database, schema, then the kind, then the name.
int CompareMetadataObjectsBySchemaAndType(const TvqMetadataObject *A, const TvqMetadataObject *B);
// The comparison of a sorting type; null for ostNone.
using TvqMetadataObjectCompare = int (*)(const TvqMetadataObject *, const TvqMetadataObject *);
TvqMetadataObjectCompare MetadataObjectCompareFor(TvqQBObjectsSortingType Sorting);
