// TvqInformixSyntaxProvider: the Informix dialect. It reads and writes Informix SQL (INFORMIXScanner,
// INFORMIXParser), tells its servers by a probe query and their major version, loads the catalog through
// the Informix catalog routines with the metadata provider as fall-back, and limits rows with SKIP and
// FIRST. It has no query-properties dialog of its own and reads no derived tables.
#pragma once

#include "sqlcore/parser/vqSyntaxProvider.h"

class TSQLSubSelectStatement;

enum TvqInformixVersion : uint8_t {
    svInformixDS8,
    svInformixDS9,
    svInformixDS10,
    svInformixDS11,
};

class TvqInformixSyntaxProvider : public TvqBaseSyntaxProvider
{
public:
    explicit TvqInformixSyntaxProvider(TObject *Owner = nullptr);

    // The base settings; from another Informix provider also its ServerVersion.
    void Assign(const TPersistent *Source) override;

    TvqInformixVersion ServerVersion() const { return FServerVersion; }
    // A different value is stored and fires the change event.
    void SetServerVersion(TvqInformixVersion Value);

    void GetAsteriskAggregateFunctions(QStringList &Names) const override;
    void GetExtraAggregateFunctions(QStringList &Names) const override;
    void GetAggregateFunctions(QStringList &Names) const override;
    void GetBuiltinFunctionNames(QStringList &Names) const override;
    bool SupportsDerivedTables() const override { return false; }
    bool SupportsDerivedTablesInSubQueries() const override { return false; }
    bool SupportsSchemas() const override { return true; }
    // A table name may skip a part (db..t); a column reference may not.
    bool ColumnQualifierHoldsEmptyParts() const override { return false; }
    // The shared link and datasource dialogs; none for a union sub-query.
    QString GetPropertiesFormClass(TObject *ModelObject) const override;
    QString GetDescription() const override { return QStringLiteral("Informix"); }
    // False for the character types that take a length (any case); True otherwise.
    bool IsSizelessType(const QString &TypeName) const override;

    bool SupportsResultOffset() const override { return true; }
    bool SupportsResultCount() const override { return true; }
    using TvqBaseSyntaxProvider::GetQueryLimits;
    using TvqBaseSyntaxProvider::TransformQueryLimits;
    // The SKIP text as Offset and the FIRST (LIMIT, MIDDLE) count as Count of the statement's one block.
    bool GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count) const;
    // A bound copy whose one block reads SKIP Offset FIRST Count; a statement without one block to carry
    // them is refused (see InformixTransformQueryLimits).
    std::unique_ptr<TSQLSubSelectStatement> TransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                 const QString &Offset, const QString &Count);

    // 1 when the probe query runs, 0 when it fails, else the base answer.
    int IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                 dac::Connection *Connection) override;
    bool CanDetectServerVersion() const override { return true; }
    // From the server's major version: 8, 9 and 10 name their versions, anything else is DS11.
    void UpdateServerVersion(TvqBaseMetadataProvider *MetadataProvider, dac::Connection *Connection) override;

    // Each detects the server version first while detection is on, then asks the Informix catalog
    // routine, and the metadata provider when the routine could not answer.
    void GetSchemasList(TvqBaseSQLContext *Context, dac::Connection *Connection, QStringList &Names,
                        const QStringList &Database) override;
    void LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                             TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                             const TSQLQualifiedName *Database) override;
    void LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                               const TSQLQualifiedName *Database) override;
    // The fields of one object from SYSCOLUMNS, the owner and the name bound as values.
    void LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                           TvqMetadataObject *Object) override;

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override;
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override;

private:
    void DetectVersion(TvqBaseSQLContext *Context, dac::Connection *Connection);

    TvqInformixVersion FServerVersion = svInformixDS11;
};

// Registers the Informix provider class in the syntax-provider registry (once).
void RegisterInformixSyntaxProvider();
