/*
 * Supplies the DB2-specific answers that parsing, SQL writing and metadata loading need, by
 * overriding TvqBaseSyntaxProvider. The naming convention is the one piece of state added here: it
 * sets the scanner's mode and the name separator, and through the separator the catalog probes in
 * LoadMetadataObjects. The methods that read the catalog build a load environment from a metadata
 * provider and the connection, call a DB2 helper, and turn to the base class when the helper
 * reports no result. LoadFieldsByQuery differs: it runs its own query and has no base fall-back.
 */
#include "dialects/db2/vqDB2SyntaxProvider.h"

#include "dialects/db2/DB2Nodes.h"
#include "dialects/db2/DB2Parser.h"
#include "dialects/db2/DB2RowLimits.h"
#include "dialects/db2/DB2Scanner.h"
#include "dialects/generic/GenericProviderSupport.h"
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqContainerLoadTarget.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataFetcherFields.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

using namespace Qt::StringLiterals;

namespace {

// The one descriptor that every load environment below is built with, so all the catalog helpers
// are told of the same server kind.
const TvqServerDescriptor &DB2Server()
{
    return ServerDescriptorFor(ustDB2);
}

} // namespace

TvqDB2SyntaxProvider::TvqDB2SyntaxProvider(TObject *Owner) : TvqBaseSyntaxProvider(Owner)
{
    // Each call pairs a shared syntax-tree class with the DB2 class that extends it: the SELECT
    // statement first, then the three kinds of FROM source (object, derived query, function).
    RegisterExtender(TSQLSelectStatement::StaticClass(), TDB2SQLSelectStatementExtender::StaticClass());
    RegisterExtender(TSQLFromObject::StaticClass(), TDB2SQLFromObjectExtender::StaticClass());
    RegisterExtender(TSQLFromQuery::StaticClass(), TDB2SQLFromQueryExtender::StaticClass());
    RegisterExtender(TSQLFromFunction::StaticClass(), TDB2SQLFromFunctionExtender::StaticClass());
    // The row limit in the template keeps a query that is run for its column list from returning
    // more than one row.
    SetDefaultQueryToLoadFieldsTemplate(QStringLiteral("select {0} from {1} a fetch first row only"));
}

void TvqDB2SyntaxProvider::Assign(const TPersistent *Source)
{
    // The base part is copied first. A source of another provider class makes the cast below yield
    // null, so this object then keeps its own naming convention.
    TvqBaseSyntaxProvider::Assign(Source);
    if (const auto *other = dynamic_cast<const TvqDB2SyntaxProvider *>(Source))
        SetNamingConvention(other->FNamingConvention);
}

void TvqDB2SyntaxProvider::SetNamingConvention(TvqDb2NamingConventions Value)
{
    // Returning early on an equal value keeps Changed() from firing for nothing, for instance when
    // Assign copies from a provider with the same convention.
    if (Value == FNamingConvention)
        return;
    FNamingConvention = Value;
    Changed();
}

std::unique_ptr<TvqBaseScanner> TvqDB2SyntaxProvider::NewScanner() const
{
    // The convention is handed over as a flag when the scanner is made, so text has to be scanned
    // with a scanner created after the last change of the convention.
    return std::make_unique<DB2Scanner>(FNamingConvention == db2ncSystem);
}

std::unique_ptr<TvqBaseParser> TvqDB2SyntaxProvider::NewParser(TvqBaseScanner *Scanner,
                                                               TvqBaseSQLContext *Context) const
{
    return std::make_unique<DB2Parser>(Scanner, Context);
}

void TvqDB2SyntaxProvider::GetAsteriskAggregateFunctions(QStringList &Names) const
{
    // The assignment replaces whatever the caller's list held, as in the two methods below;
    // GetUnionOperators appends instead.
    Names = QStringList{QStringLiteral("Count"), QStringLiteral("Count_Big")};
}

void TvqDB2SyntaxProvider::GetExtraAggregateFunctions(QStringList &Names) const
{
    Names = QStringList{QStringLiteral("Grouping")};
}

void TvqDB2SyntaxProvider::GetAggregateFunctions(QStringList &Names) const
{
    Names = QStringList{"Avg", "Count", "Count_Big", "Max",      "Min",      "StdDev",       "StdDev_Samp",
                        "Sum", "Var",   "Var_Pop",   "Variance", "Var_Samp", "Variance_Samp"};
}

void TvqDB2SyntaxProvider::GetUnionOperators(QStringList &Strings) const
{
    // The base operators go in first and the DB2 ones are added behind them, so the base entries
    // keep their places in the list.
    TvqBaseSyntaxProvider::GetUnionOperators(Strings);
    Strings << QStringLiteral("Except") << QStringLiteral("Except All") << QStringLiteral("Intersect")
            << QStringLiteral("Intersect All");
}

QString TvqDB2SyntaxProvider::GetNameSeparator() const
{
    // Must agree with the mode NewScanner chooses, since names joined with this separator are read
    // back as SQL: SYSIBM and SYSTABLES give SYSIBM.SYSTABLES under SQL naming and
    // SYSIBM/SYSTABLES under system naming.
    return FNamingConvention == db2ncSystem ? QStringLiteral("/") : QStringLiteral(".");
}

QString TvqDB2SyntaxProvider::GetPropertiesFormClass(TObject *ModelObject) const
{
    // The generic choice comes first and the base class is asked only when that is empty. Just the
    // query form is swapped for a DB2 one; other generic forms pass through unchanged.
    QString form = GenericPropertiesFormClass(ModelObject);
    // A SELECT block's dialog also edits the FETCH FIRST limit.
    if (form == u"TvqQueryPropsForm")
        form = QStringLiteral("TvqQueryPropsDb2Form");
    return form.isEmpty() ? TvqBaseSyntaxProvider::GetPropertiesFormClass(ModelObject) : form;
}

bool TvqDB2SyntaxProvider::IsSizelessType(const QString &TypeName) const
{
    // Expects the bare type name, because the whole string is compared: "VarChar" matches and
    // gives false, while "integer" is not listed and gives true. The list is built once, on the
    // first call.
    static const QStringList sized = {"char", "character", "varchar", "graphic", "vargraphic"};
    return !sized.contains(TypeName, Qt::CaseInsensitive);
}

QString TvqDB2SyntaxProvider::WrapTableFunctionCall(const QString &Text) const
{
    // The text counterpart of the Begin and End pair below: f(1) becomes TABLE(f(1)). Change all
    // three together, or the two ways of producing SQL will differ.
    return QStringLiteral("TABLE(") + Text + QStringLiteral(")");
}

void TvqDB2SyntaxProvider::WriteTableFunctionBegin(TSQLBuilder *Builder) const
{
    // Opens a parenthesis that only WriteTableFunctionEnd closes, so a caller has to write the
    // function call between the two and call both.
    Builder->WriteKeyword(u"Table"_s);
    Builder->WriteSymbol(u"("_s);
}

void TvqDB2SyntaxProvider::WriteTableFunctionEnd(TSQLBuilder *Builder) const
{
    Builder->WriteSymbol(u")"_s);
}

int TvqDB2SyntaxProvider::IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                                   dac::Connection *Connection)
{
    if (MetadataProvider) {
        TvqProviderLoadEnvironment env(*MetadataProvider, Connection, DB2Server());
        const int answer = DB2IsSupportConnectedServer(env);
        // An answer of 3 means the DB2 check could not decide, so the base class is asked, as it
        // is when there is no metadata provider. Any other answer is final.
        if (answer != 3)
            return answer;
    }
    return TvqBaseSyntaxProvider::IsSupportConnectedServer(MetadataProvider, Connection);
}

void TvqDB2SyntaxProvider::GetSchemasList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                          QStringList &Names, const QStringList &Database)
{
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, DB2Server());
    // Only the returned flag decides: a helper that succeeds with an empty list still ends the
    // search here, unlike in GetDefaultSchemaNames.
    if (DB2GetSchemasList(env, Names, Database))
        return;
    TvqBaseSyntaxProvider::GetSchemasList(Context, Connection, Names, Database);
}

void TvqDB2SyntaxProvider::LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                               TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                               const TSQLQualifiedName *Database)
{
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, DB2Server());
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    // The arguments are given the addresses of env and target, so both locals must stay alive
    // until the load call has returned.
    TvqLoadMetadataArgs args(&env, &target, Filter);
    SetDatabaseName(args, Database);
    const QString separator = GetNameSeparator();
    // QSYS2 is probed only after SYSIBM.SYSTABLES was not found. If neither table is found, the
    // SYSIBM loader is still tried, so the QSYS2 loader runs only where its table is known to
    // exist. Whichever loader is chosen, a false result leads to the base class below.
    if (!Context->ObjectExists(Connection,
                               QStringLiteral("SYSIBM") + separator + QStringLiteral("SYSTABLES")) &&
        Context->ObjectExists(Connection,
                              QStringLiteral("QSYS2") + separator + QStringLiteral("SYSTABLES"))) {
        if (DB2Qsys2LoadMetadataObjects(args))
            return;
    } else if (DB2LoadMetadataObjects(args)) {
        return;
    }
    TvqBaseSyntaxProvider::LoadMetadataObjects(Context, Connection, Container, Filter, Database);
}

void TvqDB2SyntaxProvider::LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                 TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                 const TSQLQualifiedName *Database)
{
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, DB2Server());
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    TvqLoadMetadataArgs args(&env, &target, Filter);
    // The database has to be set in the arguments before the helper call, which receives nothing
    // else.
    SetDatabaseName(args, Database);
    if (DB2LoadMetadataRelations(args))
        return;
    TvqBaseSyntaxProvider::LoadMetadataRelations(Context, Connection, Container, Filter, Database);
}

std::unique_ptr<TSQLQualifiedName> TvqDB2SyntaxProvider::GetDefaultDatabaseName(TvqBaseSQLContext *Context,
                                                                                dac::Connection *Connection)
{
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, DB2Server());
    const QStringList parts = DB2GetDefaultDatabaseName(env);
    if (!parts.isEmpty()) {
        auto name = std::make_unique<TSQLQualifiedName>(Context);
        // Inserting at position 0 reverses the helper's order: parts {A, B} end up in the name as
        // B, A. The last part returned therefore stands first.
        for (const QString &part : parts)
            name->Insert(0, TastTokenIdentifier::CreateWithName(Context, part, true));
        return name;
    }
    return TvqBaseSyntaxProvider::GetDefaultDatabaseName(Context, Connection);
}

void TvqDB2SyntaxProvider::GetDefaultSchemaNames(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                 QStringList &Names)
{
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, DB2Server());
    // Success alone is not enough here: an empty list also falls through to the base class, which
    // gets a chance to name a default schema.
    if (DB2GetDefaultSchemaNames(env, Names) && !Names.isEmpty())
        return;
    TvqBaseSyntaxProvider::GetDefaultSchemaNames(Context, Connection, Names);
}

// The two halves have opposite tests on typeschema, so a column comes from one of them only and
// the union adds no second row for it. A type MONEY in schema SALES is returned as
// "SALES"."MONEY", an INTEGER column as INTEGER. Both halves must list the same columns in the
// same order, and the names must match those LoadFieldsByQuery sets.
QString TvqDB2SyntaxProvider::FieldsQuery()
{
    // User-defined types come as "schema"."type", built-in ones by their bare names; hidden columns are
    // left out.
    return QStringLiteral(
        "select   colno, name, '\"' || trim(typeschema) || '\"' || '.' || '\"' || typename || '\"' as "
        "coltype, "
        "  length, scale, default, nulls, keyseq, identity, generated, remarks from sysibm.syscolumns "
        "where tbcreator=:schema and tbname=:name "
        " and HIDDEN<>'S' and trim(typeschema)<>'SYSIBM' "
        "union select   colno, name, typename as coltype, length, scale, default, nulls, keyseq, identity, "
        "  generated, remarks from sysibm.syscolumns "
        "where tbcreator=:schema and tbname=:name "
        " and HIDDEN<>'S' and trim(typeschema)='SYSIBM' "
        "order by colno FOR FETCH ONLY");
}

void TvqDB2SyntaxProvider::LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                             TvqMetadataObject *Object)
{
    // The null tests come first so that the catalog is probed only for an object that has a name.
    // In each of these cases the object's fields are left as they are.
    if (!Object || !Object->Name() || !Context->ObjectExists(Connection, QStringLiteral("sysibm.syscolumns")))
        return;
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, DB2Server());
    std::vector<TvqLoadedField> loaded;
    TvqMetadataFieldsFetcherFromQuery fetcher(env);
    fetcher.SQL = FieldsQuery();
    // An object without a schema still gets the parameter, bound to an empty string, because the
    // query text refers to :schema in both halves.
    fetcher.Params.emplace_back(QStringLiteral("schema"),
                                Object->Schema() ? Object->Schema()->Text() : QString());
    fetcher.Params.emplace_back(QStringLiteral("name"), Object->Name()->Text());
    // The column names are in upper case because DB2 folds unquoted names, including the alias
    // coltype, to upper case.
    fetcher.NameColumn = QStringLiteral("NAME");
    fetcher.TypeNameColumn = QStringLiteral("COLTYPE");
    fetcher.SizeColumn = QStringLiteral("LENGTH");
    fetcher.ScaleColumn = QStringLiteral("SCALE");
    fetcher.DefaultValueColumn = QStringLiteral("DEFAULT");
    fetcher.NullableColumn = QStringLiteral("NULLS");
    fetcher.NullableTrueValue = QStringLiteral("Y");
    fetcher.PrimaryKeyColumn = QStringLiteral("KEYSEQ");
    // The key test is given as a false value, not a true one: key columns carry differing
    // positions (1, 2, 3), so only the null of a non-key column is a fixed value to compare with.
    fetcher.PrimaryKeyFalseValue = QVariant();
    fetcher.ReadOnlyColumn = QStringLiteral("GENERATED");
    // In the DB2 catalog "A" marks a column GENERATED ALWAYS, whose values the server supplies;
    // one generated by default can still be written and is not marked read-only.
    fetcher.ReadOnlyTrueValue = QStringLiteral("A");
    fetcher.LongDescriptionColumn = QStringLiteral("REMARKS");
    fetcher.FetchFields(loaded);
    // Fields are collected in a local vector and stored only once the fetch has returned, so an
    // error thrown during it leaves the object's fields untouched.
    StoreLoadedFields(loaded, *Object->Fields());
}

bool TvqDB2SyntaxProvider::GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset,
                                          QString &Count) const
{
    return DB2GetQueryLimits(Statement, Offset, Count);
}

std::unique_ptr<TSQLSubSelectStatement>
TvqDB2SyntaxProvider::TransformQueryLimits(const TSQLSubSelectStatement *Statement, const QString &Offset,
                                           const QString &Count) const
{
    return DB2TransformQueryLimits(Statement, Offset, Count);
}

void RegisterDB2SyntaxProvider()
{
    TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    // Makes repeated calls harmless: the second finds the name and adds no duplicate entry. The
    // registered function creates a new provider without an owner on each call and passes
    // ownership to its caller.
    if (list.FindByName(QStringLiteral("TvqDB2SyntaxProvider")))
        return;
    list.Register({QStringLiteral("TvqDB2SyntaxProvider"),
                   [] { return std::unique_ptr<TvqBaseSyntaxProvider>(new TvqDB2SyntaxProvider()); }});
}
