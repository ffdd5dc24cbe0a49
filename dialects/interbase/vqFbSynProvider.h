// TvqFirebirdSyntaxProvider: the Firebird dialect. It reads and writes Firebird SQL (FBScanner and
// FBParser), passes the chosen server version to every parser it makes, and answers the dialect's name
// lists and capabilities, and loads the catalog from the system tables.
#pragma once

#include "sqlcore/parser/vqSyntaxProvider.h"

enum TvqFirebirdVersion : std::uint8_t { svFirebird1, svFirebird1_5, svFirebird2, svFirebird2_5 };

class TvqFirebirdSyntaxProvider : public TvqBaseSyntaxProvider
{
public:
    explicit TvqFirebirdSyntaxProvider(TObject *Owner = nullptr);

    // The base settings; from another Firebird provider also its server version.
    void Assign(const TPersistent *Source) override;

    TvqFirebirdVersion ServerVersion() const { return FServerVersion; }
    // A different value fires the change event, so contexts make new parsers with the new version.
    void SetServerVersion(TvqFirebirdVersion Value);
    // The version code the grammar compares: 10, 15, 20 or 25.
    int ServerVersionCode() const;

    void GetAsteriskAggregateFunctions(QStringList &Names) const override;
    void GetExtraAggregateFunctions(QStringList &Names) const override;
    void GetAggregateFunctions(QStringList &Names) const override;
    void GetBuiltinFunctionNames(QStringList &Names) const override;
    void GetComparisonOperators(QStringList &Strings) const override;

    bool SupportsCrossJoin() const override { return false; }
    bool SupportsUnionBrackets() const override { return false; }
    bool SupportsDerivedTables() const override { return FServerVersion >= svFirebird2; }
    bool SupportsCTE() const override { return true; }
    bool SupportsNullsOrdering() const override { return FServerVersion != svFirebird1; }
    bool SupportsUnionBracketsInSubQueries() const override { return false; }
    bool SupportsDerivedTablesInSubQueries() const override { return FServerVersion >= svFirebird2; }
    bool SupportsMultipleDatabases() const override { return false; }
    bool SupportsSchemas() const override { return false; }
    bool ProcedureNeedsParentheses() const override { return false; }
    bool InnerKeywordRequired() const override { return false; }
    QString GetPropertiesFormClass(TObject *ModelObject) const override;
    QString GetDescription() const override { return QStringLiteral("Firebird"); }
    bool SupportsResultOffset() const override { return true; }
    bool SupportsResultCount() const override { return true; }
    using TvqBaseSyntaxProvider::GetQueryLimits;
    using TvqBaseSyntaxProvider::TransformQueryLimits;
    // The FIRST and SKIP values of the statement's one SELECT block, as SQL texts.
    bool GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count) const;
    // A copy carrying FIRST Count SKIP Offset; Offset and Count must be decimal integers (or empty) and an
    // Offset needs a Count, else it raises and changes nothing.
    std::unique_ptr<TSQLSubSelectStatement> TransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                 const QString &Offset, const QString &Count);
    bool IsSizelessType(const QString &TypeName) const override;

    // 2 on a Firebird server, 1 on another server that has the InterBase catalog, 0 when the probe fails;
    // without a way to run SQL the metadata provider answers.
    int IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                 dac::Connection *Connection) override;
    void LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                             TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                             const TSQLQualifiedName *Database) override;
    void LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                               const TSQLQualifiedName *Database) override;
    // The columns of one table, view or procedure from the system tables, the name bound as a parameter.
    void LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                           TvqMetadataObject *Object) override;

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override;
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override;

private:
    TvqFirebirdVersion FServerVersion = svFirebird2;
};

// Registers the Firebird provider class in the syntax-provider registry (once).
void RegisterFirebirdSyntaxProvider();
