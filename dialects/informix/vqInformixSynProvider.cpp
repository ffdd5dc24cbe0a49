/*
 * Plugs the Informix dialect into the syntax provider interface: it creates the scanner and
 * parser, lists function names, passes row limits on and loads metadata. The constructor registers
 * the extenders that carry the dialect's additions to the select nodes, which the row limit
 * functions rely on. Schemas, objects and relations are loaded alike: detect the server version if
 * that is switched on, try the Informix loader, and fall back to the base class when it answers
 * false. Registration puts a factory for the provider into the shared list under its class name.
 */
#include "dialects/informix/vqInformixSynProvider.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/informix/INFORMIXFields.h"
#include "dialects/informix/INFORMIXNodes.h"
#include "dialects/informix/INFORMIXParser.h"
#include "dialects/informix/INFORMIXRowLimits.h"
#include "dialects/informix/INFORMIXScanner.h"
#include "sqlcore/ast/astOptionalExtender.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqContainerLoadTarget.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"
#include "sqlcore/metadata/vqServerDescriptor.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

namespace {

const TvqServerDescriptor &InformixServer()
{
    return ServerDescriptorFor(ustInformix);
}

// Replaces the content of Names rather than adding to it.
void AddNames(QStringList &Names, std::initializer_list<const char *> Words)
{
    Names.clear();
    for (const char *w : Words)
        Names.append(QLatin1String(w));
}

} // namespace

TvqInformixSyntaxProvider::TvqInformixSyntaxProvider(TObject *Owner) : TvqBaseSyntaxProvider(Owner)
{
    // Without this extender a SELECT block has nowhere to keep SKIP and FIRST: GetQueryLimits
    // would answer false and TransformQueryLimits would throw.
    RegisterExtender(TSQLSubQuerySelectExpression::StaticClass(),
                     TinfSQLSubQuerySelectExpressionExtender::StaticClass());
    astSetWritesAsNode(TinfSQLSubQuerySelectExpressionExtender::StaticClass(),
                       &TinfSQLSubQuerySelectExpressionExtender::EmptyWritesAsNode);
    RegisterExtender(TSQLSelectStatement::StaticClass(), TinfSQLSelectStatementExtender::StaticClass());
    astSetWritesAsNode(TinfSQLSelectStatementExtender::StaticClass(),
                       &TinfSQLSelectStatementExtender::EmptyWritesAsNode);
    SetIdentCaseSens(icsNonSensitive);
}

// A source of another dialect passes on only what the base class copies; the server version then
// stays as it is here.
void TvqInformixSyntaxProvider::Assign(const TPersistent *Source)
{
    TvqBaseSyntaxProvider::Assign(Source);
    if (const auto *src = dynamic_cast<const TvqInformixSyntaxProvider *>(Source))
        SetServerVersion(src->FServerVersion);
}

void TvqInformixSyntaxProvider::SetServerVersion(TvqInformixVersion Value)
{
    // An unchanged value returns early, so that Changed is not raised for nothing, as when
    // detection finds the same version before each load.
    if (Value == FServerVersion)
        return;
    FServerVersion = Value;
    Changed();
}

std::unique_ptr<TvqBaseScanner> TvqInformixSyntaxProvider::NewScanner() const
{
    return std::make_unique<INFORMIXScanner>();
}

std::unique_ptr<TvqBaseParser> TvqInformixSyntaxProvider::NewParser(TvqBaseScanner *Scanner,
                                                                    TvqBaseSQLContext *Context) const
{
    // The server version is not handed over, so changing it does not alter how a text is parsed.
    return std::make_unique<INFORMIXParser>(Scanner, Context);
}

// Count alone, the one aggregate that accepts an asterisk as its argument.
void TvqInformixSyntaxProvider::GetAsteriskAggregateFunctions(QStringList &Names) const
{
    AddNames(Names, {"Count"});
}

void TvqInformixSyntaxProvider::GetExtraAggregateFunctions(QStringList &Names) const
{
    // There are none to add; clearing makes sure the caller does not go on with names left from an
    // earlier call.
    Names.clear();
}

void TvqInformixSyntaxProvider::GetAggregateFunctions(QStringList &Names) const
{
    // These eight are also keywords with kinds of their own, so the scanner does not deliver them
    // as plain identifiers.
    AddNames(Names, {"Avg", "Count", "Max", "Min", "Sum", "Range", "StdEv", "Variance"});
}

void TvqInformixSyntaxProvider::GetBuiltinFunctionNames(QStringList &Names) const
{
    // The base class fills the list first and the names below are added to it. AddNames would not
    // do here, because it clears the list.
    TvqBaseSyntaxProvider::GetBuiltinFunctionNames(Names);
    for (const char *name : {"Abs",
                             "Ceil",
                             "Floor",
                             "Mod",
                             "Pow",
                             "Power",
                             "Root",
                             "Round",
                             "Trunc",
                             "SqRt",
                             "Exp",
                             "LogN",
                             "Log10",
                             "Cos",
                             "Sin",
                             "Tan",
                             "ASin",
                             "ACos",
                             "ATan",
                             "ATan2",
                             "Cardinality",
                             "DBInfo",
                             "Encrypt_AES",
                             "Encrypt_TDES",
                             "Decrypt_Char",
                             "Decrypt_Binary",
                             "GetHint",
                             "Hex",
                             "Length",
                             "Char_Length",
                             "Character_Length",
                             "Octet_Length",
                             "SecLabel_To_Char",
                             "SecLabel_By_Comp",
                             "SecLabel_By_Name",
                             "FileToBlob",
                             "FileToClob",
                             "LoToFile",
                             "LoCopy",
                             "Date",
                             "Day",
                             "Month",
                             "WeekDay",
                             "Year",
                             "Last_Day",
                             "Extend",
                             "MDY",
                             "Add_Months",
                             "Months_Between",
                             "Next_Day",
                             "To_Char",
                             "To_Date",
                             "To_Number",
                             "ASCII",
                             "Trim",
                             "LTrim",
                             "RTrim",
                             "SubString",
                             "SubStr",
                             "Replace",
                             "LPad",
                             "RPad",
                             "Upper",
                             "Lower",
                             "InitCap",
                             "Format_Units",
                             "Ifx_Allow_NewLine"})
        Names.append(QLatin1String(name));
}

QString TvqInformixSyntaxProvider::GetPropertiesFormClass(TObject *ModelObject) const
{
    // The empty default makes "no form known" visible as an empty result, which sends the question
    // to the base class.
    const QString form = GenericPropertiesFormClass(ModelObject, QString());
    return form.isEmpty() ? TvqBaseSyntaxProvider::GetPropertiesFormClass(ModelObject) : form;
}

// False for the listed character types, true for every other name. The whole name is compared,
// ignoring case: "VARCHAR" and "Character Varying" give false, "integer" gives true. A name with
// its size still attached, such as "varchar(20)", equals no entry and gives true, so the bare type
// name must be passed.
bool TvqInformixSyntaxProvider::IsSizelessType(const QString &TypeName) const
{
    for (const char *sized : {"char", "character", "nchar", "national char", "national character", "nvarchar",
                              "varchar", "char varying", "character varying"})
        if (TypeName.compare(QLatin1String(sized), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

bool TvqInformixSyntaxProvider::GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset,
                                               QString &Count) const
{
    return InformixGetQueryLimits(Statement, Offset, Count);
}

std::unique_ptr<TSQLSubSelectStatement>
TvqInformixSyntaxProvider::TransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                const QString &Offset, const QString &Count)
{
    return InformixTransformQueryLimits(Statement, Offset, Count);
}

int TvqInformixSyntaxProvider::IsSupportConnectedServer(TvqBaseMetadataProvider *MetadataProvider,
                                                        dac::Connection *Connection)
{
    // Without a metadata provider there is nothing to run the Informix check on, and the base
    // class answers alone.
    if (MetadataProvider) {
        TvqProviderLoadEnvironment env(*MetadataProvider, Connection, InformixServer());
        const int answer = InformixIsSupportConnectedServer(env);
        // 3 is the one answer not taken as final: it leaves the decision to the base class.
        if (answer != 3)
            return answer;
    }
    return TvqBaseSyntaxProvider::IsSupportConnectedServer(MetadataProvider, Connection);
}

void TvqInformixSyntaxProvider::UpdateServerVersion(TvqBaseMetadataProvider *MetadataProvider,
                                                    dac::Connection *Connection)
{
    TvqBaseSyntaxProvider::UpdateServerVersion(MetadataProvider, Connection);
    // Used when there is no metadata provider to ask; it ends in the default case below.
    int major = 11;
    if (MetadataProvider) {
        TvqProviderLoadEnvironment env(*MetadataProvider, Connection, InformixServer());
        major = InformixGetServerVersion(env);
    }
    switch (major) {
    case 8:
        SetServerVersion(svInformixDS8);
        break;
    case 9:
        SetServerVersion(svInformixDS9);
        break;
    case 10:
        SetServerVersion(svInformixDS10);
        break;
    // Takes 11 and every major version without a case of its own, older or newer: 12 is set to
    // svInformixDS11, and so is 7.
    default:
        SetServerVersion(svInformixDS11);
        break;
    }
}

// Does nothing while detection is switched off, which keeps a version set by hand. When it is on,
// the version is asked for again at each call, as no earlier result is remembered here. The
// context's metadata provider is required only in the first case that needs it, inside the
// condition.
void TvqInformixSyntaxProvider::DetectVersion(TvqBaseSQLContext *Context, dac::Connection *Connection)
{
    if (GetDetectServerVersion())
        UpdateServerVersion(&RequireContextMetadataProvider(Context), Connection);
}

void TvqInformixSyntaxProvider::GetSchemasList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                               QStringList &Names, const QStringList &Database)
{
    // Detection comes first, so that the provider's version is up to date before any metadata is
    // read.
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, InformixServer());
    // True means that the Informix loader has dealt with the request; otherwise the base class
    // gets the same arguments.
    if (InformixGetSchemasList(env, Names, Database))
        return;
    TvqBaseSyntaxProvider::GetSchemasList(Context, Connection, Names, Database);
}

void TvqInformixSyntaxProvider::LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                    TvqMetadataContainer *Container,
                                                    TvqMetadataFilter *Filter,
                                                    const TSQLQualifiedName *Database)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, InformixServer());
    // The target is told whether identifiers are case sensitive, a setting the constructor starts
    // as icsNonSensitive.
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    // args holds the addresses of env and target, which are locals, so it must not be kept beyond
    // this call.
    TvqLoadMetadataArgs args(&env, &target, Filter);
    // The database has to be put into args before the loader runs, since the loader receives
    // nothing but args.
    SetDatabaseName(args, Database);
    if (InformixLoadMetadataObjects(args))
        return;
    TvqBaseSyntaxProvider::LoadMetadataObjects(Context, Connection, Container, Filter, Database);
}

// Takes the same steps as LoadMetadataObjects, with env, target and args built anew for the call;
// only the loader and the base method it falls back to differ.
void TvqInformixSyntaxProvider::LoadMetadataRelations(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                      TvqMetadataContainer *Container,
                                                      TvqMetadataFilter *Filter,
                                                      const TSQLQualifiedName *Database)
{
    DetectVersion(Context, Connection);
    TvqProviderLoadEnvironment env(RequireContextMetadataProvider(Context), Connection, InformixServer());
    TvqContainerLoadTarget target(Container, Context, IsIdentCaseSensitive());
    TvqLoadMetadataArgs args(&env, &target, Filter);
    SetDatabaseName(args, Database);
    if (InformixLoadMetadataRelations(args))
        return;
    TvqBaseSyntaxProvider::LoadMetadataRelations(Context, Connection, Container, Filter, Database);
}

void TvqInformixSyntaxProvider::LoadFieldsByQuery(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                  TvqMetadataObject *Object)
{
    DetectVersion(Context, Connection);
    // Unlike the other loads, this one has no fallback: the Informix function returns no answer to
    // test.
    InformixLoadFieldsByQuery(Context, Connection, Object);
}

// May be called more than once: a provider already listed under this name is left in place. The
// name searched for and the name registered must stay the same, or a second call would add a
// second entry.
void RegisterInformixSyntaxProvider()
{
    TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    if (list.FindByName(QStringLiteral("TvqInformixSyntaxProvider")))
        return;
    // The factory makes a new provider on each call and names no owner, so the returned pointer
    // alone is responsible for deleting it.
    list.Register({QStringLiteral("TvqInformixSyntaxProvider"),
                   [] { return std::unique_ptr<TvqBaseSyntaxProvider>(new TvqInformixSyntaxProvider()); }});
}
