// TvqIBSyntaxProvider: the InterBase dialect. It reads and writes InterBase SQL (IBScanner and IBParser),
// answers the dialect's name lists and capabilities, loads the catalog from the system tables, and reads
// and rewrites the ROWS clause of a statement.
#pragma once

#include "sqlcore/parser/vqSyntaxProvider.h"

class TvqIBSyntaxProvider : public TvqBaseSyntaxProvider
{
public:
    explicit TvqIBSyntaxProvider(TObject *Owner = nullptr);

    void GetAsteriskAggregateFunctions(QStringList &Names) const override;
    void GetExtraAggregateFunctions(QStringList &Names) const override;
    void GetAggregateFunctions(QStringList &Names) const override;
    void GetComparisonOperators(QStringList &Strings) const override;

    bool SupportsCrossJoin() const override { return false; }
    bool SupportsUnionBrackets() const override { return false; }
    bool SupportsDerivedTables() const override { return false; }
    bool SupportsUnionsInSubQueries() const override { return false; }
    bool SupportsUnionBracketsInSubQueries() const override { return false; }
    bool SupportsDerivedTablesInSubQueries() const override { return false; }
    bool SupportsMultipleDatabases() const override { return false; }
    bool SupportsSchemas() const override { return false; }
    bool ProcedureNeedsParentheses() const override { return false; }
    bool InnerKeywordRequired() const override { return false; }
    QString GetPropertiesFormClass(TObject *ModelObject) const override;
    QString GetDescription() const override { return QStringLiteral("Interbase"); }
    bool SupportsResultOffset() const override { return true; }
    bool SupportsResultCount() const override { return true; }
    bool IsSizelessType(const QString &TypeName) const override;

    using TvqBaseSyntaxProvider::GetQueryLimits;
    using TvqBaseSyntaxProvider::TransformQueryLimits;
    // The row window of the statement's ROWS clause, as SQL texts.
    bool GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count) const;
    // A copy whose ROWS clause selects Count rows after Offset; both must be decimal integers (or empty),
    // and an Offset needs a Count, else it raises and changes nothing.
    std::unique_ptr<TSQLSubSelectStatement> TransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                 const QString &Offset, const QString &Count);

    // 2 on an InterBase server, 1 on a Firebird server (which reads the same catalog but is not InterBase),
    // 0 when the probe fails; without a way to run SQL the metadata provider answers.
    int IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                 dac::Connection *Connection) override;
    void LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                             TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                             const TSQLQualifiedName *Database) override;
    void LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                               const TSQLQualifiedName *Database) override;
    // The columns of one table or view from the system tables, the name bound as a parameter; nothing when
    // a system table is missing.
    void LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                           TvqMetadataObject *Object) override;

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override;
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override;
};

// Registers the InterBase provider class in the syntax-provider registry (once).
void RegisterInterBaseSyntaxProvider();
