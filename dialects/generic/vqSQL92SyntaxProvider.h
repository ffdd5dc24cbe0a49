// TvqSQL92SyntaxProvider: the ANSI SQL-92 dialect. It reads and writes standard SQL-92 (SQL92Scanner,
// SQL92Parser), and with UseInformationSchema set loads objects, relations, the default database and
// the fields of an object through the standard INFORMATION_SCHEMA views, falling back to the metadata
// provider where those are missing. It cannot tell a server by probing, so the automatic choice of a
// provider never picks it; it serves where a builder or context is given it directly.
#pragma once

#include "sqlcore/parser/vqSyntaxProvider.h"

class TvqMetadataContainer;
class TvqMetadataFilter;
class TSQLQualifiedName;

class TvqSQL92SyntaxProvider : public TvqBaseSyntaxProvider
{
public:
    explicit TvqSQL92SyntaxProvider(TObject *Owner = nullptr);

    // The base settings, and from another SQL-92 provider (or one derived from it) UseInformationSchema.
    void Assign(const TPersistent *Source) override;

    // Switches the INFORMATION_SCHEMA loaders on; a plain setting, it fires no change event.
    bool UseInformationSchema() const { return FUseInformationSchema; }
    void SetUseInformationSchema(bool Value) { FUseInformationSchema = Value; }

    // Position, Char_Length, Character_Length, Octet_Length, Bit_Length, Extract, SubString, Upper,
    // Lower, Convert, Translate, Trim, Current_Time, Current_Timestamp, NullIf, Coalesce.
    void GetBuiltinFunctionNames(QStringList &Names) const override;
    // Union and Union All, then Except and Intersect.
    void GetUnionOperators(QStringList &Strings) const override;
    bool SupportsMultipleDatabases() const override { return true; }
    bool SupportsSchemas() const override { return true; }
    QString GetPropertiesFormClass(TObject *ModelObject) const override;
    QString GetDescription() const override { return QStringLiteral("ANSI SQL92"); }
    // False for the character and binary types that take a length; True for every other name.
    bool IsSizelessType(const QString &TypeName) const override;

    // With UseInformationSchema: the INFORMATION_SCHEMA loaders first, the base operation when they
    // cannot answer (no such views, no SQL on this metadata provider). Without it: the base operation.
    void LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                             TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                             const TSQLQualifiedName *Database) override;
    void LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                               TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                               const TSQLQualifiedName *Database) override;
    std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TvqBaseSQLContext *Context,
                                                              dac::Connection *Connection) override;
    // With UseInformationSchema, the fields of one table, view, procedure or synonym from
    // INFORMATION_SCHEMA.COLUMNS with the primary-key columns of its constraints; the names go to the
    // server as bound values. Nothing happens without the setting or when a view is missing; a failing
    // query raises (the callers fall back to the metadata provider).
    void LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                           TvqMetadataObject *Object) override;

    // The fields query LoadFieldsByQuery sends: the schema, table and (with a database prefix) catalog
    // are the bound values :SCHEMA, :TABLE and :CATALOG. DatabasePrefix is the database written as
    // quoted SQL followed by ".", or empty for the current one.
    static QString FieldsQuery(const QString &DatabasePrefix);
    // The same over the views ViewPrefix names, with the :CATALOG condition when ByCatalog is set.
    static QString FieldsQuery(const QString &ViewPrefix, bool ByCatalog);

protected:
    // Whether the fields of an object in another database are read from the current database's
    // INFORMATION_SCHEMA views (filtered by catalog) when that database has no such views of its own.
    virtual bool ReadsFieldsThroughCurrentViews() const { return false; }
    std::unique_ptr<TvqBaseScanner> NewScanner() const override;
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *Scanner,
                                             TvqBaseSQLContext *Context) const override;

private:
    bool FUseInformationSchema = false;
};

// Registers the SQL-92 provider class in the syntax-provider registry (once).
void RegisterSQL92SyntaxProvider();
