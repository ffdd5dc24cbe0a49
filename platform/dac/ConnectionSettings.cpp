/*
 * Maps the server kinds a user can pick to provider names, and provider names to Qt SQL drivers,
 * through two constant tables. The provider string links them: "MariaDB" gives "MySQL", which
 * gives "QMYSQL". A provider absent from the second table has no driver, which connect() reports
 * as an error. The text form of the settings is built here too.
 */
#include "platform/dac/ConnectionSettings.h"

#include <QDebug>
#include <array>

namespace dac {

namespace {

struct ServerKind
{
    // Serves both as the text shown in the list and as the key for the lookup by name, so changing
    // it affects both.
    const char *name;
    const char *provider; // empty: no provider
};

// The connection dialog's list, in its order; the index is what a profile stores.
constexpr std::array<ServerKind, 16> kServerKinds{{
    {"DB2", "DB2"},
    {"DBF", "DBF"},
    {"Firebird", "InterBase"},
    {"InterBase", "InterBase"},
    {"Microsoft Access", "Access"},
    {"Microsoft SQL Server", "SQL Server"},
    {"MongoDB", ""},
    {"MariaDB", "MySQL"},
    {"MySQL", "MySQL"},
    {"NexusDB", "NexusDB"},
    {"OBDC provider", "ODBC"},
    {"Oracle", "Oracle"},
    {"PostgreSQL", "PostgreSQL"},
    {"SAP Sybase Adaptive Server Enterprise", "ASE"},
    {"SAP Sybase Advantage Database Server", "Advantage"},
    {"SQLite", "SQLite"},
}};

struct ProviderDriver
{
    const char *provider;
    const char *driver;
};

// Providers with a Qt driver on Linux. SQL Server, ASE and Access go through ODBC (FreeTDS, MDBTools).
constexpr std::array<ProviderDriver, 8> kDrivers{{
    {"SQLite", "QSQLITE"},
    {"PostgreSQL", "QPSQL"},
    {"MySQL", "QMYSQL"},
    {"InterBase", "QIBASE"},
    {"ODBC", "QODBC"},
    {"SQL Server", "QODBC"},
    {"ASE", "QODBC"},
    {"Access", "QODBC"},
}};

} // namespace

QString ConnectionSettings::toString() const
{
    // Gives "PostgreSQL app@db1:5432/sales" with all parts set, and "(no provider) local" for
    // default settings.
    QString text = providerName.isEmpty() ? QStringLiteral("(no provider)") : providerName;
    text += QStringLiteral(" ");
    if (!user.isEmpty())
        text += user + QStringLiteral("@");
    text += server.isEmpty() ? QStringLiteral("local") : server;
    if (port > 0)
        text += QStringLiteral(":%1").arg(port);
    if (!database.isEmpty())
        text += QStringLiteral("/") + database;
    return text;
}

QDebug operator<<(QDebug debug, const ConnectionSettings &settings)
{
    // Restores the stream's spacing on return, so that nospace() does not affect what the caller
    // writes next.
    QDebugStateSaver saver(debug);
    debug.nospace() << "ConnectionSettings(" << settings.toString() << ")";
    return debug;
}

QStringList serverKindNames()
{
    QStringList names;
    for (const auto &kind : kServerKinds)
        names << QString::fromLatin1(kind.name);
    return names;
}

QString providerNameForServerKind(int kindIndex)
{
    // The index can come from a stored profile, so it is checked before the array access. Index 6,
    // MongoDB, is valid but gives an empty name as well.
    if (kindIndex < 0 || kindIndex >= int(kServerKinds.size()))
        return {};
    return QString::fromLatin1(kServerKinds[kindIndex].provider);
}

QString providerNameForServerKind(const QString &kindName)
{
    for (const auto &kind : kServerKinds) {
        // The match is exact, including case, unlike the provider lookup below.
        if (kindName == QLatin1String(kind.name))
            return QString::fromLatin1(kind.provider);
    }
    return {};
}

std::optional<QString> qtDriverForProvider(const QString &providerName)
{
    for (const auto &entry : kDrivers) {
        // Case is ignored here, so "postgresql" finds QPSQL too. A result means that a driver is
        // assigned, not that its plugin is installed; connect() checks that separately.
        if (providerName.compare(QLatin1String(entry.provider), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.driver);
    }
    return std::nullopt;
}

} // namespace dac
