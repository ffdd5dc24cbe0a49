/*
 * Implements the SQL-92 dialect and its optional way of reading metadata from the
 * INFORMATION_SCHEMA views. One flag, FUseInformationSchema, steers all catalog work: when it is
 * set, objects, relations and the default database are asked of the views first, and the base
 * provider answers if they give nothing. Fields take another path: LoadFieldsByQuery checks that
 * the views exist, builds one query with FieldsQuery, and stores the fetched rows in the object.
 * Names cross between two orders on the way, since qualified names store the rightmost part first
 * and the loaders take the leftmost first.
 */
#include "dialects/generic/vqSQL92SyntaxProvider.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/generic/SQL92Parser.h"
#include "dialects/generic/SQL92Scanner.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqContainerLoadTarget.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataFetcherFields.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

namespace {

// The parts of a qualified name, leftmost first (the name stores them rightmost first).
QStringList NameParts(const TSQLQualifiedName *Name)
{
    // A null name gives an empty list, which the callers treat as no database given.
    QStringList parts;
    if (Name)
        for (int i = Name->GetCount() - 1; i >= 0; --i)
            parts.append(Name->GetItem(i)->Text());
    return parts;
}

// The catalog has no server kind of its own here: ANSI quotes, no case rule.
const TvqServerDescriptor &AnsiServer()
{
    return ServerDescriptorFor(ustUnknown);
}

// A column that the primary-key constraint lists carries its name in the key column; null elsewhere.
class TFieldsFetcher : public TvqMetadataFieldsFetcherFromQuery
{
public:
    using TvqMetadataFieldsFetcherFromQuery::TvqMetadataFieldsFetcherFromQuery;
    // The fields query left-joins the key columns, so the value is null for a column outside the
    // primary key and the test needs no comparison of names.
    bool GetPrimaryKey() override { return !GetPrimaryKeyValue().isNull(); }
};

// Runs an INFORMATION_SCHEMA loader into Container; false when it could not answer.
bool LoadFromInformationSchema(bool (*Loader)(const TvqLoadMetadataArgs &), TvqBaseSQLContext *Context,
                               dac::Connection *Connection, TvqMetadataContainer *Container,
                               TvqMetadataFilter *Filter, const TSQLQualifiedName *Database,
                               bool CaseSensitive)
{
    // The arguments only point at env and target, so both must stay alive until the loader
    // returns; that is why all three are locals of this one call.
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, AnsiServer());
    TvqContainerLoadTarget target(Container, Context, CaseSensitive);
    TvqLoadMetadataArgs args;
    args.Env = &env;
    args.Container = &target;
    args.Filter = Filter;
    args.DatabaseName = NameParts(Database);
    return Loader(args);
}

} // namespace

TvqSQL92SyntaxProvider::TvqSQL92SyntaxProvider(TObject *Owner) : TvqBaseSyntaxProvider(Owner)
{
    // Derived dialects start with this rule too; it reaches the load target through
    // IsIdentCaseSensitive.
    SetIdentCaseSens(icsNonSensitive);
}

void TvqSQL92SyntaxProvider::Assign(const TPersistent *Source)
{
    TvqBaseSyntaxProvider::Assign(Source);
    // The cast also succeeds for a source of a derived dialect. A source of another kind leaves
    // the flag as it was.
    if (const auto *src = dynamic_cast<const TvqSQL92SyntaxProvider *>(Source))
        FUseInformationSchema = src->FUseInformationSchema;
}

std::unique_ptr<TvqBaseScanner> TvqSQL92SyntaxProvider::NewScanner() const
{
    return std::make_unique<SQL92Scanner>();
}

std::unique_ptr<TvqBaseParser> TvqSQL92SyntaxProvider::NewParser(TvqBaseScanner *Scanner,
                                                                 TvqBaseSQLContext *Context) const
{
    return std::make_unique<SQL92Parser>(Scanner, Context);
}

void TvqSQL92SyntaxProvider::GetBuiltinFunctionNames(QStringList &Names) const
{
    Names.clear();
    for (const char *name : {"Position", "Char_Length", "Character_Length", "Octet_Length", "Bit_Length",
                             "Extract", "SubString", "Upper", "Lower", "Convert", "Translate", "Trim",
                             "Current_Time", "Current_Timestamp", "NullIf", "Coalesce"})
        Names.append(QLatin1String(name));
}

void TvqSQL92SyntaxProvider::GetUnionOperators(QStringList &Strings) const
{
    TvqBaseSyntaxProvider::GetUnionOperators(Strings);
    Strings << QStringLiteral("Except") << QStringLiteral("Intersect");
}

QString TvqSQL92SyntaxProvider::GetPropertiesFormClass(TObject *ModelObject) const
{
    const QString form = GenericPropertiesFormClass(ModelObject);
    // An empty form name means the shared helper has no dialog for this object, so the base is
    // asked.
    return form.isEmpty() ? TvqBaseSyntaxProvider::GetPropertiesFormClass(ModelObject) : form;
}

bool TvqSQL92SyntaxProvider::IsSizelessType(const QString &TypeName) const
{
    return IsGenericSizelessType(TypeName);
}

void TvqSQL92SyntaxProvider::LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                 TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                 const TSQLQualifiedName *Database)
{
    // The order of the test matters: with the flag off, the views are not touched at all. When the
    // loader returns false, control falls through to the base, which loads into the same
    // container.
    if (FUseInformationSchema &&
        LoadFromInformationSchema(InformationSchemaLoadMetadataObjects, Context, Connection, Container,
                                  Filter, Database, IsIdentCaseSensitive()))
        return;
    TvqBaseSyntaxProvider::LoadMetadataObjects(Context, Connection, Container, Filter, Database);
}

void TvqSQL92SyntaxProvider::LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                   TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                   const TSQLQualifiedName *Database)
{
    if (FUseInformationSchema &&
        LoadFromInformationSchema(InformationSchemaLoadMetadataRelations, Context, Connection, Container,
                                  Filter, Database, IsIdentCaseSensitive()))
        return;
    TvqBaseSyntaxProvider::LoadMetadataRelations(Context, Connection, Container, Filter, Database);
}

std::unique_ptr<TSQLQualifiedName> TvqSQL92SyntaxProvider::GetDefaultDatabaseName(TvqBaseSQLContext *Context,
                                                                                  dac::Connection *Connection)
{
    if (FUseInformationSchema) {
        TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, AnsiServer());
        const QStringList parts = InformationSchemaGetDefaultDatabaseName(env);
        if (!parts.isEmpty()) {
            auto name = std::make_unique<TSQLQualifiedName>(Context);
            // Inserting each part at index 0 reverses the list into the stored order: for parts
            // "srv", "db" the name holds "srv", then "db", "srv", so item 0 is the rightmost part.
            // This is the inverse of NameParts.
            for (const QString &part : parts)
                name->Insert(0, TastTokenIdentifier::CreateWithName(Context, part, true));
            return name;
        }
    }
    return TvqBaseSyntaxProvider::GetDefaultDatabaseName(Context, Connection);
}

// Shorthand for the usual case, in which the views are read through the database's own prefix: a
// prefix implies the catalog filter, and no prefix means no filter.
QString TvqSQL92SyntaxProvider::FieldsQuery(const QString &DatabasePrefix)
{
    return FieldsQuery(DatabasePrefix, !DatabasePrefix.isEmpty());
}

// ViewPrefix is put before each view name as it stands, so it must be already quoted and end with
// a dot, or be empty. ByCatalog is separate because the current database's views may be read with
// a catalog filter but without a prefix. With it set, the text contains :CATALOG and the caller
// must supply that parameter.
QString TvqSQL92SyntaxProvider::FieldsQuery(const QString &ViewPrefix, bool ByCatalog)
{
    const QString &p = ViewPrefix;
    // The constraint views are joined to each other first, keeping only PRIMARY KEY constraints,
    // and the result is left-joined to the columns. A plain inner join would lose every column
    // outside the key. For a table with columns ID and NAME and a key on ID, the rows carry
    // PRIMARY_KEY = "ID" and null. The constraint is matched by name, schema and catalog together,
    // as a name alone may repeat across schemas.
    return QStringLiteral("select c.TABLE_CATALOG, c.TABLE_SCHEMA, c.TABLE_NAME, c.COLUMN_NAME, c.DATA_TYPE, "
                          "c.CHARACTER_MAXIMUM_LENGTH, c.NUMERIC_PRECISION, c.IS_NULLABLE, c.COLUMN_DEFAULT, "
                          "ccu.COLUMN_NAME as PRIMARY_KEY from ") +
           p + QStringLiteral("INFORMATION_SCHEMA.COLUMNS c left join (") + p +
           QStringLiteral("INFORMATION_SCHEMA.TABLE_CONSTRAINTS tc inner join  ") + p +
           QStringLiteral(
               "INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE ccu on \t"
               "ccu.CONSTRAINT_NAME=tc.CONSTRAINT_NAME and ccu.CONSTRAINT_SCHEMA=tc.CONSTRAINT_SCHEMA "
               "and \tccu.CONSTRAINT_CATALOG=tc.CONSTRAINT_CATALOG and tc.CONSTRAINT_TYPE='PRIMARY "
               "KEY') on c.TABLE_NAME=tc.TABLE_NAME and c.TABLE_SCHEMA=tc.TABLE_SCHEMA and "
               "c.TABLE_CATALOG=tc.TABLE_CATALOG and c.COLUMN_NAME=ccu.COLUMN_NAME ") +
           (ByCatalog ? QStringLiteral("where c.TABLE_CATALOG=:CATALOG and ") : QStringLiteral("where ")) +
           QStringLiteral("c.TABLE_SCHEMA=:SCHEMA and c.TABLE_NAME=:TABLE order by c.ORDINAL_POSITION");
}

void TvqSQL92SyntaxProvider::LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                               TvqMetadataObject *Object)
{
    // Without the flag, or without a named object, nothing is loaded and the object's fields stay
    // untouched.
    if (!FUseInformationSchema || !Object || !Object->Name())
        return;
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, AnsiServer());
    const QStringList database = NameParts(Object->Database());
    // The prefix is quoted since it becomes part of the SQL text; the same database name is later
    // bound unquoted, as a value to compare.
    const QString prefix = database.isEmpty() ? QString() : env.QuoteName(database) + QLatin1Char('.');
    // All three views must be there, since the query joins them and would fail if one were
    // missing.
    auto viewsExist = [&env](const QString &Prefix) {
        for (const char *view : {"INFORMATION_SCHEMA.COLUMNS", "INFORMATION_SCHEMA.TABLE_CONSTRAINTS",
                                 "INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE"})
            if (!env.ObjectExists(Prefix + QLatin1String(view)))
                return false;
        return true;
    };
    QString views = prefix;
    // First choice is the views of the object's own database. Only if they are missing, a prefix
    // was used and the dialect permits it are the current database's views tried; otherwise the
    // method returns without loading.
    if (!viewsExist(prefix)) {
        if (prefix.isEmpty() || !ReadsFieldsThroughCurrentViews() || !viewsExist(QString()))
            return;
        views.clear();
    }
    TFieldsFetcher fetcher(env);
    // The filter follows the database, not the prefix. For database "sales" read through the
    // current views, views is empty, yet the query still restricts TABLE_CATALOG to "sales", so
    // tables of the same name in another catalog are not mixed in.
    fetcher.SQL = FieldsQuery(views, !database.isEmpty());
    // Bound under the same condition that puts :CATALOG in the text, so placeholders and
    // parameters match. A database of several parts is joined with dots into one value.
    if (!database.isEmpty())
        fetcher.Params.emplace_back(QStringLiteral("CATALOG"), database.join(QLatin1Char('.')));
    fetcher.Params.emplace_back(QStringLiteral("SCHEMA"),
                                Object->Schema() ? Object->Schema()->Text() : QString());
    fetcher.Params.emplace_back(QStringLiteral("TABLE"), Object->Name()->Text());
    fetcher.NameColumn = QStringLiteral("COLUMN_NAME");
    fetcher.TypeNameColumn = QStringLiteral("DATA_TYPE");
    fetcher.SizeColumn = QStringLiteral("CHARACTER_MAXIMUM_LENGTH");
    fetcher.PrecisionColumn = QStringLiteral("NUMERIC_PRECISION");
    fetcher.DefaultValueColumn = QStringLiteral("COLUMN_DEFAULT");
    fetcher.NullableColumn = QStringLiteral("IS_NULLABLE");
    // IS_NULLABLE holds text, so the fetcher is told which value means that nulls are not allowed.
    fetcher.NullableFalseValue = QStringLiteral("NO");
    fetcher.PrimaryKeyColumn = QStringLiteral("PRIMARY_KEY");
    std::vector<TvqLoadedField> loaded;
    fetcher.FetchFields(loaded);
    StoreLoadedFields(loaded, *Object->Fields());
}

void RegisterSQL92SyntaxProvider()
{
    TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    // Checked by class name so that a second call does not enter the class twice.
    if (list.FindByName(QStringLiteral("TvqSQL92SyntaxProvider")))
        return;
    list.Register({QStringLiteral("TvqSQL92SyntaxProvider"),
                   [] { return std::unique_ptr<TvqBaseSyntaxProvider>(new TvqSQL92SyntaxProvider()); }});
}
