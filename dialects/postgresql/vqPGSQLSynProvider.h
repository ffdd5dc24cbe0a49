// TvqPGSQLSyntaxProvider: the PostgreSQL dialect. It reads and writes PostgreSQL (PGSQLScanner and
// PGSQLParser), names lower-case sensitive in double quotes, loads the catalog through the PostgreSQL
// catalog routines with the metadata provider as fall-back, reads one object's columns with bound
// names, and reads and rewrites a statement's LIMIT and OFFSET.
#pragma once

#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QStringList>

class TSQLSubSelectStatement;

class TvqPGSQLSyntaxProvider : public TvqBaseSyntaxProvider
{
public:
    explicit TvqPGSQLSyntaxProvider(TObject *Owner = nullptr);

    // The base settings; from another PostgreSQL provider also its comparison operators.
    void Assign(const TPersistent *Source) override;

    // The operators a prefix-operator operand cannot begin with; a parser takes a copy when made.
    const QStringList &ComparisonOperators() const { return FComparisonOperators; }
    void SetComparisonOperators(const QStringList &Value) { FComparisonOperators = Value; }

    void GetAsteriskAggregateFunctions(QStringList &Names) const override;
    void GetExtraAggregateFunctions(QStringList &Names) const override;
    void GetAggregateFunctions(QStringList &Names) const override;
    void GetOtherAggregateFunctions(QStringList &Names) const override;
    void GetBuiltinFunctionNames(QStringList &Names) const override;
    void GetComparisonOperators(QStringList &Strings) const override;
    void GetUnionOperators(QStringList &Strings) const override;

    bool AllowsConditionsAsValues() const override { return true; }
    bool SupportsCTE() const override { return true; }
    bool SupportsNullsOrdering() const override { return true; }
    bool AsKeywordRequiredInExpressionAlias() const override { return true; }
    // A table name may open with a part left out (..t, .s.t); a column reference may not: the dots before
    // it are read as prefix operators (..t.c is '.' '.' t.c).
    bool ColumnQualifierOpensWithEmptyPart() const override { return false; }
    QString GetPropertiesFormClass(TObject *ModelObject) const override;
    QString GetDescription() const override { return QStringLiteral("PostgreSQL"); }
    bool IsSizelessType(const QString &TypeName) const override;

    int IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                 dac::Connection *Connection) override;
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
    // The columns of one table or view from the catalog, the names bound as parameters.
    void LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                           TvqMetadataObject *Object) override;

    bool SupportsResultOffset() const override { return true; }
    bool SupportsResultCount() const override { return true; }
    using TvqBaseSyntaxProvider::GetQueryLimits;
    using TvqBaseSyntaxProvider::TransformQueryLimits;
    // Offset and Count as decimal texts (empty when absent); false without a statement.
    bool GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count) const;
    // A copy with LIMIT Count and OFFSET Offset (none where empty); integers only, anything else raises
    // "'<text>' is not a valid integer value" and changes nothing.
    std::unique_ptr<TSQLSubSelectStatement> TransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                 const QString &Offset, const QString &Count);

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override;
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override;
    void InitParser(TvqBaseParser &Parser) override;

private:
    QStringList FComparisonOperators;
};

// Registers the PostgreSQL provider class in the syntax-provider registry (once).
void RegisterPgSQLSyntaxProvider();
