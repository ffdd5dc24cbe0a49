// TvqMSSQLSyntaxProvider: the MS SQL Server (Transact-SQL) dialect. It reads and writes Transact-SQL
// (MSSQLScanner, MSSQLParser at the version code of its ServerVersion), quotes names in square brackets,
// gates set operators, OFFSET and "*=" joins on the server version, loads the catalog through the MS SQL
// catalog routines with the metadata provider as fall-back, and writes date and time literals with
// CONVERT. Its extenders carry TOP, INTO, COLLATE, GROUP BY ALL/CUBE/ROLLUP, COMPUTE, FOR, OPTION and
// table hints.
#pragma once

#include "sqlcore/parser/vqSyntaxProvider.h"

class TSQLSubQueryExpressions;
class TSQLSubSelectStatement;

enum TvqQBServerVersionMSSQL {
    svMSSQLAuto,
    svMSSQL7,
    svMSSQL2000,
    svMSSQL2005,
    svMSSQL2008,
    svMSSQL2012,
    svMSSQL2014,
};

class TvqMSSQLSyntaxProvider : public TvqBaseSyntaxProvider
{
public:
    explicit TvqMSSQLSyntaxProvider(TObject *Owner = nullptr);

    // The base settings; from another MS SQL provider also its ServerVersion (not DefaultSchema).
    void Assign(const TPersistent *Source) override;

    TvqQBServerVersionMSSQL ServerVersion() const { return FServerVersion; }
    // A new value turns detection on exactly for svMSSQLAuto and fires the change event.
    void SetServerVersion(TvqQBServerVersionMSSQL Value);
    // On: ServerVersion becomes svMSSQLAuto; off while automatic: svMSSQL2008.
    void SetDetectServerVersion(bool Value) override;
    // The version code the grammar reads: 7 to 12, svMSSQLAuto reading as 12.
    int VersionCode() const;
    // The ServerVersion of a major version number read from a server.
    static TvqQBServerVersionMSSQL VersionOfMajor(int Major);

    QString DefaultSchema() const { return FDefaultSchema; }
    void SetDefaultSchema(const QString &Value) { FDefaultSchema = Value; }

    // No COLLATE extender on the nodes whose operand chains are written in a loop.
    const TastClass *FindExtenderClass(const TastClass &NodeClass, bool Inherited) const override;

    QString GetQuoteBegin() const override { return QStringLiteral("["); }
    QString GetQuoteEnd() const override { return QStringLiteral("]"); }
    void GetAsteriskAggregateFunctions(QStringList &Names) const override;
    void GetExtraAggregateFunctions(QStringList &Names) const override;
    void GetAggregateFunctions(QStringList &Names) const override;
    void GetBuiltinFunctionNames(QStringList &Names) const override;
    void GetComparisonOperators(QStringList &Strings) const override;
    void GetUnionOperators(QStringList &Strings) const override;

    bool SupportsAsteriskOuterJoin() const override
    {
        return FServerVersion == svMSSQL7 || FServerVersion == svMSSQL2000;
    }
    bool SupportsCTE() const override { return true; }
    bool InnerKeywordRequired() const override { return false; }
    // WITH ROLLUP too (not WITH CUBE, whose groups are all the subsets of the items, in any order).
    bool GroupByOrderMatters(const TSQLGroupByList &List) const override;
    bool ReservedFlagC() const override { return true; }
    QString GetPropertiesFormClass(TObject *ModelObject) const override;
    QString GetDescription() const override { return QStringLiteral("MS SQL Server"); }
    // False for char, varchar, nchar, nvarchar, binary and varbinary (any case); True otherwise.
    bool IsSizelessType(const QString &TypeName) const override;
    bool SupportsResultOffset() const override { return FServerVersion >= svMSSQL2005; }
    bool SupportsResultCount() const override { return true; }
    using TvqBaseSyntaxProvider::GetQueryLimits;
    using TvqBaseSyntaxProvider::TransformQueryLimits;
    // The statement's OFFSET/FETCH, else its one block's, else the block's TOP count, as SQL texts.
    bool GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count) const;
    // A copy limited to the window: TOP without Offset; OFFSET/FETCH, or a ROW_NUMBER() filter at 2005
    // and 2008. Offset and Count must be decimal integers (or empty); anything else, or an Offset that
    // 7 and 2000 cannot skip, raises and changes nothing.
    std::unique_ptr<TSQLSubSelectStatement> TransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                 const QString &Offset, const QString &Count);

    int IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                 dac::Connection *Connection) override;
    bool CanDetectServerVersion() const override { return true; }
    void UpdateServerVersion(TvqBaseMetadataProvider *MetadataProvider, dac::Connection *Connection) override;

    // Each detects the server version first while detection is on, then asks the MS SQL catalog
    // routine, and the metadata provider when the routine could not answer.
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
    // "dbo" is always among them, last when the catalog did not name it.
    void GetDefaultSchemaNames(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               QStringList &Names) override;

    // The server's user-defined aggregates (schema.name, after the database when one is known) join the
    // container's aggregate list; a failure ends the load silently, keeping the names added before it.
    void LoadCustomAggregateFunctions(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                      TvqMetadataContainer *Container,
                                      const TSQLQualifiedName *Database) override;
    // The user-aggregates query; Prefix ("[db]." or empty) names the database.
    static QString CustomAggregatesQuery(const QString &Prefix);

    // The fields of one table or view: the catalog-view query from SQL Server 2005 on, else the
    // system-table one; the schema and object names are bound values, the database a bracketed prefix.
    // Nothing is loaded while the catalog the query reads is missing.
    void LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                           TvqMetadataObject *Object) override;
    // The fields query: CatalogViews picks the form; Prefix ("[db]." or empty) names the database.
    static QString FieldsQuery(bool CatalogViews, const QString &Prefix);

    QString FormatDateLiteral(const QDate &Value) const override;
    QString FormatTimeLiteral(const QTime &Value) const override;
    QString FormatDateTimeLiteral(const QDateTime &Value) const override;
    QString ParseDateLiteral(const TSQLExpressionItem *Expression) const override;
    QString ParseTimeLiteral(const TSQLExpressionItem *Expression) const override;
    QString ParseDateTimeLiteral(const TSQLExpressionItem *Expression) const override;
    // The string of CONVERT(TypeName, 'text' ...) (brackets around the call or the text allowed), else "".
    static QString ReadConvertLiteral(const TSQLExpressionItem *Expression, const QString &TypeName);

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override;
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override;
    void InitParser(TvqBaseParser &Parser) override;

private:
    void DetectVersion(TvqBaseSQLContext *Context, dac::Connection *Connection);

    TvqQBServerVersionMSSQL FServerVersion = svMSSQLAuto;
    QString FDefaultSchema = QStringLiteral("dbo");
};

// Registers the MS SQL provider class in the syntax-provider registry (once).
void RegisterMSSQLSyntaxProvider();
