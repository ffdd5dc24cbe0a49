// Catalog routines, one per metadata question and server kind: probe the connected server, read its
// version, default database and schemas, list databases and schemas, load objects, relations and fields.
// The server descriptors forward to them and the vendor dialects call them directly. Every routine runs
// its SQL through the environment's connection; names and masks reach the SQL as bound parameters or as
// quoted identifiers and literals, never raw.
#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class TvqMetadataLoadEnvironment;
class TvqMetadataLoadTarget;
class TvqMetadataFilter;
class TvqMetadataDataset;
struct TvqLoadedField;
class TvqMetadataRecords;

// The arguments every loader takes, in one place (the pieces that call loaders list them in different
// orders).
struct TvqLoadMetadataArgs
{
    TvqLoadMetadataArgs() = default;
    TvqLoadMetadataArgs(TvqMetadataLoadEnvironment *env, TvqMetadataLoadTarget *container,
                        const TvqMetadataFilter *filter, QStringList databaseName = {},
                        QList<bool> databaseQuoted = {})
        : Env(env), Container(container), Filter(filter), DatabaseName(std::move(databaseName)),
          DatabaseQuoted(std::move(databaseQuoted))
    {
    }

    TvqMetadataLoadEnvironment *Env = nullptr; // context, providers and the connection to run on
    TvqMetadataLoadTarget *Container = nullptr;
    const TvqMetadataFilter *Filter = nullptr;
    QStringList DatabaseName; // unquoted parts; empty: the current database
    // Per part of DatabaseName: whether it was written quoted (its letter case counts). A part without a
    // flag counts as quoted. An unquoted part is written as it was typed and compared in the server's
    // case, as the server itself reads it.
    QList<bool> DatabaseQuoted;
};

class TSQLQualifiedName;
// DatabaseName and DatabaseQuoted from the model's name (nil or empty: the current database).
void SetDatabaseName(TvqLoadMetadataArgs &args, const TSQLQualifiedName *name);

// Shared helpers.
int FindFirstTextField(const TvqMetadataDataset &dataset);
QString GetFieldText(const TvqMetadataDataset &dataset, int field);

// Information schema and MS SQL Server.
bool InformationSchemaLoadMetadataObjects(const TvqLoadMetadataArgs &args);
bool InformationSchemaLoadMetadataRelations(const TvqLoadMetadataArgs &args);
QStringList InformationSchemaGetDefaultDatabaseName(TvqMetadataLoadEnvironment &env);
int MSSQLIsSupportConnectedServer(TvqMetadataLoadEnvironment &env);
int MSSQLGetServerVersion(TvqMetadataLoadEnvironment &env);
QStringList MSSQLGetDefaultDatabaseName(TvqMetadataLoadEnvironment &env);
bool MSSQLGetDefaultSchemaNames(TvqMetadataLoadEnvironment &env, QStringList &schemas);
bool MSSQLGetDatabasesList(TvqMetadataLoadEnvironment &env, QStringList &list);
bool MSSQLGetSchemasList(TvqMetadataLoadEnvironment &env, QStringList &schemas,
                         const QStringList &databaseName);
bool MSSQLLoadMetadataObjects(const TvqLoadMetadataArgs &args);
bool MSSQLLoadMetadataRelations(const TvqLoadMetadataArgs &args);

// MySQL and MariaDB.
int MySQLIsSupportConnectedServer(TvqMetadataLoadEnvironment &env);
int MySQLVersionToInt(const QString &text);
int MySQLGetServerVersion(TvqMetadataLoadEnvironment &env);
QStringList MySQLGetDefaultDatabaseName(TvqMetadataLoadEnvironment &env);
bool MySQLGetDatabasesList(TvqMetadataLoadEnvironment &env, QStringList &list);
bool MySQLLoadMetadataObjects(const TvqLoadMetadataArgs &args);
bool MySQLLoadMetadataRelations(const TvqLoadMetadataArgs &args);
bool MySQLLoadTableFields(TvqMetadataLoadEnvironment &env, const QStringList &database, const QString &table,
                          std::vector<TvqLoadedField> &fields);
// The fields of every loaded table and view at once.
bool MySQLLoadAllFields(TvqMetadataLoadEnvironment &env, const QStringList &database,
                        TvqMetadataRecords &records);

// Oracle.
int OracleIsSupportConnectedServer(TvqMetadataLoadEnvironment &env);
int OracleGetServerVersion(TvqMetadataLoadEnvironment &env);
bool OracleGetDefaultSchemaNames(TvqMetadataLoadEnvironment &env, QStringList &schemas);
bool OracleGetSchemasList(TvqMetadataLoadEnvironment &env, QStringList &schemas,
                          const QStringList &databaseName);
bool OracleLoadMetadataObjects(const TvqLoadMetadataArgs &args);
bool OracleLoadMetadataRelations(const TvqLoadMetadataArgs &args);

// MS Access.
int MSAccessIsSupportConnectedServer(TvqMetadataLoadEnvironment &env);

// PostgreSQL.
int PostgreSQLIsSupportConnectedServer(TvqMetadataLoadEnvironment &env);
QStringList PostgreSQLGetDefaultDatabaseName(TvqMetadataLoadEnvironment &env);
bool PostgreSQLGetDefaultSchemaNames(TvqMetadataLoadEnvironment &env, QStringList &schemas);
bool PostgreSQLGetSchemasList(TvqMetadataLoadEnvironment &env, QStringList &schemas,
                              const QStringList &databaseName);
bool PostgreSQLLoadMetadataObjects(const TvqLoadMetadataArgs &args);
bool PostgreSQLLoadMetadataRelations(const TvqLoadMetadataArgs &args);
bool PostgreSQLLoadTableFields(TvqMetadataLoadEnvironment &env, const QString &schema, const QString &table,
                               std::vector<TvqLoadedField> &fields);
bool PostgreSQLLoadAllFields(TvqMetadataLoadEnvironment &env, TvqMetadataRecords &records);

// InterBase and Firebird.
int InterbaseIsSupportConnectedServer(TvqMetadataLoadEnvironment &env);
int FirebirdIsSupportConnectedServer(TvqMetadataLoadEnvironment &env);
bool InterbaseLoadMetadataObjects(const TvqLoadMetadataArgs &args);
bool FirebirdLoadMetadataObjects(const TvqLoadMetadataArgs &args);
bool InterbaseLoadMetadataRelations(const TvqLoadMetadataArgs &args);
bool FirebirdLoadMetadataRelations(const TvqLoadMetadataArgs &args);
bool FirebirdLoadTableFields(TvqMetadataLoadEnvironment &env, const QString &table,
                             std::vector<TvqLoadedField> &fields);
bool FirebirdLoadAllFields(TvqMetadataLoadEnvironment &env, TvqMetadataRecords &records);

// DB2. The iSeries catalog (QSYS2) has one routine under two names.
int DB2IsSupportConnectedServer(TvqMetadataLoadEnvironment &env);
QStringList DB2GetDefaultDatabaseName(TvqMetadataLoadEnvironment &env);
bool DB2GetDefaultSchemaNames(TvqMetadataLoadEnvironment &env, QStringList &schemas);
bool DB2GetSchemasList(TvqMetadataLoadEnvironment &env, QStringList &schemas,
                       const QStringList &databaseName);
bool DB2LoadMetadataObjects(const TvqLoadMetadataArgs &args);
bool DB2iSeriesLoadMetadataObjects(const TvqLoadMetadataArgs &args);
inline constexpr auto &DB2Qsys2LoadMetadataObjects = DB2iSeriesLoadMetadataObjects;
bool DB2LoadMetadataRelations(const TvqLoadMetadataArgs &args);

// Sybase SQL Anywhere and Adaptive Server Enterprise.
bool SybaseIsASA(TvqMetadataLoadEnvironment &env);
bool SybaseIsASE(TvqMetadataLoadEnvironment &env);
int SybaseIsSupportConnectedServer(TvqMetadataLoadEnvironment &env);
QStringList SybaseGetDefaultDatabaseName(TvqMetadataLoadEnvironment &env);
bool SybaseGetDefaultSchemaNames(TvqMetadataLoadEnvironment &env, QStringList &schemas);
bool SybaseGetDatabasesList(TvqMetadataLoadEnvironment &env, QStringList &list);
bool SybaseGetSchemasList(TvqMetadataLoadEnvironment &env, QStringList &schemas,
                          const QStringList &databaseName);
bool SybaseLoadMetadataObjects(const TvqLoadMetadataArgs &args);
bool SybaseLoadMetadataRelations(const TvqLoadMetadataArgs &args);
bool SybaseASALoadMetadataRelations(const TvqLoadMetadataArgs &args);
bool SybaseASELoadMetadataRelations(const TvqLoadMetadataArgs &args);

// Informix.
int InformixIsSupportConnectedServer(TvqMetadataLoadEnvironment &env);
int InformixGetServerVersion(TvqMetadataLoadEnvironment &env);
bool InformixGetSchemasList(TvqMetadataLoadEnvironment &env, QStringList &schemas,
                            const QStringList &databaseName);
bool InformixLoadMetadataObjects(const TvqLoadMetadataArgs &args);
bool InformixLoadMetadataRelations(const TvqLoadMetadataArgs &args);

// SQLite.
int SQLiteIsSupportConnectedServer(TvqMetadataLoadEnvironment &env);
QStringList SQLiteGetDefaultDatabaseName();
bool SQLiteGetDatabasesList(TvqMetadataLoadEnvironment &env, QStringList &list);
bool SQLiteLoadMetadataObjects(const TvqLoadMetadataArgs &args);
bool SQLiteLoadMetadataRelations(const TvqLoadMetadataArgs &args);
bool SQLiteLoadTableFields(TvqMetadataLoadEnvironment &env, const QStringList &database, const QString &table,
                           std::vector<TvqLoadedField> &fields);
bool SQLiteLoadAllFields(TvqMetadataLoadEnvironment &env, const QStringList &database,
                         TvqMetadataRecords &records);
