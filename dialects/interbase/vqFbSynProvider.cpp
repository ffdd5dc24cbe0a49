/*
 * Connects Firebird's scanner, parser, row-limit and catalog code to the common syntax-provider
 * interface. Many overrides only hand the call to a Firebird or InterBase-family function; the
 * loaders of objects and relations fall back to the base class when that function returns false.
 * The server version is the one field kept here: it sets the code given to new parsers and whether
 * List counts as an aggregate. Each catalog call builds its own load environment from a metadata
 * provider, the connection and the Firebird server descriptor.
 */
#include "dialects/interbase/vqFbSynProvider.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/interbase/FBNodes.h"
#include "dialects/interbase/FBParser.h"
#include "dialects/interbase/FBRowLimits.h"
#include "dialects/interbase/FBScanner.h"
#include "dialects/interbase/IBFamilyProvider.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqContainerLoadTarget.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataFetcherFields.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

namespace {

const TvqServerDescriptor &FirebirdServer()
{
    return ServerDescriptorFor(ustFirebird);
}

} // namespace

TvqFirebirdSyntaxProvider::TvqFirebirdSyntaxProvider(TObject *Owner) : TvqBaseSyntaxProvider(Owner)
{
    // A registration covers subclasses, so sub-queries carry ROWS and FOR UPDATE as the main statement does.
    RegisterExtender(TSQLSubSelectStatement::StaticClass(),
                     TFirebirdSQLSelectStatementExtender::StaticClass());
    // Set for the extender class, not for a single node, so one call covers main statements and
    // sub-queries.
    astSetWritesAsNode(TFirebirdSQLSelectStatementExtender::StaticClass(),
                       &TFirebirdSQLSelectStatementExtender::EmptyWritesAsNode);
    RegisterExtender(TSQLSubQuerySelectExpression::StaticClass(),
                     TFirebirdSQLSubQuerySelectExpressionExtender::StaticClass());
    astSetWritesAsNode(TFirebirdSQLSubQuerySelectExpressionExtender::StaticClass(),
                       &TFirebirdSQLSubQuerySelectExpressionExtender::EmptyWritesAsNode);
    // {0} takes the field list and {1} the source, which gets the alias a; "first 1" caps the
    // result at one row. With * and EMPLOYEE it reads: select first 1 * from EMPLOYEE a.
    SetDefaultQueryToLoadFieldsTemplate(QStringLiteral("select first 1 {0} from {1} a"));
}

void TvqFirebirdSyntaxProvider::Assign(const TPersistent *Source)
{
    // The base part is copied whatever the source's class; the version follows only when the cast
    // finds a Firebird provider, and otherwise stays as it was.
    TvqBaseSyntaxProvider::Assign(Source);
    if (const auto *other = dynamic_cast<const TvqFirebirdSyntaxProvider *>(Source))
        SetServerVersion(other->FServerVersion);
}

void TvqFirebirdSyntaxProvider::SetServerVersion(TvqFirebirdVersion Value)
{
    // An equal value must not fire the event, or contexts would make new parsers for nothing.
    if (Value == FServerVersion)
        return;
    // Stored before Changed() runs, so a listener that asks for a parser at once already gets the
    // new version code.
    FServerVersion = Value;
    Changed();
}

int TvqFirebirdSyntaxProvider::ServerVersionCode() const
{
    // svFirebird2 has no case of its own and takes the default, 20; an enumerator added later
    // would also yield 20 until it gets a case here. The codes rise with the enum's order:
    // svFirebird1_5 gives 15, below svFirebird2's 20.
    switch (FServerVersion) {
    case svFirebird1:
        return 10;
    case svFirebird1_5:
        return 15;
    case svFirebird2_5:
        return 25;
    default:
        return 20;
    }
}

QString TvqFirebirdSyntaxProvider::GetPropertiesFormClass(TObject *ModelObject) const
{
    // An empty name means the generic lookup found no form for this object, and the base class
    // then decides.
    const QString form = GenericPropertiesFormClass(ModelObject, QStringLiteral("TvqQueryPropsFbForm"));
    return form.isEmpty() ? TvqBaseSyntaxProvider::GetPropertiesFormClass(ModelObject) : form;
}

bool TvqFirebirdSyntaxProvider::GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset,
                                               QString &Count) const
{
    return FirebirdGetQueryLimits(Statement, Offset, Count);
}

std::unique_ptr<TSQLSubSelectStatement>
TvqFirebirdSyntaxProvider::TransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                const QString &Offset, const QString &Count)
{
    // Statement is const and is not altered; the caller owns the returned copy.
    return FirebirdTransformQueryLimits(Statement, Offset, Count);
}

std::unique_ptr<TvqBaseScanner> TvqFirebirdSyntaxProvider::NewScanner() const
{
    return std::make_unique<FBScanner>();
}

std::unique_ptr<TvqBaseParser> TvqFirebirdSyntaxProvider::NewParser(TvqBaseScanner *Scanner,
                                                                    TvqBaseSQLContext *Context) const
{
    // A parser keeps the version it was made with; a change of version makes contexts ask again.
    return std::make_unique<FBParser>(Scanner, Context, ServerVersionCode());
}

void TvqFirebirdSyntaxProvider::GetAsteriskAggregateFunctions(QStringList &Names) const
{
    Names = {QStringLiteral("Count")};
}

void TvqFirebirdSyntaxProvider::GetExtraAggregateFunctions(QStringList &Names) const
{
    Names.clear();
}

void TvqFirebirdSyntaxProvider::GetAggregateFunctions(QStringList &Names) const
{
    // The assignment drops whatever Names held, so it has to come before the append. The version
    // test relies on the enumerators being declared in ascending order: svFirebird1 and
    // svFirebird1_5 compare lower and get the family list alone.
    Names = IBFamilyAggregateFunctions();
    if (FServerVersion >= svFirebird2)
        Names.append(QStringLiteral("List"));
}

// Unlike the aggregate getters, this one appends and keeps what Names already held, so a caller
// who wants these names alone passes an empty list. The table mixes functions with keywords and
// type names such as Case, When and VarChar, so an entry does not prove that a call of that name
// exists. The list is the same for each server version.
void TvqFirebirdSyntaxProvider::GetBuiltinFunctionNames(QStringList &Names) const
{
    static const char *const names[] = {
        "Abs",         "ACos",         "ASCII_Char", "ASCII_Val", "ASin",     "ATan",        "ATan2",
        "Avg",         "As",           "Bin_And",    "Bin_Or",    "Bin_Shl",  "Bin_Shr",     "Bin_Xor",
        "Bit_Length",  "Case",         "Cast",       "Coalesce",  "Count",    "Ceil",        "Ceiling",
        "Char_Length", "Cos",          "CosH",       "Cot",       "Distinct", "Date",        "Day",
        "Decimal",     "DateAdd",      "DateDiff",   "Decode",    "Exp",      "Extract",     "Floor",
        "Gen_UUID",    "Hash",         "Hour",       "IF",        "IIF",      "IN",          "Like",
        "Integer",     "Left",         "Ln",         "Log",       "Log10",    "Lower",       "LPad",
        "Minute",      "Month",        "NullIF",     "MaxValue",  "MinValue", "Min",         "Max",
        "Mod",         "Octet_Length", "Overlay",    "Pi",        "Position", "Power",       "Rand",
        "Replace",     "Reverse",      "Right",      "Round",     "RPad",     "Sign",        "Sin",
        "SinH",        "SqRt",         "SubString",  "Sum",       "Second",   "Millisecond", "Tan",
        "TanH",        "Trim",         "Trunc",      "Time",      "Then",     "Timestamp",   "Upper",
        "VarChar",     "Week",         "WeekDay",    "When",      "Where",    "While",       "Year",
        "Yearday"};
    for (const char *name : names)
        Names.append(QString::fromLatin1(name));
}

void TvqFirebirdSyntaxProvider::GetComparisonOperators(QStringList &Strings) const
{
    Strings = IBFamilyComparisonOperators();
}

bool TvqFirebirdSyntaxProvider::IsSizelessType(const QString &TypeName) const
{
    return IBFamilyIsSizelessType(TypeName);
}

int TvqFirebirdSyntaxProvider::IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                                        dac::Connection *Connection)
{
    if (MetadataProvider) {
        TvqProviderLoadEnvironment env(*MetadataProvider, Connection, FirebirdServer());
        const int answer = FirebirdIsSupportConnectedServer(env);
        // An answer of 3 means the probe reached no verdict: it alone passes the question on to
        // the base class, while any other value is returned as it is.
        if (answer != 3)
            return answer;
    }
    return TvqBaseSyntaxProvider::IsSupportConnectedServer(MetadataProvider, Connection);
}

void TvqFirebirdSyntaxProvider::LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                    TvqMetadataContainer *Container,
                                                    TvqMetadataFilter *Filter,
                                                    const TSQLQualifiedName *Database)
{
    // args keeps the addresses of env and target, so both are declared before it and must live
    // until the loader has returned.
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, FirebirdServer());
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    TvqLoadMetadataArgs args(&env, &target, Filter);
    SetDatabaseName(args, Database);
    // True ends the call; on false the base class loads into the same Container with the same
    // Filter and Database.
    if (FirebirdLoadMetadataObjects(args))
        return;
    TvqBaseSyntaxProvider::LoadMetadataObjects(Context, Connection, Container, Filter, Database);
}

void TvqFirebirdSyntaxProvider::LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                      TvqMetadataContainer *Container,
                                                      TvqMetadataFilter *Filter,
                                                      const TSQLQualifiedName *Database)
{
    // The steps match those of LoadMetadataObjects and differ only in the loader and the base
    // method called, so a change to the setup usually belongs in both.
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, FirebirdServer());
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    TvqLoadMetadataArgs args(&env, &target, Filter);
    SetDatabaseName(args, Database);
    if (FirebirdLoadMetadataRelations(args))
        return;
    TvqBaseSyntaxProvider::LoadMetadataRelations(Context, Connection, Container, Filter, Database);
}

void TvqFirebirdSyntaxProvider::LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                  TvqMetadataObject *Object)
{
    // Without a name there is no value to look the columns up by, so the object is left as it is.
    if (!Object || !Object->Name())
        return;
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, FirebirdServer());
    std::vector<TvqLoadedField> loaded;
    // On false the object keeps the fields it had. There is no fallback to the base class here,
    // unlike in the two loaders above.
    if (!FirebirdLoadTableFields(env, Object->Name()->Text(), loaded))
        return;
    StoreLoadedFields(loaded, *Object->Fields());
}

void RegisterFirebirdSyntaxProvider()
{
    TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    // The lookup makes a second call do nothing. Its string must stay identical to the one
    // registered below, or the entry would not be found and each call would register again.
    if (list.FindByName(QStringLiteral("TvqFirebirdSyntaxProvider")))
        return;
    list.Register({QStringLiteral("TvqFirebirdSyntaxProvider"),
                   [] { return std::unique_ptr<TvqBaseSyntaxProvider>(new TvqFirebirdSyntaxProvider()); }});
}
