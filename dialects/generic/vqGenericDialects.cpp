/*
 * Turns the registry of provider classes into names a user can type, and a typed name back into a
 * new provider. Short names are derived from the registered class names, so a newly registered
 * class gets one without a change here; only the extra aliases are kept by hand. The help text and
 * the lookup draw on the same two sources, so they agree. Both see only the classes registered
 * before the call.
 */
#include "dialects/generic/vqGenericDialects.h"

#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

void RegisterGenericSyntaxProviders()
{
    RegisterUniversalSyntaxProvider();
}

QString SyntaxProviderShortName(const QString &ClassName)
{
    QString name = ClassName;
    if (name.startsWith(QStringLiteral("Tvq")))
        name.remove(0, 3);
    // 14 is the length of "SyntaxProvider": "TvqSQL92SyntaxProvider" loses its prefix, then this
    // suffix, and ends as "sql92".
    if (name.endsWith(QStringLiteral("SyntaxProvider")))
        name.chop(14);
    return name.toLower();
}

QStringList SyntaxProviderShortNames()
{
    QStringList names;
    const TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    for (int i = 0; i < list.Count(); ++i)
        names << SyntaxProviderShortName(list.GetItem(i).Name);
    return names;
}

namespace {

// The names users reach for first, beside the short names made from the class names.
struct TAliases
{
    const char *ShortName;
    const char *Aliases;
};
// A key must equal the lower-case short name exactly. Aliases are lower case and parted by one
// space, because the lookup compares a lowered name and the list is split on single spaces.
constexpr TAliases kAliases[] = {
    {"pgsql", "postgresql postgres pg"},
    {"msaccess", "access jet"},
    {"ib", "interbase"},
    {"firebird", "fb"},
    {"mssql", "sqlserver tsql"},
    {"mysql", "mariadb"},
    {"sybase", "ase"},
    {"sql89", "sql-89"},
    {"sql92", "sql-92"},
    {"sql2003", "sql-2003"},
};

} // namespace

QStringList SyntaxProviderAliases(const QString &ShortName)
{
    for (const TAliases &a : kAliases)
        if (ShortName == QLatin1String(a.ShortName))
            return QString::fromLatin1(a.Aliases).split(u' ');
    return {};
}

QString SyntaxProviderNamesHelp()
{
    QStringList out;
    for (const QString &name : SyntaxProviderShortNames()) {
        const QStringList aliases = SyntaxProviderAliases(name);
        out << (aliases.isEmpty() ? name
                                  : QStringLiteral("%1 (%2)").arg(name, aliases.join(QStringLiteral(", "))));
    }
    return out.join(QStringLiteral(", "));
}

std::unique_ptr<TvqBaseSyntaxProvider> CreateSyntaxProviderByName(const QString &Name)
{
    const TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    const QString lower = Name.toLower();
    for (int i = 0; i < list.Count(); ++i) {
        const TvqSyntaxProviderClass &c = list.GetItem(i);
        const QString shortName = SyntaxProviderShortName(c.Name);
        if (shortName == lower || SyntaxProviderAliases(shortName).contains(lower) ||
            c.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return c.Create();
    }
    // A dialect may also be named by its description ("postgresql" for the pgsql provider).
    for (int i = 0; i < list.Count(); ++i) {
        // Reached only when no class matched by name, since each provider must be constructed to
        // read its description; one that does not match is freed at the end of its turn.
        std::unique_ptr<TvqBaseSyntaxProvider> provider = list.GetItem(i).Create();
        if (provider->GetDescription().compare(Name, Qt::CaseInsensitive) == 0)
            return provider;
    }
    return nullptr;
}
