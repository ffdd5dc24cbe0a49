// TvqSQLiteSyntaxProvider: the SQLite dialect. It reads and writes SQLite SQL (SQLiteScanner,
// SQLiteParser), recognises an SQLite database by probing sqlite_master, loads the attached databases,
// their objects and fields through SQLite's catalog and pragmas, and reads and rewrites the LIMIT part
// that its statement extender carries.
#pragma once

#include "sqlcore/parser/vqSyntaxProvider.h"

class TvqMetadataContainer;
class TvqMetadataFilter;
class TSQLQualifiedName;

class TvqSQLiteSyntaxProvider : public TvqBaseSyntaxProvider
{
public:
    explicit TvqSQLiteSyntaxProvider(TObject *Owner = nullptr);

    // Count.
    void GetAsteriskAggregateFunctions(QStringList &Names) const override;
    // None.
    void GetExtraAggregateFunctions(QStringList &Names) const override;
    // Avg, Count, Group_Concat, Max, Min, Sum, Total.
    void GetAggregateFunctions(QStringList &Names) const override;
    // The 37 built-in scalar functions, Date to ZeroBlob.
    void GetBuiltinFunctionNames(QStringList &Names) const override;
    // =, ==, <>, !=, >, >=, <, <=.
    void GetComparisonOperators(QStringList &Strings) const override;
    bool SupportsRightOuterJoin() const override { return false; }
    bool SupportsFullOuterJoin() const override { return false; }
    bool AllowsConditionsAsValues() const override { return true; }
    bool SupportsUnionBrackets() const override { return false; }
    bool SupportsCTE() const override { return true; }
    bool SupportsRecursiveCTE() const override { return true; }
    bool SupportsUnionBracketsInSubQueries() const override { return false; }
    bool SpareCapabilityFlag() const { return true; }
    bool SupportsMultipleDatabases() const override { return true; }
    bool SupportsSchemas() const override { return false; }
    QString GetPropertiesFormClass(TObject *ModelObject) const override;
    QString GetDescription() const override { return QStringLiteral("SQLite"); }
    // SQLite keeps no length with a type: every type name is written without one.
    bool IsSizelessType(const QString &TypeName) const override;
    bool SupportsResultOffset() const override { return true; }
    bool SupportsResultCount() const override { return true; }

    // 2 when "select NAME from sqlite_master" runs, 0 when it fails; the base answer (3) when the
    // metadata provider cannot run SQL.
    int IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                 dac::Connection *Connection) override;
    // The names "pragma database_list" gives (main, temp and the attached ones); else the base answer.
    void GetDatabasesList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                          QStringList &Names) override;
    void LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                             TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                             const TSQLQualifiedName *Database) override;
    // Every table's foreign keys in one statement over the foreign_key_list pragma, so that a table
    // knows the tables that reference it before any of them has its fields loaded (SQLite has no
    // catalog view of incoming keys); else the base answer.
    void LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                               const TSQLQualifiedName *Database) override;
    // "main".
    std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TvqBaseSQLContext *Context,
                                                              dac::Connection *Connection) override;
    // The fields of one object from "pragma [db.]table_info(name);": every column whose pk value is not
    // 0 is a key column (composite keys number their columns 1, 2, ...). Errors propagate.
    void LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                           TvqMetadataObject *Object) override;

    // The base fields, then the table's foreign keys from "pragma [db.]foreign_key_list(name);", added to
    // the table's container for the table's database. A failing foreign-key query leaves no relations.
    void LoadTableFields(TvqBaseSQLContext *Context, dac::Connection *Connection,
                         TvqMetadataTable *Table) override;

    // The table-info query for Name in Database (empty: no prefix); both are written in double quotes.
    static QString TableInfoQuery(const QString &Database, const QString &Name);
    // The foreign-key query for Name in Database, quoted the same way.
    static QString ForeignKeyListQuery(const QString &Database, const QString &Name);

    // Offset and Count of the statement's LIMIT part as decimal text (empty where absent); false for
    // no statement.
    using TvqBaseSyntaxProvider::GetQueryLimits;
    bool GetQueryLimits(TastNode *Statement, QString &Offset, QString &Count) const;
    // A copy of Statement with LIMIT Count [OFFSET Offset], or no LIMIT part when both are empty. An
    // offset without a count is written LIMIT -1 OFFSET n rather than dropped. Count and Offset must be
    // integers (Count -1 or more, Offset 0 or more); anything else raises EConvertError and nothing is
    // changed. Null for no statement; the caller owns the copy.
    using TvqBaseSyntaxProvider::TransformQueryLimits;
    std::unique_ptr<TastNode> TransformQueryLimits(TastNode *Statement, const QString &Offset,
                                                   const QString &Count) const;

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override;
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override;
};

// Registers the SQLite provider class in the syntax-provider registry (once).
void RegisterSQLiteSyntaxProvider();
