// TvqMYSQLSyntaxProvider: the MySQL dialect. It reads and writes MySQL (MYSQLScanner, or
// MYSQLANSIScanner with AnsiQuotes, and MYSQLParser), quotes names with back quotes, gates some
// capabilities on the server version, loads the catalog through the MySQL catalog routines with the
// metadata provider as fall-back, reads and rewrites the LIMIT of a query, and writes date and time
// literals with str_to_date.
#pragma once

#include "sqlcore/parser/vqSyntaxProvider.h"

#include <cstdint>

class TSQLSubQueryExpressions;

class TvqMYSQLSyntaxProvider : public TvqBaseSyntaxProvider
{
public:
    explicit TvqMYSQLSyntaxProvider(TObject *Owner = nullptr);

    // The base settings; from another MySQL provider also its ServerVersion and AnsiQuotes.
    void Assign(const TPersistent *Source) override;

    // A double quote delimits a name instead of a string; read by the next scanner made.
    bool AnsiQuotes() const { return FAnsiQuotes; }
    void SetAnsiQuotes(bool Value) { FAnsiQuotes = Value; }
    // Relation loading the MySQL routine cannot do falls back to the metadata provider.
    bool TryToSelectLinksViaDriver() const { return FTryToSelectLinksViaDriver; }
    void SetTryToSelectLinksViaDriver(bool Value) { FTryToSelectLinksViaDriver = Value; }

    // The version as text ("5.02" for 50200); setting it reads the text as MySQLVersionToInt does and
    // raises "<text> is invalid version value" for a text without digits.
    QString ServerVersion() const;
    void SetServerVersion(const QString &Value);
    std::int32_t ServerVersionNumber() const { return FServerVersion; }
    // Fires the change event when the number differs.
    void SetServerVersionNumber(std::int32_t Value);
    bool AutoCalcServerVersion() const { return GetDetectServerVersion(); }
    void SetAutoCalcServerVersion(bool Value) { SetDetectServerVersion(Value); }
    // The text form of a version number: major, then minor and release in two digits where needed.
    static QString FormatServerVersion(std::int32_t Number);

    QString GetQuoteBegin() const override { return QStringLiteral("`"); }
    QString GetQuoteEnd() const override { return QStringLiteral("`"); }
    void GetAsteriskAggregateFunctions(QStringList &Names) const override;
    void GetExtraAggregateFunctions(QStringList &Names) const override;
    void GetAggregateFunctions(QStringList &Names) const override;
    void GetBuiltinFunctionNames(QStringList &Names) const override;
    void GetComparisonOperators(QStringList &Strings) const override;

    bool AllowsConditionsAsValues() const override { return true; }
    bool ReservedFlagB() const override { return FServerVersion >= 50010; }
    bool SupportsUnions() const override { return FServerVersion >= 40000; }
    bool SupportsUnionBrackets() const override { return false; }
    bool SupportsDerivedTables() const override { return FServerVersion > 40100; }
    bool SupportsUnionsInSubQueries() const override { return FServerVersion >= 40000; }
    bool SupportsUnionBracketsInSubQueries() const override { return false; }
    bool SupportsDerivedTablesInSubQueries() const override { return FServerVersion >= 40100; }
    bool SupportsSchemas() const override { return false; }
    bool InnerKeywordRequired() const override { return false; }
    // WITH ROLLUP too.
    bool GroupByOrderMatters(const TSQLGroupByList &List) const override;
    QString GetPropertiesFormClass(TObject *ModelObject) const override;
    QString GetDescription() const override { return QStringLiteral("MySQL"); }
    // False for char, varchar, binary and varbinary (any case); True for every other name.
    bool IsSizelessType(const QString &TypeName) const override;

    int IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                 dac::Connection *Connection) override;
    bool CanDetectServerVersion() const override { return true; }
    void UpdateServerVersion(TvqBaseMetadataProvider *MetadataProvider, dac::Connection *Connection) override;

    // Each detects the server version first while detection is on, then asks the MySQL catalog routine,
    // and the metadata provider when the routine could not answer (relations only with
    // TryToSelectLinksViaDriver).
    void GetDatabasesList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                          QStringList &Names) override;
    void LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                             TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                             const TSQLQualifiedName *Database) override;
    void LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                               const TSQLQualifiedName *Database) override;
    std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TvqBaseSQLContext *Context,
                                                              dac::Connection *Connection) override;
    // The fields of one object: SHOW COLUMNS before version 5.0 (names in back quotes), else
    // INFORMATION_SCHEMA.COLUMNS with the names as bound values.
    void LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                           TvqMetadataObject *Object) override;
    // The fields query and its parameters for a version number, as LoadFieldsByQuery sends them.
    static QString FieldsQuery(std::int32_t Version, const QString &QuotedDatabase,
                               const QString &QuotedName);

    bool SupportsResultOffset() const override { return true; }
    bool SupportsResultCount() const override { return true; }
    using TvqBaseSyntaxProvider::GetQueryLimits;
    using TvqBaseSyntaxProvider::TransformQueryLimits;
    // The LIMIT of a query of one SELECT block: Count and Offset as decimal texts (Offset empty without
    // one); false for another shape or no LIMIT.
    bool GetQueryLimits(const TSQLSubQueryExpressions *Query, QString &Offset, QString &Count) const;
    // A copy of a query of one SELECT block with its LIMIT replaced: Count and Offset (decimal integers,
    // not negative) give LIMIT count [OFFSET offset]; an offset alone gets the largest count, so that it
    // is kept; neither removes the LIMIT. Null for another shape. Anything but such an integer raises
    // "'<text>' is not a valid integer value" and changes nothing.
    std::unique_ptr<TSQLSubQueryExpressions>
    TransformQueryLimits(const TSQLSubQueryExpressions *Query, const QString &Offset, const QString &Count);

    QString FormatDateLiteral(const QDate &Value) const override;
    QString FormatTimeLiteral(const QTime &Value) const override;
    QString FormatDateTimeLiteral(const QDateTime &Value) const override;
    QString ParseDateLiteral(const TSQLExpressionItem *Expression) const override;
    QString ParseTimeLiteral(const TSQLExpressionItem *Expression) const override;
    QString ParseDateTimeLiteral(const TSQLExpressionItem *Expression) const override;
    // The text of str_to_date('text', ...) (brackets around the call or the text allowed), else "".
    static QString ReadStrToDateLiteral(const TSQLExpressionItem *Expression);

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override;
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override;

private:
    void DetectVersion(TvqBaseSQLContext *Context, dac::Connection *Connection);

    bool FAnsiQuotes = false;
    bool FTryToSelectLinksViaDriver = false;
    std::int32_t FServerVersion = 50200;
};

// Registers the MySQL provider class in the syntax-provider registry (once).
void RegisterMySQLSyntaxProvider();
