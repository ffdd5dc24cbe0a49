// Statistics entries that FROM sources, bound names and SELECT blocks add (shared by the node families).
#pragma once

class TastNodeBase;
class TSQLFromSource;
class TSQLQualifiedName;
class TSQLSubQuerySelectExpression;
class TvqMetadataFieldsList;
class TvqMetadataObject;

// The object entry for a name bound to Source, added to Node's object statistics: a CTE's objects, the
// metadata object behind the source, or the source's object or function name, each with the alias.
int AddSourceObjectStats(TSQLFromSource *Source, TastNodeBase *Node);
// The object or function name of Source; null for other sources.
const TSQLQualifiedName *SourceObjectName(TSQLFromSource *Source);
// Gives every field of Fields one object entry and one column entry for the object it came from:
// MetadataObject (and its own field of the same position) when known, else ObjectName alone.
void AddFieldsStats(TvqMetadataFieldsList *Fields, TvqMetadataObject *MetadataObject,
                    const TSQLQualifiedName *ObjectName);
// The block's statistics mapped onto its result fields, walking the select items.
int CollectSelectBlockStats(TSQLSubQuerySelectExpression *Block);
