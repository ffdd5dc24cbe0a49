#pragma once

#include "app/AccountCrypto.h"

#include <QList>
#include <QString>
#include <memory>

namespace dac {
class Connection;
}

// Where the account store lives. By default an SQLite file in the user's data folder; the settings
// file may point it at a PostgreSQL, MariaDB/MySQL or SQL Server database instead.
struct AccountStoreSettings
{
    QString providerName = QStringLiteral("SQLite"); // "SQLite", "PostgreSQL", "MySQL", "SQL Server"
    QString server;
    int port = 0;
    QString database; // the file path for SQLite
    QString user;
    QString password;

    // Reads the [AccountStore] group of the program's settings file (QSettings, the user's config
    // folder); what is missing keeps its default, and the SQLite file defaults to the data folder.
    static AccountStoreSettings fromConfig();
    // The default SQLite file: "contas.db" in QStandardPaths::AppDataLocation.
    static QString defaultSqliteFile();
};

// One connection profile of an account (the TConexoes record). The password is the clear text in
// memory only; the store keeps it sealed under the account's key.
struct ConnectionProfile
{
    double id = 0;
    int tipo = -1;
    QString servidor;
    int porta = 0;
    QString usuario;
    QString senha;
    QString bancoDeDados;
    QString descricao;
    double idLogin = 0;
};

// One saved query of a profile (the TObjetos record): its SQL text and the builder's layout XML.
struct SavedQuery
{
    double id = 0;
    QString nome;
    double idConexao = 0;
    QString vqb;
    QString sql;
};

// The account store: accounts, connection profiles and saved queries, on a connection of the
// data-access layer used from the UI thread only. The schema is created on first use. Every write
// runs in its own transaction and is committed before the call returns. Input is always bound as a
// parameter, never pasted into SQL text.
class AccountStore
{
public:
    explicit AccountStore(AccountStoreSettings settings);
    ~AccountStore();
    AccountStore(const AccountStore &) = delete;
    AccountStore &operator=(const AccountStore &) = delete;

    const AccountStoreSettings &settings() const { return m_settings; }
    // Closes the connection; the next statement opens it again.
    void disconnect();

    // True when an account with this login exists (LoginExistsSql).
    bool loginExists(const QString &login);
    // Registers an account (AccountInsertSql) with a hash of its password and a fresh key salt.
    void accountInsert(const QString &login, const QString &password);
    // The account's ID when the login exists and the password matches, else 0 (AccountCheckSql). A
    // match also derives the key that opens the account's server passwords.
    double accountCheck(const QString &login, const QString &password);
    // Wipes the key of the logged-in account.
    void forgetAccount();

    // The account's profiles, the most recently inserted last (ProfilesSql). A server password that
    // cannot be opened with the account's key reads as empty.
    QList<ConnectionProfile> profiles(double idLogin);
    // Stores a new profile (ProfileInsertSql); the password is sealed first.
    void profileInsert(const ConnectionProfile &profile);
    // Rewrites the account's profile with profile.id (ProfileUpdateSql).
    void profileUpdate(const ConnectionProfile &profile);

    // The profile's saved queries, oldest first (SavedQueriesSql).
    QList<SavedQuery> savedQueries(double idConexao);
    // The ID of the profile's saved query of exactly that name (case and blanks count), or 0.
    double savedQueryId(const QString &nome, double idConexao);
    // Saves a query under its name for the profile: the saved query of exactly that name (case
    // counts) is rewritten, or a new one is added (SavedQueryByNameSql). Returns its ID.
    double saveQuery(const SavedQuery &query);

    // The connection, opened and with its schema in place.
    dac::Connection &connection();

private:
    void createSchema();

    AccountStoreSettings m_settings;
    std::unique_ptr<dac::Connection> m_connection;
    bool m_schemaReady = false;
    AccountCrypto::ProfileKey m_key;
};
