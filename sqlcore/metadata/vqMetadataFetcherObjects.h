// Objects fetchers: turn the rows of a catalog dataset into tables, views, procedures and synonyms.
// Three layers: the fetch loop with neutral row readers, the flags decided from configured values,
// and the readers of configured dataset columns (FromDataset) over a dataset that the query layer
// (FromQuery) opens by running its SQL.
#pragma once

#include "sqlcore/metadata/vqMetadataDataset.h"
#include "sqlcore/metadata/vqMetadataFetcherFromQuery.h"
#include "sqlcore/metadata/vqMetadataLoadTarget.h"

#include <QStringList>
#include <QVariant>
#include <memory>

class TvqMetadataLoadEnvironment;
class TvqMetadataFilter;

// The filter placeholders an object query may hold; each becomes the filter's condition for its kind.
extern const QString vqFilterPlaceholderTables;
extern const QString vqFilterPlaceholderViews;
extern const QString vqFilterPlaceholderProcedures;
extern const QString vqFilterPlaceholderSynonyms;

class TvqBaseMetadataObjectsFetcher
{
public:
    explicit TvqBaseMetadataObjectsFetcher(TvqMetadataLoadEnvironment &env) : m_env(env) {}
    virtual ~TvqBaseMetadataObjectsFetcher() = default;
    TvqBaseMetadataObjectsFetcher(const TvqBaseMetadataObjectsFetcher &) = delete;
    TvqBaseMetadataObjectsFetcher &operator=(const TvqBaseMetadataObjectsFetcher &) = delete;

    // Loads objects into the container; databaseName empty means the current database.
    void FetchObjects(TvqMetadataLoadTarget &container, const TvqMetadataFilter *filter,
                      const QStringList &databaseName);

    const TvqMetadataFilter *Filter = nullptr;
    TvqObjectKind DefaultObjectClass = TvqObjectKind::None;
    bool TrimValues = false;
    // Schemas whose objects are system objects, written as SQL (quoted or not).
    QStringList SystemSchemas;

    virtual void Open() {}
    virtual void First() {}
    virtual bool Eof() { return true; }
    virtual TvqObjectKind GetObjectClass() { return DefaultObjectClass; }
    virtual bool IsSystem() { return false; }
    virtual void GetObjectName(QString &schema, QString &name);
    virtual void GetSynonymTarget(QStringList &database, QString &schema, QString &name);
    virtual QString GetShortDescription() { return {}; }
    virtual QString GetLongDescription() { return {}; }
    virtual void Next() {}
    virtual void Close() {}

protected:
    QString Trimmed(const QString &text) const { return TrimValues ? text.trimmed() : text; }
    bool SystemSchemasContain(const QString &schema) const;

    TvqMetadataLoadEnvironment &m_env;
    TvqMetadataLoadTarget *m_container = nullptr;
};

class TvqBaseMetadataObjectsFetcherVariants : public TvqBaseMetadataObjectsFetcher
{
public:
    using TvqBaseMetadataObjectsFetcher::TvqBaseMetadataObjectsFetcher;

    // Each one value or a QVariantList of values; invalid (unassigned) matches nothing.
    QVariant TableTypes, SystemTableTypes, ViewTypes, SystemViewTypes, ProcedureTypes, SystemProcedureTypes,
        SynonymTypes, SystemSynonymTypes, SystemFlagValue, UserFlagValue;

    TvqObjectKind GetObjectClass() override;
    bool IsSystem() override;
    virtual QVariant GetTypeValue() { return {}; }
    virtual QVariant GetSystemFlagValue() { return {}; }
    virtual QVariant GetUserFlagValue() { return {}; }
};

class TvqMetadataObjectFetcherFromDataset : public TvqBaseMetadataObjectsFetcherVariants
{
public:
    using TvqBaseMetadataObjectsFetcherVariants::TvqBaseMetadataObjectsFetcherVariants;

    TvqMetadataDataset *Dataset = nullptr; // not owned

    QString SchemaColumn, NameColumn, TypeColumn, SystemFlagColumn, UserFlagColumn, ShortDescriptionColumn,
        LongDescriptionColumn, SynonymTargetColumn, SynonymTargetDatabaseColumn, SynonymTargetSchemaColumn,
        SynonymTargetNameColumn;

    // The name and type columns of a table listing as the platform's "Tables" metadata and sp_tables
    // give it: TABLE_NAME, TABLE_TYPE with "TABLE", "SYSTEM TABLE", "VIEW" and "SYSTEM VIEW".
    void UseTableListingColumns();

    void Open() override;
    void First() override;
    bool Eof() override;
    void GetObjectName(QString &schema, QString &name) override;
    void GetSynonymTarget(QStringList &database, QString &schema, QString &name) override;
    QString GetShortDescription() override;
    QString GetLongDescription() override;
    void Next() override;
    QVariant GetTypeValue() override;
    QVariant GetSystemFlagValue() override;
    QVariant GetUserFlagValue() override;

protected:
    QString ColumnText(int column) const;
    QVariant ColumnValue(int column) const;

    int m_schema = -1, m_name = -1, m_type = -1, m_systemFlag = -1, m_userFlag = -1, m_shortDescription = -1,
        m_longDescription = -1, m_synonymTarget = -1, m_synonymTargetDatabase = -1,
        m_synonymTargetSchema = -1, m_synonymTargetName = -1;
};

// Sends its SQL with the filter's conditions in place of the placeholders.
class TvqMetadataObjectFetcherFromQuery
    : public TvqMetadataFetcherFromQuery<TvqMetadataObjectFetcherFromDataset>
{
public:
    using TvqMetadataFetcherFromQuery::TvqMetadataFetcherFromQuery;
    ~TvqMetadataObjectFetcherFromQuery() override;

    // The SQL with the placeholders replaced, as ExecuteQuery sends it.
    QString SQLWithFilter() const;

protected:
    QString StatementSQL() const override { return SQLWithFilter(); }
};

// "show tables" names its only column after the database: the first column is the name.
class TvqMySQLMetadataObjectFetcherFromQuery : public TvqMetadataObjectFetcherFromQuery
{
public:
    using TvqMetadataObjectFetcherFromQuery::TvqMetadataObjectFetcherFromQuery;
    void Open() override;
};

// PostgreSQL's own objects are named "pg_..." wherever they live.
class TvqPgSQLMetadataObjectFetcherFromQuery : public TvqMetadataObjectFetcherFromQuery
{
public:
    using TvqMetadataObjectFetcherFromQuery::TvqMetadataObjectFetcherFromQuery;
    bool IsSystem() override;
};

// Informix table types: "T" tables, "V" and "S" views.
class TvqIfxSQLMetadataObjectFetcherFromQuery : public TvqMetadataObjectFetcherFromQuery
{
public:
    using TvqMetadataObjectFetcherFromQuery::TvqMetadataObjectFetcherFromQuery;
    TvqObjectKind GetObjectClass() override;
};
