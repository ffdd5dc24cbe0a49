// What a database-object name asks of the FROM source it is bound to (the FROM family answers).
#pragma once

#include "sqlcore/ast/vqSQLBuilderFormats.h"

#include <QList>
#include <memory>

class TSQLFromSource;
class TSQLDatabaseObject;
class TSQLQualifiedName;
class TSQLBuilder;
class TSQLBuilderSelectFormat;
class TastToken;

// The FROM source classes live with the FROM clause family, which builds on this library; a bound
// name reaches its source through this table. The FROM family installs it (astSetNameSourceOps), for
// example from the FROM source constructor, so it is in place before any name can be bound. Without it
// a bound name raises a clear error instead of writing a wrong text.
struct TastNameSourceOps
{
    // The name is the source's own object name (of a FROM object) or function name (of a FROM function).
    bool (*OwnsName)(TSQLFromSource *Source, const TSQLDatabaseObject *Name) = nullptr;
    // The source's BuildReferenceSQL: writes how the source is referred to; True when it wrote the
    // whole name (an alias, for example).
    bool (*BuildReference)(TSQLFromSource *Source, TSQLBuilder *Builder,
                           TSQLBuilderSelectFormat *Format) = nullptr;
    void (*BuildReferenceSuffix)(TSQLFromSource *Source, TSQLBuilder *Builder,
                                 TSQLBuilderSelectFormat *Format) = nullptr;
    // The qualified name of the metadata object behind the source, built with default prefixes left
    // out as Skip allows; null when the source has no metadata object.
    std::unique_ptr<TSQLQualifiedName> (*MetadataName)(TSQLFromSource *Source,
                                                       TvqObjectPrefixSkipping Skip) = nullptr;
    // The parts a bound name stands for: the source's alias, else a FROM object's name parts.
    void (*GetReferenceParts)(TSQLFromSource *Source, QList<TastToken *> &List) = nullptr;
    // Puts the source's alias (or a FROM object's name and DB link) into Name as its qualifier.
    void (*UnbindName)(TSQLFromSource *Source, TSQLDatabaseObject *Name) = nullptr;
    // Adds the statistics entry of the object the name refers to; returns the entries added.
    int (*CollectStats)(TSQLFromSource *Source, TSQLDatabaseObject *Name) = nullptr;
};

void astSetNameSourceOps(const TastNameSourceOps &Ops);
const TastNameSourceOps &astNameSourceOps();
