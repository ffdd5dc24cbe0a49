// TvqDB2SyntaxProvider: the IBM DB2 dialect. It reads and writes DB2 SQL (DB2Scanner, DB2Parser), names
// qualified with "." under SQL naming and "/" under system naming, loads the catalog from SYSIBM (or
// QSYS2 where SYSIBM.SYSTABLES is missing) with the metadata provider as fall-back, reads one object's
// columns with bound names, and reads and rewrites the row window (FETCH FIRST, ROW_NUMBER()).
#pragma once

#include "sqlcore/parser/vqSyntaxProvider.h"

class TSQLSubSelectStatement;

enum TvqDb2NamingConventions { db2ncSql = 0, db2ncSystem = 1 };

class TvqDB2SyntaxProvider : public TvqBaseSyntaxProvider
{
public:
    explicit TvqDB2SyntaxProvider(TObject *Owner = nullptr);

    void Assign(const TPersistent *Source) override;

    TvqDb2NamingConventions NamingConvention() const { return FNamingConvention; }
    // Fires the change notification when the value changes.
    void SetNamingConvention(TvqDb2NamingConventions Value);

    // Count, Count_Big.
    void GetAsteriskAggregateFunctions(QStringList &Names) const override;
    // Grouping.
    void GetExtraAggregateFunctions(QStringList &Names) const override;
    // The 13 aggregates, Avg to Variance_Samp.
    void GetAggregateFunctions(QStringList &Names) const override;
    // Union, Union All, Except, Except All, Intersect, Intersect All.
    void GetUnionOperators(QStringList &Strings) const override;
    bool SupportsCTE() const override { return true; }
    bool SupportsNullsOrdering() const override { return true; }
    bool FromClauseRequired() const override { return true; }
    QString GetNameSeparator() const override;
    bool IsSystemNaming() const override { return FNamingConvention == db2ncSystem; }
    QString GetDummySubQuery() const override
    {
        return QStringLiteral("(SELECT NULL FROM SYSIBM.SYSDUMMY1)");
    }
    QString GetPropertiesFormClass(TObject *ModelObject) const override;
    QString GetDescription() const override { return QStringLiteral("IBM DB2"); }
    // False for char, character, varchar, graphic and vargraphic (any case).
    bool IsSizelessType(const QString &TypeName) const override;
    bool SupportsResultOffset() const override { return true; }
    bool SupportsResultCount() const override { return true; }
    QString WrapTableFunctionCall(const QString &Text) const override;
    void WriteTableFunctionBegin(TSQLBuilder *Builder) const override;
    void WriteTableFunctionEnd(TSQLBuilder *Builder) const override;

    // 2 when "select USER as USER_NAME from SYSIBM.SYSDUMMY1" runs, 0 when it fails; the base answer (3)
    // when the metadata provider cannot run SQL.
    int IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                 dac::Connection *Connection) override;
    void GetSchemasList(TvqBaseSQLContext *Context, dac::Connection *Connection, QStringList &Names,
                        const QStringList &Database) override;
    // SYSIBM's catalog, or QSYS2's where only QSYS2.SYSTABLES exists (names joined with the separator).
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
    // The columns of one object from sysibm.syscolumns, schema and name bound as parameters; nothing
    // when that catalog cannot be opened. Errors propagate.
    void LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                           TvqMetadataObject *Object) override;
    // The fields query, with :schema and :name for the object's schema and name.
    static QString FieldsQuery();

    // The FETCH FIRST count of a statement that is one SELECT block, as SQL text; the offset is always
    // empty. False when there is no such count.
    using TvqBaseSyntaxProvider::GetQueryLimits;
    bool GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count) const;
    // A copy limited to the rows after Offset, Count of them (see DB2TransformQueryLimits); integers only.
    using TvqBaseSyntaxProvider::TransformQueryLimits;
    std::unique_ptr<TSQLSubSelectStatement> TransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                 const QString &Offset,
                                                                 const QString &Count) const;

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override;
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override;

private:
    TvqDb2NamingConventions FNamingConvention = db2ncSql;
};

// Registers the DB2 provider class in the syntax-provider registry (once).
void RegisterDB2SyntaxProvider();
