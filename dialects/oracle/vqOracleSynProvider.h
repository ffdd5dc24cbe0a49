// TvqOracleSyntaxProvider: the Oracle dialect. It reads and writes Oracle SQL (ORACLEScanner and
// ORACLEParser, with the server version passed to every parser it makes), answers the dialect's name
// lists and capabilities, probes the server and detects its version, loads the catalog through the Oracle
// catalog routines and ALL_TAB_COLUMNS, rewrites a query for a row window with ROWNUM, writes and reads
// date literals with to_date, and registers the five Oracle extenders so that Oracle-only clauses are
// written back.
#pragma once

#include "sqlcore/parser/vqSyntaxProvider.h"

#include <cstdint>

class TSQLSubSelectStatement;
class TastTokenIdentifier;
class TastContextBase;

enum TvqQBServerVersionOracle : std::uint8_t { svOracle7, svOracle8, svOracle9, svOracle10, svOracle11 };

class TvqOracleSyntaxProvider : public TvqBaseSyntaxProvider
{
public:
    explicit TvqOracleSyntaxProvider(TObject *Owner = nullptr);

    // The base settings; from another Oracle provider also its server version.
    void Assign(const TPersistent *Source) override;

    TvqQBServerVersionOracle ServerVersion() const { return FServerVersion; }
    // A different value fires the change event, so contexts make new parsers with the new version.
    void SetServerVersion(TvqQBServerVersionOracle Value);
    // The version code the grammar compares: 7, 8, 9, or 10 for Oracle 10 and 11.
    int ServerVersionCode() const;

    void GetAsteriskAggregateFunctions(QStringList &Names) const override;
    void GetExtraAggregateFunctions(QStringList &Names) const override;
    void GetAggregateFunctions(QStringList &Names) const override;
    void GetBuiltinFunctionNames(QStringList &Names) const override;
    void GetComparisonOperators(QStringList &Strings) const override;
    void GetUnionOperators(QStringList &Strings) const override;

    bool SupportsJoinSyntax() const override { return FServerVersion >= svOracle9; }
    bool SupportsPlusOuterJoin() const override { return true; }
    bool SupportsCrossJoin() const override { return FServerVersion >= svOracle9; }
    bool SupportsCTE() const override { return FServerVersion >= svOracle9; }
    bool SupportsRecursiveCTE() const override { return false; }
    bool SupportsNullsOrdering() const override { return true; }
    bool SupportsMultipleDatabases() const override { return false; }
    bool SupportsSchemas() const override { return true; }
    bool FromClauseRequired() const override { return true; }
    QString GetDummySubQuery() const override { return QStringLiteral("(SELECT NULL FROM DUAL)"); }
    QString GetPropertiesFormClass(TObject *ModelObject) const override;
    QString GetDescription() const override { return QStringLiteral("Oracle"); }
    // False for char, nchar, varchar, nvarchar, varchar2, nvarchar2 and raw (any case).
    bool IsSizelessType(const QString &TypeName) const override;
    // "PUBLIC".
    QString GetPublicSynonymSchema() const override { return QStringLiteral("PUBLIC"); }
    // The same name as a node of Context, not case-sensitive; the caller owns it.
    std::unique_ptr<TastTokenIdentifier> GetPublicSynonymSchemaNode(TastContextBase *Context) const;
    QString WrapTableFunctionCall(const QString &Text) const override;
    void WriteTableFunctionBegin(TSQLBuilder *Builder) const override;
    void WriteTableFunctionEnd(TSQLBuilder *Builder) const override;
    bool SupportsResultOffset() const override { return true; }
    bool SupportsResultCount() const override { return true; }

    // The Oracle probe's answer; the base answer where it cannot tell.
    int IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                 dac::Connection *Connection) override;
    bool CanDetectServerVersion() const override { return true; }
    // Sets ServerVersion from the server's major version (11 and anything unknown: Oracle 11) and
    // remembers the connection, so that the next connection is detected again.
    void UpdateServerVersion(TvqBaseMetadataProvider *MetadataProvider, dac::Connection *Connection) override;
    void GetSchemasList(TvqBaseSQLContext *Context, dac::Connection *Connection, QStringList &Names,
                        const QStringList &Database) override;
    void LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                             TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                             const TSQLQualifiedName *Database) override;
    void LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                               const TSQLQualifiedName *Database) override;
    void GetDefaultSchemaNames(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               QStringList &Names) override;
    // The columns of one object from ALL_TAB_COLUMNS, its name and schema (PUBLIC when it has none)
    // bound as parameters.
    void LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                           TvqMetadataObject *Object) override;
    // The text of the fields query.
    static QString FieldsQuery();

    // No limits are read back: both texts empty, False.
    using TvqBaseSyntaxProvider::GetQueryLimits;
    bool GetQueryLimits(TastNode *Statement, QString &Offset, QString &Count) const;
    // A copy of Statement returning the rows Offset + 1 to Offset + Count of its order. A plain block
    // without ORDER BY takes RowNum <= Count in its WHERE; otherwise the ordered statement is wrapped and
    // RowNum counted outside it, numbering the rows in an inner level when an offset is skipped. Both texts
    // must be decimal integers (or empty); anything else raises before a copy is made. Null for no
    // statement; the caller owns the copy.
    using TvqBaseSyntaxProvider::TransformQueryLimits;
    std::unique_ptr<TSQLSubSelectStatement> TransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                 const QString &Offset,
                                                                 const QString &Count) const;

    // to_date('...', '...') with the value's text and format.
    QString FormatDateLiteral(const QDate &Value) const override;
    QString FormatTimeLiteral(const QTime &Value) const override;
    QString FormatDateTimeLiteral(const QDateTime &Value) const override;
    // The string of a to_date call (brackets looked through), else the base reader's answer.
    QString ParseDateLiteral(const TSQLExpressionItem *Expression) const override;
    QString ParseTimeLiteral(const TSQLExpressionItem *Expression) const override;
    QString ParseDateTimeLiteral(const TSQLExpressionItem *Expression) const override;

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override;
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override;

private:
    // Detects the version when detection is on and the connection is not the one detected last.
    void DetectVersion(TvqBaseSQLContext *Context, dac::Connection *Connection);

    TvqQBServerVersionOracle FServerVersion = svOracle11;
    // The connection the version was last read from; not owned, compared only.
    const dac::Connection *FDetectedConnection = nullptr;
    bool FDetected = false;
};

// Registers the Oracle provider class in the syntax-provider registry (once).
void RegisterOracleSyntaxProvider();
