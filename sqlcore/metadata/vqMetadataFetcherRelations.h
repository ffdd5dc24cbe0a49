// Relations fetchers: turn catalog rows into foreign keys attached to the container's objects. Rows come
// one per field pair (row mode, a relation ends where the ordinal stops growing or the relation id
// changes) or one per relation with ";"-separated field lists (list mode).
#pragma once

#include "sqlcore/metadata/vqMetadataDataset.h"
#include "sqlcore/metadata/vqMetadataFetcherFromQuery.h"
#include "sqlcore/metadata/vqMetadataLoadTarget.h"

#include <QStringList>
#include <climits>
#include <memory>

class TvqMetadataLoadEnvironment;
class TvqMetadataFilter;

// The side of a relation as read from a row: database parts, schema, table.
struct TvqRelationEnd
{
    QStringList Database;
    QString Schema;
    QString Name;
    void Clear()
    {
        Database.clear();
        Schema.clear();
        Name.clear();
    }
};

class TvqBaseMetadataRelationsFetcher
{
public:
    explicit TvqBaseMetadataRelationsFetcher(TvqMetadataLoadEnvironment &env) : m_env(env) {}
    virtual ~TvqBaseMetadataRelationsFetcher() = default;
    TvqBaseMetadataRelationsFetcher(const TvqBaseMetadataRelationsFetcher &) = delete;
    TvqBaseMetadataRelationsFetcher &operator=(const TvqBaseMetadataRelationsFetcher &) = delete;

    void FetchRelations(TvqMetadataLoadTarget &container, const TvqMetadataFilter *filter,
                        const QStringList &databaseName);

    const TvqMetadataFilter *Filter = nullptr;
    bool TrimValues = false;
    // Constant names for catalogs that list one side only.
    QString PKTableName, PKSchemaName, PKDatabaseName, FKTableName, FKSchemaName, FKDatabaseName;

    virtual void Open() {}
    virtual void First() {}
    virtual void GetPKObjectName(TvqRelationEnd &end);
    virtual void GetFKObjectName(TvqRelationEnd &end);
    // The relation argument is null while skipping the rows of a relation that is not loaded.
    virtual void BeginRelation(TvqLoadedRelation *) {}
    virtual void BeginFields(TvqLoadedRelation *) {}
    virtual void GetFieldNames(TvqLoadedRelation *, QString &, QString &) {}
    virtual bool EndOfFields() { return true; }
    virtual void NextField(TvqLoadedRelation *) {}
    virtual void EndFields(TvqLoadedRelation *) {}
    virtual void EndRelation(TvqLoadedRelation *) {}
    virtual void Next() {}
    virtual bool Eof() { return true; }
    virtual void Close() {}

protected:
    QString Trimmed(const QString &text) const { return TrimValues ? text.trimmed() : text; }

    TvqMetadataLoadEnvironment &m_env;
    TvqMetadataLoadTarget *m_container = nullptr;
};

class TvqMetadataRelationsFetcherFromDataset : public TvqBaseMetadataRelationsFetcher
{
public:
    using TvqBaseMetadataRelationsFetcher::TvqBaseMetadataRelationsFetcher;

    TvqMetadataDataset *Dataset = nullptr; // not owned
    // Not empty: list mode, field columns hold ";"-separated lists.
    QString FieldListSeparator;
    QString PKDatabaseColumn, PKSchemaColumn, PKTableColumn, FKDatabaseColumn, FKSchemaColumn, FKTableColumn,
        PKFieldColumn, FKFieldColumn, OrdinalColumn, RelationIdColumn;

    void Open() override;
    void First() override;
    void GetPKObjectName(TvqRelationEnd &end) override;
    void GetFKObjectName(TvqRelationEnd &end) override;
    void BeginRelation(TvqLoadedRelation *relation) override;
    void BeginFields(TvqLoadedRelation *relation) override;
    void GetFieldNames(TvqLoadedRelation *relation, QString &pkField, QString &fkField) override;
    bool EndOfFields() override;
    void NextField(TvqLoadedRelation *relation) override;
    void Next() override;
    bool Eof() override;

protected:
    void ReadEnd(TvqRelationEnd &end, int database, int schema, int table) const;
    bool ListMode() const { return !FieldListSeparator.isEmpty(); }
    // The texts of the current row's table columns (database, schema, name; primary side first).
    QStringList RowTables() const;

    int m_pkDatabase = -1, m_pkSchema = -1, m_pkTable = -1, m_fkDatabase = -1, m_fkSchema = -1,
        m_fkTable = -1, m_pkField = -1, m_fkField = -1, m_ordinal = -1, m_relationId = -1;
    int m_position = 0;
    int m_lastOrdinal = INT_MAX;
    int m_relation = 0;
    QStringList m_pkFields, m_fkFields;
    QStringList m_relationTables;
};

class TvqMetadataRelationsFetcherFromQuery
    : public TvqMetadataFetcherFromQuery<TvqMetadataRelationsFetcherFromDataset>
{
public:
    using TvqMetadataFetcherFromQuery::TvqMetadataFetcherFromQuery;
};
