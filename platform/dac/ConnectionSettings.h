#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class QDebug;

namespace dac {

// Everything needed to open a connection. A plain value: copy it to another thread and open a
// connection there. Its text forms (toString, QDebug) never contain the password; nothing in this
// layer writes it anywhere.
struct ConnectionSettings
{
    QString providerName; // "SQLite", "PostgreSQL", "MySQL", "InterBase", "ODBC", "SQL Server", "ASE",
                          // "Access", ...
    QString serverKind;   // the kind the user picked ("MariaDB", "MongoDB"); only used to name it in errors
    QString server;       // host name or address; empty for SQLite and local Firebird
    int port = 0;         // 0: the driver's default
    QString user;
    QString password;
    QString database; // database name; a file path for SQLite, Access and Firebird
    // Provider-specific options, passed to the driver as its connect options ("KEY=VALUE;...").
    // "ODBC" reads "Driver" (ODBC driver name) and "ConnectionString" (used as is when set).
    QMap<QString, QString> options;
    int connectTimeoutSeconds = 15; // 0: the driver's default

    // A one-line description for logs and messages: provider, user, server, port, database. No password.
    QString toString() const;

    bool operator==(const ConnectionSettings &other) const = default;
};

QDebug operator<<(QDebug debug, const ConnectionSettings &settings);

// The server kinds of the connection dialog, in the order of its list (the index is the stored kind).
QStringList serverKindNames();

// The provider name a connection gets for a server kind: by the dialog's index (-1: none selected)
// or by its list entry ("Firebird" gives "InterBase"). Empty when the kind has no provider (MongoDB,
// none selected, an unknown entry).
QString providerNameForServerKind(int kindIndex);
QString providerNameForServerKind(const QString &kindName);

// The Qt SQL driver that serves a provider ("PostgreSQL" -> "QPSQL"), or nothing when the provider
// has no driver on Linux (Oracle, DB2, Advantage, DBF, NexusDB, unknown or empty).
std::optional<QString> qtDriverForProvider(const QString &providerName);

} // namespace dac
