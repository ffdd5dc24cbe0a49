// The query statistics: the database objects and columns the builder's query uses, and the columns it
// returns. Entries hold copies of names and texts and plain references to metadata, datasources and
// grid rows, valid until the next invalidation.
#pragma once

#include "sqlcore/common/vqUpdatablePersistent.h"

#include <QString>
#include <memory>
#include <vector>

class TastContextBase;
class TastIdentifiersList;
class TastTokenIdentifier;
class TSQLQualifiedName;
class TSQLSelectStatement;
class TSQLFromSource;
class TvqBaseSQLContext;
class TvqDatasource;
class TvqMetadataField;
class TvqMetadataObject;
class TvqQueryBuilder;
class TvqStatsColumns;
class TvqStatsObjects;

// Common base of the entries, the lists and the whole: a valid flag plus the builder and context,
// which are borrowed and not freed here. Invalidate drops the flag and calls the virtual Clear;
// the load methods set it again through MarkValid.
class TvqStatisticsBase : public TvqUpdatablePersistent
{
public:
    TvqStatisticsBase(TvqQueryBuilder *Builder, TvqBaseSQLContext *Context);
    void Invalidate();
    void MarkValid() { FValid = true; }
    bool Valid() const { return FValid; }
    TvqBaseSQLContext *Context() const { return FContext; }
    TvqQueryBuilder *Builder() const { return FBuilder; }
    virtual void Clear() {}

private:
    TvqBaseSQLContext *FContext;
    TvqQueryBuilder *FBuilder;
    // A new object counts as valid though nothing has been loaded, so Valid() being true does not
    // prove that a load took place.
    bool FValid = true;
};

class TvqStatisticsDatabaseObject : public TvqStatisticsBase
{
public:
    TvqStatisticsDatabaseObject(TvqQueryBuilder *Builder, TvqBaseSQLContext *Context,
                                TvqMetadataObject *MetadataObject, const TastTokenIdentifier *Schema,
                                const TastTokenIdentifier *Name, const TSQLQualifiedName *Database,
                                const TSQLQualifiedName *ObjectName);
    ~TvqStatisticsDatabaseObject() override;

    // The constructor fills the four name nodes even when given null, so an empty node, not a null
    // pointer, stands for a missing part.
    std::unique_ptr<TastTokenIdentifier> Schema;
    std::unique_ptr<TastTokenIdentifier> Name;
    std::unique_ptr<TSQLQualifiedName> Database;
    std::unique_ptr<TSQLQualifiedName> ObjectName;
    // Null when the query names an object that has no metadata; the name nodes then come from the
    // text of the query.
    TvqMetadataObject *MetadataObject;
    std::unique_ptr<TastIdentifiersList> Aliases;
};

// One used column with the object it belongs to. The constructor takes references, so callers must
// supply empty nodes for parts that are missing.
class TvqStatisticsColumn : public TvqStatisticsBase
{
public:
    TvqStatisticsColumn(TvqQueryBuilder *Builder, TvqBaseSQLContext *Context, TvqMetadataField *MetadataField,
                        const TSQLQualifiedName &ColumnName, TvqMetadataObject *MetadataObject,
                        const TastTokenIdentifier &Schema, const TastTokenIdentifier &ObjectName,
                        const TSQLQualifiedName &Database, bool Selected);
    ~TvqStatisticsColumn() override;

    std::unique_ptr<TSQLQualifiedName> ColumnName;
    std::unique_ptr<TastTokenIdentifier> Schema;
    std::unique_ptr<TastTokenIdentifier> ObjectName;
    std::unique_ptr<TSQLQualifiedName> Database;
    // Database, Schema (when not empty), ObjectName, ColumnName, left to right.
    std::unique_ptr<TSQLQualifiedName> FullName;
    // True when the column occurs in a select item of any block of the statement, union members
    // included.
    bool Selected;
    TvqMetadataField *MetadataField;
    TvqMetadataObject *MetadataObject;
};

class TvqStatisticsOutputColumn : public TvqStatisticsBase
{
public:
    TvqStatisticsOutputColumn(TvqQueryBuilder *Builder, TvqBaseSQLContext *Context, void *SelectItem,
                              const QString &Expression, const QString &Alias, const QString &FieldName,
                              const QString &SourceAlias, const QString &ObjectName,
                              TvqMetadataField *MetadataField, TvqMetadataObject *MetadataObject,
                              TvqDatasource *Datasource);

    QString GetOutputName() const;
    QString GetSourceName() const;

    // The tag of the select item, kept as an untyped pointer. Entries expanded from one asterisk
    // share the same value.
    void *SelectItem;
    QString Expression;
    QString Alias;
    // Takes the alias when the constructor is given an empty field name.
    QString FieldName;
    QString SourceAlias;
    QString ObjectName;
    TvqMetadataField *MetadataField;
    TvqMetadataObject *MetadataObject;
    // Taken from the tag of the FROM source; when set, it decides GetSourceName ahead of
    // SourceAlias and ObjectName.
    TvqDatasource *Datasource;
};

// The three lists; Clear frees the entries, so after an invalidation no reader reaches freed objects.
template <class T> class TvqStatisticsList : public TvqStatisticsBase
{
public:
    using TvqStatisticsBase::TvqStatisticsBase;
    int GetCount() const { return static_cast<int>(FItems.size()); }
    // Raises EListError outside 0 .. GetCount() - 1.
    T *GetItem(int Index) const;
    void Clear() override { FItems.clear(); }

protected:
    // Holding entries by unique_ptr keeps their addresses fixed while the vector grows, so a
    // pointer from GetItem stays good until the list is cleared or reloaded.
    std::vector<std::unique_ptr<T>> FItems;
};

class TvqStatisticsDatabaseObjectsList : public TvqStatisticsList<TvqStatisticsDatabaseObject>
{
public:
    using TvqStatisticsList::TvqStatisticsList;
    void LoadFromStatement(TSQLSelectStatement *Statement, const TvqStatsObjects *Objects);
};

class TvqStatisticsColumnsList : public TvqStatisticsList<TvqStatisticsColumn>
{
public:
    using TvqStatisticsList::TvqStatisticsList;
    void LoadFromStatement(TSQLSelectStatement *Statement, const TvqStatsColumns *Columns);
};

class TvqStatisticsOutputColumnsList : public TvqStatisticsList<TvqStatisticsOutputColumn>
{
public:
    using TvqStatisticsList::TvqStatisticsList;
    void LoadFromStatement(TSQLSelectStatement *Statement);

private:
    void AddSourceColumns(TSQLFromSource *Source, void *SelectItem);
};

// Owns the three lists, which exist from construction to destruction, and borrows the statement
// they were loaded from. The list pointers can thus be kept across reloads, unlike the entries in
// them.
class TvqQueryStatistics : public TvqStatisticsBase
{
public:
    TvqQueryStatistics(TvqQueryBuilder *Builder, TvqBaseSQLContext *Context);
    ~TvqQueryStatistics() override;

    void LoadFromStatement(TSQLSelectStatement *Statement);
    void Clear() override;

    TSQLSelectStatement *Statement() const { return FStatement; }
    TvqStatisticsDatabaseObjectsList *UsedObjects() const { return FUsedObjects.get(); }
    TvqStatisticsColumnsList *UsedColumns() const { return FUsedColumns.get(); }
    TvqStatisticsOutputColumnsList *OutputColumns() const { return FOutputColumns.get(); }

private:
    // Null before the first load and after Clear.
    TSQLSelectStatement *FStatement = nullptr;
    std::unique_ptr<TvqStatisticsDatabaseObjectsList> FUsedObjects;
    std::unique_ptr<TvqStatisticsColumnsList> FUsedColumns;
    std::unique_ptr<TvqStatisticsOutputColumnsList> FOutputColumns;
};
