// TvqEventMetadataProvider: a metadata provider without a database library of its own — the
// application supplies object names, field names, foreign keys, object metadata and, optionally,
// datasets for SQL text through events.
#pragma once

#include "sqlcore/metadata/vqBaseMetadataProvider.h"

#include <vector>

// A foreign key as an application hands it back: the referenced (key) table and its fields, the
// referencing (child) table and its fields, pairwise.
struct TSQLMetadataRelation
{
    QStringList KeyTableName; // name parts, leftmost first
    QStringList KeyFields;
    QString ChildSchema;
    QString ChildName;
    QStringList ChildFields;
};

class TvqEventMetadataProvider : public TvqBaseMetadataProvider
{
public:
    // Object names as parts, leftmost first: the rightmost is the name, the one before it the schema.
    using TvqGetObjectNamesEvent =
        std::function<void(TvqBaseMetadataProvider *Sender, std::vector<QStringList> &DatabaseObjects)>;
    using TvqGetSQLFieldNamesEvent =
        std::function<void(TvqBaseMetadataProvider *Sender, const QString &SQL, QStringList &Fields)>;
    using TvqGetTableRelationsEvent =
        std::function<void(TvqBaseMetadataProvider *Sender, const QStringList &TableName,
                           std::vector<TSQLMetadataRelation> &Relations)>;
    using TvqLoadObjectMetadataEvent = std::function<void(
        TvqBaseMetadataProvider *Sender, TastContextBase *Context, TvqMetadataObject *Object)>;
    using TvqCreateSQLDatasetEvent = std::function<std::unique_ptr<TvqProviderDataset>(
        TvqBaseMetadataProvider *Sender, dac::Connection *Connection, bool Unidirectional, bool ReadOnly)>;
    using TvqExecSQLDatasetEvent = std::function<std::unique_ptr<TvqMetadataDataset>(
        TvqBaseMetadataProvider *Sender, const QString &SQL, const TvqParams &Params)>;

    TvqGetObjectNamesEvent OnGetTables, OnGetSystemTables, OnGetViews, OnGetSystemViews, OnGetProcedures,
        OnGetSystemProcedures, OnGetSynonyms, OnGetSystemSynonyms;
    TvqGetSQLFieldNamesEvent OnGetSQLFieldNames;
    TvqGetTableRelationsEvent OnGetTableRelations;
    TvqLoadObjectMetadataEvent OnLoadObjectMetadata;
    TvqCreateSQLDatasetEvent OnCreateSQLDataset;
    TvqExecSQLDatasetEvent OnExecSQLDatasetUR;

    bool CanExecSQL() const override { return bool(OnCreateSQLDataset) || bool(OnExecSQLDatasetUR); }
    std::unique_ptr<TvqProviderDataset> CreateSQLDataset(dac::Connection *Connection, bool Unidirectional,
                                                         bool ReadOnly) override;
    // The handler's open dataset (the connection is not passed on); null without a handler.
    std::unique_ptr<TvqMetadataDataset> ExecSQLDataset(dac::Connection *Connection, const QString &SQL,
                                                       const TvqParams &Params) override;
    void LoadMetadataObjects(TastContextBase *Context, dac::Connection *Connection,
                             TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                             const TSQLQualifiedName *DatabaseName) override;
    void LoadMetadataRelations(TastContextBase *Context, dac::Connection *Connection,
                               TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                               const TSQLQualifiedName *DatabaseName) override;
    void LoadTableFields(TastContextBase *Context, dac::Connection *Connection,
                         TvqMetadataTable *Table) override;
    void LoadViewFields(TastContextBase *Context, dac::Connection *Connection,
                        TvqMetadataView *View) override;
    void LoadProcedureMetadata(TastContextBase *Context, dac::Connection *Connection,
                               TvqMetadataProcedure *Procedure) override;
    void LoadSynonymFields(TastContextBase *Context, dac::Connection *Connection,
                           TvqMetadataSynonym *Synonym) override;
    void LoadFieldsFromSQL(TastContextBase *Context, dac::Connection *Connection, const QString &SQL,
                           TvqMetadataFieldsList *Fields) override;

private:
    void AfterObjectLoaded(TastContextBase *Context, dac::Connection *Connection, TvqMetadataObject *Object);
};

// Registers the built-in provider kinds in GetMetadataProvidersList (once).
void RegisterBuiltinMetadataProviders();
