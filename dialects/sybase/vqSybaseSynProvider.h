// TvqSybaseSyntaxProvider: the Sybase dialect for its two server families, SQL Anywhere (ASA) and Adaptive
// Server Enterprise (ASE). It reads and writes their SQL with one grammar (SybaseScanner, SybaseParser),
// quotes names in square brackets, offers EXCEPT, INTERSECT and common table expressions for ASA only,
// tells the two families apart on the server, loads the catalog through the Sybase catalog routines with
// the metadata provider as fall-back, and limits rows with TOP.
#pragma once

#include "sqlcore/parser/vqSyntaxProvider.h"

class TSQLSubSelectStatement;

enum TvqQBServerVersionSybase {
    svSybaseASA,
    svSybaseASE,
};

class TvqSybaseSyntaxProvider : public TvqBaseSyntaxProvider
{
public:
    explicit TvqSybaseSyntaxProvider(TObject *Owner = nullptr);

    // The base settings; from another Sybase provider also its ServerVersion.
    void Assign(const TPersistent *Source) override;

    TvqQBServerVersionSybase ServerVersion() const { return FServerVersion; }
    // A different value is stored and fires the change event.
    void SetServerVersion(TvqQBServerVersionSybase Value);
    QString DefaultSchema() const { return FDefaultSchema; }
    void SetDefaultSchema(const QString &Value) { FDefaultSchema = Value; }

    // Names are compared without regard to case whatever was assigned.
    TvqIdentCaseSensitivity GetIdentCaseSens() const override { return icsNonSensitive; }
    QString GetQuoteBegin() const override { return QStringLiteral("["); }
    QString GetQuoteEnd() const override { return QStringLiteral("]"); }
    void GetAsteriskAggregateFunctions(QStringList &Names) const override;
    void GetExtraAggregateFunctions(QStringList &Names) const override;
    void GetAggregateFunctions(QStringList &Names) const override;
    void GetBuiltinFunctionNames(QStringList &Names) const override;
    void GetComparisonOperators(QStringList &Strings) const override;
    // Union and Union All; for ASA also Except and Intersect.
    void GetUnionOperators(QStringList &Strings) const override;
    bool SupportsAsteriskOuterJoin() const override { return true; }
    bool SupportsCTE() const override { return FServerVersion == svSybaseASA; }
    // The parser reads EXCEPT, INTERSECT and IS TRUE / FALSE / UNKNOWN for ASA, which offers them, so a
    // design that uses them reopens; not for ASE.
    void InitParser(TvqBaseParser &Parser) override;
    bool SupportsSchemas() const override { return true; }
    QString GetPropertiesFormClass(TObject *ModelObject) const override;
    QString GetDescription() const override { return QStringLiteral("Sybase ASA/ASE"); }
    // False for char, nchar, varchar, nvarchar, binary and varbinary (any case); True otherwise.
    bool IsSizelessType(const QString &TypeName) const override;

    bool SupportsResultCount() const override { return true; }
    using TvqBaseSyntaxProvider::GetQueryLimits;
    using TvqBaseSyntaxProvider::TransformQueryLimits;
    // The TOP count of the statement's one SELECT block as SQL text ("1" for FIRST); Offset stays empty.
    // False without such a block or without a row limit.
    bool GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count) const;
    // A copy whose one SELECT block (the statement wrapped in one where needed) has TOP Count in place of
    // its row limit, or none for an empty Count. Count must be a decimal integer; an Offset cannot be
    // expressed (the servers cannot skip rows), so a non-empty one is refused like a bad Count: both raise
    // before a copy is made. Null without a statement.
    std::unique_ptr<TSQLSubSelectStatement> TransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                 const QString &Offset, const QString &Count);

    // 2 for an ASA or ASE server, 0 for another server or a failed probe, 3 when no SQL can be run.
    int IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                 dac::Connection *Connection) override;
    bool CanDetectServerVersion() const override { return true; }
    // ASA when the server answers as ASA, else ASE.
    void UpdateServerVersion(TvqBaseMetadataProvider *MetadataProvider, dac::Connection *Connection) override;

    // Each detects the server version first while detection is on, then asks the Sybase catalog routine,
    // and the metadata provider when the routine could not answer.
    void GetDatabasesList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                          QStringList &Names) override;
    void GetSchemasList(TvqBaseSQLContext *Context, dac::Connection *Connection, QStringList &Names,
                        const QStringList &Database) override;
    void LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                             TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                             const TSQLQualifiedName *Database) override;
    void LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                               const TSQLQualifiedName *Database) override;
    std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TvqBaseSQLContext *Context,
                                                              dac::Connection *Connection) override;
    void GetDefaultSchemaNames(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               QStringList &Names) override;
    // The fields of one object from sys.syscolumns (ASA) or dbo.syscolumns (ASE); the names are bound
    // values, the database a bracketed prefix. Nothing is loaded while that catalog table is missing.
    void LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                           TvqMetadataObject *Object) override;
    // The fields query of a server family; Prefix ("[db]." or empty) names the database.
    static QString FieldsQuery(TvqQBServerVersionSybase Version, const QString &Prefix);

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override;
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override;

private:
    void DetectVersion(TvqBaseSQLContext *Context, dac::Connection *Connection);

    TvqQBServerVersionSybase FServerVersion = svSybaseASA;
    QString FDefaultSchema = QStringLiteral("dbo");
};

// Registers the Sybase provider class in the syntax-provider registry (once).
void RegisterSybaseSyntaxProvider();
