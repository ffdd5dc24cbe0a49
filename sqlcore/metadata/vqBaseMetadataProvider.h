// TvqBaseMetadataProvider: how the query builder reaches a database — runs SQL on a connection, opens
// and closes it, copies its settings for background work, and loads metadata into a container. The
// data-access-specific part (making a dataset for a connection) is left to subclasses.
#pragma once

#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqMetadataDataset.h"
#include "sqlcore/metadata/vqProviderDataset.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace dac {
class Connection;
struct ConnectionSettings;
} // namespace dac

class TastContextBase;
class TSQLQualifiedName;
class TSQLIdentifiersCollection;
class TSQLQualifiedNamesList;
class TvqMetadataContainer;
class TvqMetadataFilter;
class TvqMetadataObject;
class TvqMetadataTable;
class TvqMetadataView;
class TvqMetadataProcedure;
class TvqMetadataSynonym;
class TvqMetadataField;
class TvqMetadataFieldsList;
class TvqServerDescriptor;
class TvqAsyncSql;
class TvqQueryInterrupter;

class TvqBaseMetadataProvider : public TObject
{
public:
    using TNotifyEvent = std::function<void(TvqBaseMetadataProvider *Sender)>;
    // Lets the application adjust a connection copy (credentials, options) before it is opened.
    using TvqConnectionEvent =
        std::function<void(TvqBaseMetadataProvider *Sender, dac::ConnectionSettings &Copy)>;

    TvqBaseMetadataProvider();
    ~TvqBaseMetadataProvider() override;

    dac::Connection *GetConnection() const { return FConnection; }
    // Not owned: the owner of the connection must reset it here before freeing it.
    void SetConnection(dac::Connection *Connection) { FConnection = Connection; }

    bool IsConnected() const;
    // Connects unless connected: OnBeforeConnect, DoConnect, OnAfterConnect.
    void Connect();

    TNotifyEvent OnBeforeConnect, OnAfterConnect, OnBeforeDisconnect, OnAfterDisconnect;
    TvqConnectionEvent OnCustomizeConnectionCopy;
    // Fired with the provider when it is destroyed; contexts drop their reference.
    TvqNotificationEvent *FreeNotification() const { return FFreeNotification.get(); }

    virtual bool CanExecSQL() const { return true; }
    // Runs a statement that returns no rows (the connection is not opened here).
    virtual void ExecSQL(dac::Connection *Connection, const QString &SQL, const TvqParams &Params);
    // A new statement bound to Connection, owned by the caller; null when the provider makes none.
    virtual std::unique_ptr<TvqProviderDataset> CreateSQLDataset(dac::Connection *Connection,
                                                                 bool Unidirectional, bool ReadOnly) = 0;
    // As CreateSQLDataset, but a provider that makes none raises "Executing SQL queries is not supported
    // by this metadata provider."
    std::unique_ptr<TvqProviderDataset> CreateSQLDatasetOrRaise(dac::Connection *Connection,
                                                                bool Unidirectional, bool ReadOnly);
    // Raises "Connection object is not specified (property Connection is not assigned)" without one.
    virtual void CheckConnection() const;
    // The settings for a copy of the connection, for a thread that opens its own connection from them
    // (a connection belongs to the thread that opened it). Adjusted by OnCustomizeConnectionCopy.
    virtual std::unique_ptr<dac::ConnectionSettings> CreateConnectionCopy();
    virtual bool GetConnected(dac::Connection *Connection) const;
    virtual void OpenConnection(dac::Connection *Connection);
    virtual void CloseConnection(dac::Connection *Connection);
    // Opens SQL and returns its rows, owned by the caller; a failure raises EvqQueryBuilderError
    // "Error executing query:\r<SQL>\rMessage:\r<message>".
    virtual std::unique_ptr<TvqMetadataDataset> ExecSQLDataset(dac::Connection *Connection,
                                                               const QString &SQL, const TvqParams &Params);
    virtual bool CanCancelSQL() const { return true; }
    // Asks the server to stop a statement running on another thread's connection (never closing that
    // connection); False when nothing runs. Where the server cannot be interrupted the result is abandoned.
    virtual bool CancelSQL(TvqQueryInterrupter *Running);
    // Runs SQL in the background on a connection of the task's own; the caller keeps the task.
    std::shared_ptr<TvqAsyncSql> ExecSQLAsync(const QString &SQL, const TvqParams &Params);

    virtual void GetDatabasesList(TastContextBase *Context, dac::Connection *Connection, QStringList &List);
    virtual void GetSchemasList(TastContextBase *Context, dac::Connection *Connection, QStringList &Schemas,
                                const QStringList &DatabaseName);
    virtual void LoadMetadataObjects(TastContextBase *Context, dac::Connection *Connection,
                                     TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                     const TSQLQualifiedName *DatabaseName);
    virtual void LoadMetadataRelations(TastContextBase *Context, dac::Connection *Connection,
                                       TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                       const TSQLQualifiedName *DatabaseName);
    // A new name owned by the caller, or null.
    virtual std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TastContextBase *Context,
                                                                      dac::Connection *Connection);
    virtual void GetDefaultSchemaNames(TastContextBase *Context, dac::Connection *Connection,
                                       QStringList &Schemas);
    virtual void LoadTableFields(TastContextBase *Context, dac::Connection *Connection,
                                 TvqMetadataTable *Table);
    virtual void LoadViewFields(TastContextBase *Context, dac::Connection *Connection, TvqMetadataView *View);
    virtual void LoadProcedureMetadata(TastContextBase *Context, dac::Connection *Connection,
                                       TvqMetadataProcedure *Procedure);
    virtual void LoadSynonymFields(TastContextBase *Context, dac::Connection *Connection,
                                   TvqMetadataSynonym *Synonym);
    // Reads an object's fields from the result columns of its fields query, which selects no rows.
    virtual void LoadObjectFieldsFromQuery(TastContextBase *Context, dac::Connection *Connection,
                                           TvqMetadataObject *Object);
    virtual void DoLoadTableFields(TastContextBase *Context, dac::Connection *Connection,
                                   TvqMetadataTable *Table);
    virtual void DoLoadViewFields(TastContextBase *Context, dac::Connection *Connection,
                                  TvqMetadataView *View);
    virtual void DoLoadProcedureParameters(TastContextBase *, dac::Connection *, TvqMetadataProcedure *) {}
    virtual void DoLoadProcedureFields(TastContextBase *Context, dac::Connection *Connection,
                                       TvqMetadataProcedure *Procedure);
    virtual void DoLoadSynonymFields(TastContextBase *Context, dac::Connection *Connection,
                                     TvqMetadataSynonym *Synonym);
    // The result fields of any query (its columns only: the query is not fetched).
    virtual void LoadFieldsFromSQL(TastContextBase *Context, dac::Connection *Connection, const QString &SQL,
                                   TvqMetadataFieldsList *Fields);
    virtual QString GetDescription() const;
    // The identifier quotes and rules of the connected server kind (unknown: double quotes).
    virtual const TvqServerDescriptor &ServerDescriptor() const;

    std::unique_ptr<TvqProviderDataset> CreateDatasetOnConnection(bool Unidirectional, bool ReadOnly);
    std::unique_ptr<TvqMetadataDataset> ExecSQLDatasetOnConnection(const QString &SQL,
                                                                   const TvqParams &Params);
    // OpenConnection, then ExecSQL; failures become EvqQueryBuilderError with the SQL and the message.
    void ExecStatement(dac::Connection *Connection, const QString &SQL, const TvqParams &Params);
    std::shared_ptr<TvqAsyncSql> NewAsyncSqlTask();

    // Fills a field from a result column: a known field keeps what a catalog said, the column can
    // only add a size, not-null and read-only.
    static void FillFieldFromFieldDef(const TvqFieldDef &Definition, TvqMetadataField *Field, bool New,
                                      const TSQLQualifiedName *Name);

protected:
    virtual void DoConnect();
    QString QuoteFieldName(const QString &Name) const;
    // A column name as a one-part name with the server's case rule.
    std::unique_ptr<TSQLQualifiedName> FieldName(TastContextBase *Context, const QString &Name) const;
    // Fills the field of Definition's name in Fields, adding it when the list has none of that name.
    void MergeFieldDef(TastContextBase *Context, TvqMetadataFieldsList *Fields,
                       const TvqFieldDef &Definition) const;

    dac::Connection *FConnection = nullptr;
    bool FConnectedFlag = false;
    std::unique_ptr<TvqNotificationEvent> FFreeNotification;
};

// The registry of provider kinds (factories in registration order).
class TvqMetadataProvidersList
{
public:
    using Factory = std::function<std::unique_ptr<TvqBaseMetadataProvider>()>;
    int Register(const QString &ClassName, Factory Make);
    int Count() const { return int(FItems.size()); }
    const QString &ClassName(int Index) const { return FItems.at(size_t(Index)).first; }
    std::unique_ptr<TvqBaseMetadataProvider> Create(int Index) const
    {
        return FItems.at(size_t(Index)).second();
    }

private:
    std::vector<std::pair<QString, Factory>> FItems;
};

TvqMetadataProvidersList &GetMetadataProvidersList();
