/*
 * Answers dialect questions for many servers with one scanner and parser, handing whatever differs
 * between servers to the descriptor FCurrent points at. FPreferred is the configured choice;
 * FCurrent is either that or the result of probing the connection. Listing databases and loading
 * objects choose FCurrent anew, while relations, the default database and default schemas use it
 * as it stands, so they depend on an earlier choice. Catalog calls try the descriptor first and
 * turn to the base class when it declines. When FCurrent moves to another descriptor, Changed() is
 * called, since quotes and case rules may differ.
 */
#include "dialects/generic/vqUniversalSyntaxProvider.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/generic/UNIVERSALParser.h"
#include "dialects/generic/UNIVERSALScanner.h"
#include "dialects/generic/vqServerProbe.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"
#include "sqlcore/metadata/vqContainerLoadTarget.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqProviderLoadEnvironment.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

namespace {

// The known descriptors in probing order (the order of the server kinds), MS SQL Server first.
const TvqUniversalSyntaxServerType kKnownServers[] = {ustMSSQL,      ustMSAccess, ustMySQL,     ustOracle,
                                                      ustPostgreSQL, ustFirebird, ustInterbase, ustDB2,
                                                      ustSybase,     ustInformix, ustSQLite};

// Any value other than the two sensitive ones maps to icsNonSensitive, so a descriptor kind added
// later is treated as case-insensitive unless it gets a case here.
TvqIdentCaseSensitivity ToIdentCase(TvqServerIdentCase Value)
{
    switch (Value) {
    case TvqServerIdentCase::SensitiveUpperCase:
        return icsSensitiveUpperCase;
    case TvqServerIdentCase::SensitiveLowerCase:
        return icsSensitiveLowerCase;
    default:
        return icsNonSensitive;
    }
}

} // namespace

// Both pointers start at the MS SQL Server descriptor, so FCurrent is never null and the quote and
// rule getters work before any connection exists.
TvqUniversalSyntaxProvider::TvqUniversalSyntaxProvider(TObject *Owner)
    : TvqBaseSyntaxProvider(Owner), FBuiltinFunctionNames{QStringLiteral("Position"),
                                                          QStringLiteral("Char_Length"),
                                                          QStringLiteral("Character_Length"),
                                                          QStringLiteral("Octet_Length"),
                                                          QStringLiteral("Bit_Length"),
                                                          QStringLiteral("Extract"),
                                                          QStringLiteral("SubString"),
                                                          QStringLiteral("Upper"),
                                                          QStringLiteral("Lower"),
                                                          QStringLiteral("Convert"),
                                                          QStringLiteral("Translate"),
                                                          QStringLiteral("Trim"),
                                                          QStringLiteral("Current_Time"),
                                                          QStringLiteral("Current_Timestamp"),
                                                          QStringLiteral("NullIf"),
                                                          QStringLiteral("Coalesce")},
      FCurrent(&ServerDescriptorFor(ustMSSQL)), FPreferred(&ServerDescriptorFor(ustMSSQL))
{
}

TvqUniversalSyntaxProvider::~TvqUniversalSyntaxProvider() = default;

void TvqUniversalSyntaxProvider::Assign(const TPersistent *Source)
{
    TvqBaseSyntaxProvider::Assign(Source);
    // A copy for the loading thread also keeps the dialect settings of its own.
    if (const auto *src = dynamic_cast<const TvqUniversalSyntaxProvider *>(Source)) {
        SetBuiltinFunctionNames(src->FBuiltinFunctionNames);
        // The detection flag is copied before the preferred server because SetPreferredServer
        // reads it. With detection on in the source, FCurrent then stays where it is; with it off
        // and Oracle preferred, FCurrent follows to Oracle in the next call.
        SetAutoDetectServer(src->FAutoDetectServer);
        SetPreferredServer(src->PreferredServer());
    }
}

std::unique_ptr<TvqBaseScanner> TvqUniversalSyntaxProvider::NewScanner() const
{
    return std::make_unique<UNIVERSALScanner>();
}

std::unique_ptr<TvqBaseParser> TvqUniversalSyntaxProvider::NewParser(TvqBaseScanner *Scanner,
                                                                     TvqBaseSQLContext *Context) const
{
    return std::make_unique<UNIVERSALParser>(Scanner, Context);
}

TvqIdentCaseSensitivity TvqUniversalSyntaxProvider::GetIdentCaseSens() const
{
    return ToIdentCase(FCurrent->GetIdentCaseSens());
}

QString TvqUniversalSyntaxProvider::GetQuoteBegin() const
{
    return FCurrent->GetQuoteBegin();
}

QString TvqUniversalSyntaxProvider::GetQuoteEnd() const
{
    return FCurrent->GetQuoteEnd();
}

bool TvqUniversalSyntaxProvider::JoinsMustBeNested() const
{
    return FCurrent->JoinsMustBeNested();
}

bool TvqUniversalSyntaxProvider::SupportsCrossJoin() const
{
    return FCurrent->SupportsCrossJoin();
}

bool TvqUniversalSyntaxProvider::AllowsConditionsAsValues() const
{
    return FCurrent->AllowsConditionsAsValues();
}

bool TvqUniversalSyntaxProvider::SupportsMultipleDatabases() const
{
    return FCurrent->SupportsMultipleDatabases();
}

bool TvqUniversalSyntaxProvider::SupportsSchemas() const
{
    return FCurrent->SupportsSchemas();
}

void TvqUniversalSyntaxProvider::GetBuiltinFunctionNames(QStringList &Names) const
{
    // Whatever the caller's list held is replaced, not extended.
    Names.clear();
    Names.append(FBuiltinFunctionNames);
}

void TvqUniversalSyntaxProvider::GetUnionOperators(QStringList &Strings) const
{
    TvqBaseSyntaxProvider::GetUnionOperators(Strings);
    Strings << QStringLiteral("Except") << QStringLiteral("Intersect");
}

bool TvqUniversalSyntaxProvider::IsSizelessType(const QString &TypeName) const
{
    return IsGenericSizelessType(TypeName);
}

void TvqUniversalSyntaxProvider::SetModelClassChain(TModelClassChain Chain)
{
    SetGenericModelClassChain(Chain);
}

QString TvqUniversalSyntaxProvider::GetPropertiesFormClass(TObject *ModelObject) const
{
    const QString form = GenericPropertiesFormClass(ModelObject);
    // An empty form name means the shared generic lookup does not know the object, so the base
    // class decides.
    return form.isEmpty() ? TvqBaseSyntaxProvider::GetPropertiesFormClass(ModelObject) : form;
}

void TvqUniversalSyntaxProvider::SetBuiltinFunctionNames(const QStringList &Names)
{
    // Assigning a provider to itself passes its own list here; the address test ends that early. A
    // different list with equal contents still calls Changed().
    if (&Names == &FBuiltinFunctionNames)
        return;
    FBuiltinFunctionNames = Names;
    Changed();
}

const TvqServerDescriptor &TvqUniversalSyntaxProvider::FindServerDescriptorByServerType(int ServerType) const
{
    // ustUnknown is accepted but handled apart, because kKnownServers holds only servers worth
    // probing and leaves it out.
    if (ServerType == ustUnknown)
        return ServerDescriptorFor(ustUnknown);
    // The parameter is a plain int, so it is matched against the table before it is used as a
    // kind; a number found nowhere reaches the throw below.
    for (TvqUniversalSyntaxServerType kind : kKnownServers)
        if (kind == ServerType)
            return ServerDescriptorFor(kind);
    throw Exception(
        QStringLiteral("TvqUniversalSyntaxProvider.FindServerDescriptorByServerType: unknown server type"));
}

void TvqUniversalSyntaxProvider::SetPreferredServer(TvqUniversalSyntaxServerType Value)
{
    if (Value == PreferredServer())
        return;
    // The lookup raises before the assignment takes place, so a bad value leaves FPreferred and
    // FCurrent as they were.
    FPreferred = &FindServerDescriptorByServerType(Value);
    // Without detection the preferred server is the server: its quotes and rules apply at once.
    if (!FAutoDetectServer && FCurrent != FPreferred) {
        FCurrent = FPreferred;
        Changed();
    }
}

void TvqUniversalSyntaxProvider::SetAutoDetectServer(bool Value)
{
    FAutoDetectServer = Value;
    // Turning detection off drops a detected server at once: with MS SQL preferred and PostgreSQL
    // detected, FCurrent returns to MS SQL and Changed() is called. Turning it on probes nothing
    // yet; the next ChooseCurrent does.
    if (!Value && FCurrent != FPreferred) {
        FCurrent = FPreferred;
        Changed();
    }
}

// Only returns the descriptor and leaves FCurrent alone; ChooseCurrent stores the result.
const TvqServerDescriptor &TvqUniversalSyntaxProvider::DetectServer(TvqBaseMetadataProvider *MetadataProvider,
                                                                    dac::Connection *Connection)
{
    if (!MetadataProvider || !MetadataProvider->CanExecSQL())
        return *FPreferred;
    // Each descriptor gets its own load environment inside the probe, so an exception while
    // building it is also caught by RunServerProbe. Raised is not requested, so a failed query and
    // a plain no look the same here, and an answer weaker than spExact does not count.
    auto exact = [&](const TvqServerDescriptor &Descriptor) {
        return RunServerProbe(MetadataProvider, Connection, [&] {
                   TvqProviderLoadEnvironment env(*MetadataProvider, Connection, Descriptor);
                   return Descriptor.IsSupportConnectedServer(env);
               }) == spExact;
    };
    if (exact(*FPreferred))
        return *FPreferred;
    // Asking the current descriptor second keeps repeated loads short: with MS SQL preferred and
    // PostgreSQL found earlier, two descriptors are asked instead of a walk through the table. The
    // pointer test avoids asking the same one twice.
    if (FCurrent != FPreferred && exact(*FCurrent))
        return *FCurrent;
    for (TvqUniversalSyntaxServerType kind : kKnownServers) {
        const TvqServerDescriptor &d = ServerDescriptorFor(kind);
        // Comparing addresses works because descriptors are shared, one per kind. With MS SQL
        // preferred and Oracle current, both have already answered, so the loop asks the nine
        // others.
        if (&d == FPreferred || &d == FCurrent)
            continue;
        if (exact(d))
            return d;
    }
    // When a server can be asked but none matches, the result is the unknown descriptor and not
    // the preferred one.
    return ServerDescriptorFor(ustUnknown);
}

void TvqUniversalSyntaxProvider::ChooseCurrent(TvqBaseSQLContext *Context, dac::Connection *Connection)
{
    // A null context passes a null provider, for which DetectServer returns the preferred
    // descriptor without probing.
    const TvqServerDescriptor *chosen =
        FAutoDetectServer ? &DetectServer(Context ? Context->MetadataProvider() : nullptr, Connection)
                          : FPreferred;
    // Changed() is held back when the choice is the same, so repeated loads on one server do not
    // notify listeners each time.
    if (chosen != FCurrent) {
        FCurrent = chosen;
        Changed();
    }
}

void TvqUniversalSyntaxProvider::GetDatabasesList(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                  QStringList &List)
{
    TvqBaseMetadataProvider &provider = RequireContextMetadataProvider(Context);
    // Must come before the environment is built, since that is constructed with the descriptor
    // FCurrent points at.
    ChooseCurrent(Context, Connection);
    TvqProviderLoadEnvironment env(provider, Connection, *FCurrent);
    List.clear();
    if (!FCurrent->GetDatabasesList(env, List))
        TvqBaseSyntaxProvider::GetDatabasesList(Context, Connection, List);
}

void TvqUniversalSyntaxProvider::LoadMetadataObjects(TvqBaseSQLContext *Context, dac::Connection *Connection,
                                                     TvqMetadataContainer *Container,
                                                     TvqMetadataFilter *Filter,
                                                     const TSQLQualifiedName *Database)
{
    TvqBaseMetadataProvider &provider = RequireContextMetadataProvider(Context);
    ChooseCurrent(Context, Connection);
    TvqProviderLoadEnvironment env(provider, Connection, *FCurrent);
    // The target receives the identifier case rule of the environment, and so of the descriptor
    // just chosen. The environment, the target and the args that point to them live on this stack
    // frame, so a descriptor must not keep them after the call.
    TvqContainerLoadTarget target(Container, Context, env.IsIdentCaseSensitive());
    TvqLoadMetadataArgs args;
    args.Env = &env;
    args.Container = &target;
    args.Filter = Filter;
    SetDatabaseName(args, Database);
    // False means the descriptor does not handle the request; the base class then loads into the
    // same container with the same filter and database.
    if (!FCurrent->LoadMetadataObjects(args))
        TvqBaseSyntaxProvider::LoadMetadataObjects(Context, Connection, Container, Filter, Database);
}

void TvqUniversalSyntaxProvider::LoadMetadataRelations(TvqBaseSQLContext *Context,
                                                       dac::Connection *Connection,
                                                       TvqMetadataContainer *Container,
                                                       TvqMetadataFilter *Filter,
                                                       const TSQLQualifiedName *Database)
{
    TvqBaseMetadataProvider &provider = RequireContextMetadataProvider(Context);
    // No new choice is made here, so relations are read with the descriptor that the last database
    // listing or object load settled on, without another round of probes.
    TvqProviderLoadEnvironment env(provider, Connection, *FCurrent);
    TvqContainerLoadTarget target(Container, Context, env.IsIdentCaseSensitive());
    TvqLoadMetadataArgs args;
    args.Env = &env;
    args.Container = &target;
    args.Filter = Filter;
    SetDatabaseName(args, Database);
    if (!FCurrent->LoadMetadataRelations(args))
        TvqBaseSyntaxProvider::LoadMetadataRelations(Context, Connection, Container, Filter, Database);
}

std::unique_ptr<TSQLQualifiedName>
TvqUniversalSyntaxProvider::GetDefaultDatabaseName(TvqBaseSQLContext *Context, dac::Connection *Connection)
{
    TvqBaseMetadataProvider &provider = RequireContextMetadataProvider(Context);
    TvqProviderLoadEnvironment env(provider, Connection, *FCurrent);
    const QStringList parts = FCurrent->GetDefaultDatabaseName(env);
    // No parts means the descriptor has no answer, which is different from a name with empty
    // parts.
    if (parts.isEmpty())
        return TvqBaseSyntaxProvider::GetDefaultDatabaseName(Context, Connection);
    auto name = std::make_unique<TSQLQualifiedName>(Context);
    // Parts are appended in the order the descriptor lists them, so a two-part answer becomes a
    // two-part qualified name, each part carrying the server's case rule.
    for (const QString &part : parts)
        name->AppendName(part, env.IsIdentCaseSensitive());
    return name;
}

void TvqUniversalSyntaxProvider::GetDefaultSchemaNames(TvqBaseSQLContext *Context,
                                                       dac::Connection *Connection, QStringList &Names)
{
    TvqBaseMetadataProvider &provider = RequireContextMetadataProvider(Context);
    TvqProviderLoadEnvironment env(provider, Connection, *FCurrent);
    // Cleared first so that names from an earlier call cannot mix with the descriptor's answer.
    Names.clear();
    if (!FCurrent->GetDefaultSchemaNames(env, Names))
        TvqBaseSyntaxProvider::GetDefaultSchemaNames(Context, Connection, Names);
}

void RegisterUniversalSyntaxProvider()
{
    TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    // The lookup by class name makes a second call harmless: the list keeps a single entry.
    if (list.FindByName(QStringLiteral("TvqUniversalSyntaxProvider")))
        return;
    // The registry gets a factory, not an instance: each call builds a provider without an owner,
    // and the returned unique_ptr holds it.
    list.Register({QStringLiteral("TvqUniversalSyntaxProvider"),
                   [] { return std::unique_ptr<TvqBaseSyntaxProvider>(new TvqUniversalSyntaxProvider()); }});
}
