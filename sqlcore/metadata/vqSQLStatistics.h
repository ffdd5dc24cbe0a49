// TvqStatsObject(s) and TvqStatsColumn(s): the database objects (with their aliases) and the columns
// that a part of a query uses; merging never creates duplicates.
#pragma once

#include "sqlcore/common/vqObject.h"

#include <memory>
#include <vector>

class TastContextBase;
class TastIdentifiersList;
class TastTokenIdentifier;
class TSQLQualifiedName;
class TvqMetadataField;
class TvqMetadataObject;

class TvqStatsObject : public TPersistent
{
public:
    // Copies Name; starts without aliases.
    TvqStatsObject(TastContextBase *Context, TvqMetadataObject *MetadataObject,
                   const TSQLQualifiedName *Name);
    ~TvqStatsObject() override;

    void Assign(const TPersistent *Source) override;

    TastContextBase *Context() const { return FContext; }
    TvqMetadataObject *MetadataObject() const { return FMetadataObject; }
    TSQLQualifiedName *Name() const { return FName.get(); }
    TastIdentifiersList *Aliases() const { return FAliases.get(); }
    // Adds a copy of Alias when it is not empty and not yet listed; answers whether it was added.
    bool AddAlias(const TastTokenIdentifier *Alias);

private:
    TastContextBase *FContext;
    TvqMetadataObject *FMetadataObject;
    std::unique_ptr<TSQLQualifiedName> FName;
    std::unique_ptr<TastIdentifiersList> FAliases;
};

class TvqStatsColumn : public TPersistent
{
public:
    TvqStatsColumn(TastContextBase *Context, TvqMetadataObject *MetadataObject,
                   const TSQLQualifiedName *ObjectName, TvqMetadataField *MetadataField,
                   const TSQLQualifiedName *ColumnName);
    ~TvqStatsColumn() override;

    void Assign(const TPersistent *Source) override;

    TastContextBase *Context() const { return FContext; }
    TvqMetadataField *MetadataField() const { return FMetadataField; }
    TvqMetadataObject *MetadataObject() const { return FMetadataObject; }
    TSQLQualifiedName *ObjectName() const { return FObjectName.get(); }
    TSQLQualifiedName *ColumnName() const { return FColumnName.get(); }

private:
    TastContextBase *FContext;
    TvqMetadataField *FMetadataField;
    TvqMetadataObject *FMetadataObject;
    std::unique_ptr<TSQLQualifiedName> FObjectName;
    std::unique_ptr<TSQLQualifiedName> FColumnName;
};

class TvqStatsObjects : public TPersistent
{
public:
    explicit TvqStatsObjects(TastContextBase *Context);
    ~TvqStatsObjects() override;

    TastContextBase *Context() const { return FContext; }
    void Clear() { FItems.clear(); }
    int GetCount() const { return int(FItems.size()); }
    int Count() const { return GetCount(); }
    TvqStatsObject *GetItem(int Index) const { return FItems.at(size_t(Index)).get(); }

    TvqStatsObject *Add(TvqMetadataObject *MetadataObject, const TSQLQualifiedName *Name);
    // With a metadata object: the entry holding that object; without: an entry without object whose
    // name is the same name. Null when none.
    TvqStatsObject *Find(const TvqMetadataObject *MetadataObject, const TSQLQualifiedName *Name) const;
    // Find, else Add; then the alias is added when new. Answers whether an entry was added.
    bool FindOrAdd(TvqMetadataObject *MetadataObject, const TSQLQualifiedName *Name,
                   const TastTokenIdentifier *Alias);
    // Adds the entries and aliases of Other that are missing; returns the number of entries added.
    int Merge(const TvqStatsObjects *Other);
    // Clear, then one entry per entry of Other, without aliases.
    void Assign(const TPersistent *Source) override;

private:
    TastContextBase *FContext;
    std::vector<std::unique_ptr<TvqStatsObject>> FItems;
};

class TvqStatsColumns : public TPersistent
{
public:
    explicit TvqStatsColumns(TastContextBase *Context);
    ~TvqStatsColumns() override;

    TastContextBase *Context() const { return FContext; }
    void Clear() { FItems.clear(); }
    int GetCount() const { return int(FItems.size()); }
    int Count() const { return GetCount(); }
    TvqStatsColumn *GetItem(int Index) const { return FItems.at(size_t(Index)).get(); }

    TvqStatsColumn *Add(TvqMetadataObject *MetadataObject, const TSQLQualifiedName *ObjectName,
                        TvqMetadataField *MetadataField, const TSQLQualifiedName *ColumnName);
    TvqStatsColumn *Find(const TvqMetadataObject *MetadataObject, const TSQLQualifiedName *ObjectName,
                         const TvqMetadataField *MetadataField, const TSQLQualifiedName *ColumnName) const;
    // 0 when an entry is found, else Add and 1.
    int FindOrAdd(TvqMetadataObject *MetadataObject, const TSQLQualifiedName *ObjectName,
                  TvqMetadataField *MetadataField, const TSQLQualifiedName *ColumnName);
    int Merge(const TvqStatsColumns *Other);
    void Assign(const TPersistent *Source) override;

private:
    TastContextBase *FContext;
    std::vector<std::unique_ptr<TvqStatsColumn>> FItems;
};
