// TvqUniDACMetadataProvider: the metadata provider over our data-access layer — datasets on a
// connection, objects from the layer's "Tables" metadata, the default database of the connection.
#pragma once

#include "sqlcore/metadata/vqBaseMetadataProvider.h"

class TvqUniDACMetadataProvider : public TvqBaseMetadataProvider
{
public:
    dac::Connection *Connection() const { return GetConnection(); }

    // A statement bound to Connection (a loading thread's connection, or the provider's own).
    std::unique_ptr<TvqProviderDataset> CreateSQLDataset(dac::Connection *Connection, bool Unidirectional,
                                                         bool ReadOnly) override;
    void LoadMetadataObjects(TastContextBase *Context, dac::Connection *Connection,
                             TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                             const TSQLQualifiedName *DatabaseName) override;
    // The connection's database as one name part; none where the database is a file (SQLite, Firebird).
    std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TastContextBase *Context,
                                                              dac::Connection *Connection) override;
    QString GetDescription() const override;
    // Through ODBC the driver's column listing describes a table or view; other servers, and objects
    // the listing does not know, are described from a query.
    void DoLoadTableFields(TastContextBase *Context, dac::Connection *Connection,
                           TvqMetadataTable *Table) override;
    void DoLoadViewFields(TastContextBase *Context, dac::Connection *Connection,
                          TvqMetadataView *View) override;
    // By the connection's provider name.
    const TvqServerDescriptor &ServerDescriptor() const override;

private:
    // Fields from the ODBC driver's column listing; false when the connection is not ODBC or the listing
    // names no column of the object.
    bool LoadFieldsFromListing(TastContextBase *Context, dac::Connection *Connection,
                               TvqMetadataObject *Object);
};
