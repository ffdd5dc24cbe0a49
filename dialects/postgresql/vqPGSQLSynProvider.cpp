/*
 * Plugs PostgreSQL into the generic SQL layer by supplying the scanner, the parser, the name lists
 * and the catalog access. Most metadata methods take one path: build a load environment from the
 * context's metadata provider, the connection and the server descriptor, try the PostgreSQL
 * routine, and hand the same arguments to the base class when it gives no answer. The comparison
 * operators are the state kept here, and they reach a parser through InitParser.
 * RegisterPgSQLSyntaxProvider makes the class creatable by name.
 */
#include "dialects/postgresql/vqPGSQLSynProvider.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/postgresql/PGSQLFieldsQuery.h"
#include "dialects/postgresql/PGSQLNameLists.h"
#include "dialects/postgresql/PGSQLNodes.h"
#include "dialects/postgresql/PGSQLParser.h"
#include "dialects/postgresql/PGSQLRowLimits.h"
#include "dialects/postgresql/PGSQLScanner.h"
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
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

namespace {

const TvqServerDescriptor &PostgreSQLServer()
{
    return ServerDescriptorFor(ustPostgreSQL);
}

} // namespace

TvqPGSQLSyntaxProvider::TvqPGSQLSyntaxProvider(TObject *Owner)
    : TvqBaseSyntaxProvider(Owner), FComparisonOperators(PGSQLComparisonOperators::DefaultList())
{
    // Unquoted names fold to lower case in PostgreSQL, so Orders and orders are one name while
    // "Orders" in quotes is another.
    SetIdentCaseSens(icsSensitiveLowerCase);
    // Extenders are paired with node classes, so the generic select nodes can carry PostgreSQL
    // parts without being subclassed.
    RegisterExtender(TSQLSubSelectStatement::StaticClass(), TPgSQLSubSelectStatementExtender::StaticClass());
    RegisterExtender(TSQLSubQuerySelectExpression::StaticClass(),
                     TPgSQLSubQuerySelectExpressionExtender::StaticClass());
    // This setting is keyed by the node class and not by this provider, so constructing another
    // provider just sets the same function again.
    astSetWritesAsNode(TPgSQLSubQuerySelectExpressionExtender::StaticClass(),
                       &TPgSQLSubQuerySelectExpressionExtender::EmptyWritesAsNode);
    // LIMIT 0 makes the server describe the columns without returning rows; with * and t filled
    // in, the text is "select * from t a limit 0".
    SetDefaultQueryToLoadFieldsTemplate(QStringLiteral("select {0} from {1} a limit 0"));
}

void TvqPGSQLSyntaxProvider::Assign(const TPersistent *Source)
{
    TvqBaseSyntaxProvider::Assign(Source);
    // The cast yields null for a null source or another dialect's provider, and the present
    // operators then stay as they are.
    if (const auto *other = dynamic_cast<const TvqPGSQLSyntaxProvider *>(Source))
        FComparisonOperators = other->FComparisonOperators;
}

std::unique_ptr<TvqBaseScanner> TvqPGSQLSyntaxProvider::NewScanner() const
{
    return std::make_unique<PGSQLScanner>();
}

std::unique_ptr<TvqBaseParser> TvqPGSQLSyntaxProvider::NewParser(TvqBaseScanner *Scanner,
                                                                 TvqBaseSQLContext *Context) const
{
    return std::make_unique<PGSQLParser>(Scanner, Context);
}

void TvqPGSQLSyntaxProvider::InitParser(TvqBaseParser &Parser)
{
    TvqBaseSyntaxProvider::InitParser(Parser);
    // The base signature admits any parser, so one that is not a PGSQLParser gets the base
    // initialisation only.
    if (auto *pg = dynamic_cast<PGSQLParser *>(&Parser))
        pg->ComparisonOperators = FComparisonOperators;
}

void TvqPGSQLSyntaxProvider::GetAsteriskAggregateFunctions(QStringList &Names) const
{
    Names = PgSQLAsteriskAggregateFunctions();
}

void TvqPGSQLSyntaxProvider::GetExtraAggregateFunctions(QStringList &Names) const
{
    // Clearing tells the caller there are no extra names; leaving the list alone would pass off
    // its earlier contents as an answer.
    Names.clear();
}

void TvqPGSQLSyntaxProvider::GetAggregateFunctions(QStringList &Names) const
{
    Names = PgSQLAggregateFunctions();
}

void TvqPGSQLSyntaxProvider::GetOtherAggregateFunctions(QStringList &Names) const
{
    // Appends where the neighbouring getters assign. When one list collects several groups, call
    // this after the assigning getters, because a later assignment would drop these names; a
    // second call adds them twice.
    Names.append(PgSQLOtherAggregateFunctions());
}

void TvqPGSQLSyntaxProvider::GetBuiltinFunctionNames(QStringList &Names) const
{
    Names = PgSQLBuiltinFunctionNames();
}

void TvqPGSQLSyntaxProvider::GetComparisonOperators(QStringList &Strings) const
{
    // Reports this instance's list, which SetComparisonOperators or Assign may have changed from
    // the default.
    Strings = FComparisonOperators;
}

void TvqPGSQLSyntaxProvider::GetUnionOperators(QStringList &Strings) const
{
    Strings = PgSQLUnionOperators();
}

QString TvqPGSQLSyntaxProvider::GetPropertiesFormClass(TObject *ModelObject) const
{
    const QString form = GenericPropertiesFormClass(ModelObject, QStringLiteral("TvqQueryPropsPgForm"));
    // An empty name means the generic lookup found no form for this object, so the base class
    // decides.
    return form.isEmpty() ? TvqBaseSyntaxProvider::GetPropertiesFormClass(ModelObject) : form;
}

bool TvqPGSQLSyntaxProvider::IsSizelessType(const QString &TypeName) const
{
    return PgSQLIsSizelessType(TypeName);
}

int TvqPGSQLSyntaxProvider::IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                                     dac::Connection *Connection)
{
    // The environment needs a provider by reference, so without one the question goes straight to
    // the base class.
    if (MetadataProvider) {
        TvqProviderLoadEnvironment env(*MetadataProvider, Connection, PostgreSQLServer());
        const int answer = PostgreSQLIsSupportConnectedServer(env);
        // An answer of 3 counts as undecided and falls through to the base class; any other value
        // is final.
        if (answer != 3)
            return answer;
    }
    return TvqBaseSyntaxProvider::IsSupportConnectedServer(MetadataProvider, Connection);
}

void TvqPGSQLSyntaxProvider::GetSchemasList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                            QStringList &Names, const QStringList &Database)
{
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, PostgreSQLServer());
    if (PostgreSQLGetSchemasList(env, Names, Database))
        return;
    TvqBaseSyntaxProvider::GetSchemasList(Context, Connection, Names, Database);
}

void TvqPGSQLSyntaxProvider::LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                 TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                 const TSQLQualifiedName *Database)
{
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, PostgreSQLServer());
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    // args holds the addresses of env and target, so both are declared first and must outlive it.
    TvqLoadMetadataArgs args(&env, &target, Filter);
    // The database has to be in args before the routine runs, since args is all the routine
    // receives.
    SetDatabaseName(args, Database);
    if (PostgreSQLLoadMetadataObjects(args))
        return;
    TvqBaseSyntaxProvider::LoadMetadataObjects(Context, Connection, Container, Filter, Database);
}

void TvqPGSQLSyntaxProvider::LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                   TvqMetadataContainer *Container, TvqMetadataFilter *Filter,
                                                   const TSQLQualifiedName *Database)
{
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, PostgreSQLServer());
    // The load target is given the provider's case rule along with the container, as for objects.
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    TvqLoadMetadataArgs args(&env, &target, Filter);
    SetDatabaseName(args, Database);
    if (PostgreSQLLoadMetadataRelations(args))
        return;
    TvqBaseSyntaxProvider::LoadMetadataRelations(Context, Connection, Container, Filter, Database);
}

std::unique_ptr<TSQLQualifiedName> TvqPGSQLSyntaxProvider::GetDefaultDatabaseName(TvqBaseSQLContext *Context,
                                                                                  dac::Connection *Connection)
{
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, PostgreSQLServer());
    const QStringList parts = PostgreSQLGetDefaultDatabaseName(env);
    // An empty list means no default was found, and the base class is asked instead of returning
    // an empty name.
    if (!parts.isEmpty()) {
        auto name = std::make_unique<TSQLQualifiedName>(Context);
        // Qualified names are stored rightmost part first, so each part goes in at the front:
        // parts a, b end up as b, a, which stands for a.b.
        for (const QString &part : parts)
            name->Insert(0, TastTokenIdentifier::CreateWithName(Context, part, true));
        return name;
    }
    return TvqBaseSyntaxProvider::GetDefaultDatabaseName(Context, Connection);
}

void TvqPGSQLSyntaxProvider::GetDefaultSchemaNames(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                   QStringList &Names)
{
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, PostgreSQLServer());
    if (PostgreSQLGetDefaultSchemaNames(env, Names))
        return;
    TvqBaseSyntaxProvider::GetDefaultSchemaNames(Context, Connection, Names);
}

void TvqPGSQLSyntaxProvider::LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                               TvqMetadataObject *Object)
{
    // Without a name there is nothing to look up, and the object's fields are left untouched.
    if (!Object || !Object->Name())
        return;
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, PostgreSQLServer());
    // A missing schema is passed on as an empty text.
    const QString schema = Object->Schema() ? Object->Schema()->Text() : QString();
    std::vector<TvqLoadedField> loaded;
    // The columns are gathered in a local list first, so an exception during the fetch leaves the
    // object's fields unchanged. Unlike the other loaders, this one has no base class fall-back.
    PgSQLFetchFields(env, schema, Object->Name()->Text(), loaded);
    StoreLoadedFields(loaded, *Object->Fields());
}

bool TvqPGSQLSyntaxProvider::GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset,
                                            QString &Count) const
{
    return PgSQLGetQueryLimits(Statement, Offset, Count);
}

std::unique_ptr<TSQLSubSelectStatement>
TvqPGSQLSyntaxProvider::TransformQueryLimits(const TSQLSubSelectStatement *Statement, const QString &Offset,
                                             const QString &Count)
{
    // The given statement is const; the result is a separate tree that the caller owns.
    return PgSQLTransformQueryLimits(Statement, Offset, Count);
}

void RegisterPgSQLSyntaxProvider()
{
    TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    // Makes repeated calls harmless. The name tested here and the one registered below must stay
    // identical, or the check would never match.
    if (list.FindByName(QStringLiteral("TvqPGSQLSyntaxProvider")))
        return;
    // The factory creates a new provider without an Owner on each call, and the returned pointer
    // owns it.
    list.Register({QStringLiteral("TvqPGSQLSyntaxProvider"),
                   [] { return std::unique_ptr<TvqBaseSyntaxProvider>(new TvqPGSQLSyntaxProvider()); }});
}
