/*
 * Answers what each supported database server can do and routes catalog queries to that server's
 * routines. All the knowledge sits in one table with a row per server kind; the descriptor classes
 * are thin methods, generated by a macro, that look up their row and return a field or call the
 * routine stored there. ServerDescriptorFor maps a server type to a shared descriptor object. A
 * new server kind therefore needs a table row, a macro line, and a static object with its case in
 * that function.
 */
#include "sqlcore/metadata/vqServerDescriptor.h"

#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataLoadEnvironment.h"

#include <array>

namespace {

using ProbeFn = int (*)(TvqMetadataLoadEnvironment &);
using DefaultDatabaseFn = QStringList (*)(TvqMetadataLoadEnvironment &);
using ListFn = bool (*)(TvqMetadataLoadEnvironment &, QStringList &);
using LoadFn = bool (*)(const TvqLoadMetadataArgs &);

// One row per server kind. A null routine is the descriptor's constant answer: 3 for the probe,
// nothing for the default database, False for lists and loads (the caller falls back to the provider).
struct DescriptorRow
{
    // The lookup key. Row returns the first match, so a second row with the same type would never
    // be reached.
    TvqUniversalSyntaxServerType type;
    // How the server treats the case of identifiers; any value but NonSensitive makes the provider
    // load functions build case-sensitive names.
    TvqServerIdentCase identCase;
    // Five adjacent flags of the same type, filled by position. Swapping two of them, here or in a
    // row, still compiles and silently changes the answers.
    bool nestedJoins, crossJoin, conditionsAsValues, multipleDatabases, schemas;
    // Opening and closing identifier quotes. They differ for bracket-style servers and are the
    // same character for the others.
    const char *quoteBegin, *quoteEnd;
    // Asks the connected server whether it is of this kind and passes the routine's number back
    // unchanged.
    ProbeFn probe;
    DefaultDatabaseFn defaultDatabase;
    // Both routines fill a caller's list and report success. They share one type, so the order of
    // the two initializers alone tells schemas from databases.
    ListFn defaultSchemas, databases;
    // Objects and relations also share a signature, with objects first. Everything they need,
    // including the filter and the target, travels in the arguments struct.
    LoadFn objects, relations;
};

using IC = TvqServerIdentCase;

// Rows are filled strictly by position. Read the MS Access row as: nested joins required, no CROSS
// JOIN, conditions allowed as values, no multiple databases, no schemas, bracket quotes, a probe,
// then five null routines. The ustUnknown row must stay last, because Row falls back to the final
// element; insert new servers above it.
const DescriptorRow kRows[] = {
    {ustMSSQL, IC::NonSensitive, false, true, false, true, true, "[", "]", MSSQLIsSupportConnectedServer,
     MSSQLGetDefaultDatabaseName, MSSQLGetDefaultSchemaNames, MSSQLGetDatabasesList, MSSQLLoadMetadataObjects,
     MSSQLLoadMetadataRelations},
    {ustMSAccess, IC::NonSensitive, true, false, true, false, false, "[", "]",
     MSAccessIsSupportConnectedServer, nullptr, nullptr, nullptr, nullptr, nullptr},
    {ustMySQL, IC::SensitiveUpperCase, false, true, true, true, false, "`", "`",
     MySQLIsSupportConnectedServer, MySQLGetDefaultDatabaseName, nullptr, MySQLGetDatabasesList,
     MySQLLoadMetadataObjects, MySQLLoadMetadataRelations},
    {ustOracle, IC::SensitiveUpperCase, false, true, false, false, true, "\"", "\"",
     OracleIsSupportConnectedServer, nullptr, OracleGetDefaultSchemaNames, nullptr, OracleLoadMetadataObjects,
     OracleLoadMetadataRelations},
    {ustPostgreSQL, IC::SensitiveLowerCase, false, true, true, true, true, "\"", "\"",
     PostgreSQLIsSupportConnectedServer, PostgreSQLGetDefaultDatabaseName, PostgreSQLGetDefaultSchemaNames,
     nullptr, PostgreSQLLoadMetadataObjects, PostgreSQLLoadMetadataRelations},
    {ustFirebird, IC::SensitiveUpperCase, false, false, false, false, false, "\"", "\"",
     FirebirdIsSupportConnectedServer, nullptr, nullptr, nullptr, FirebirdLoadMetadataObjects,
     FirebirdLoadMetadataRelations},
    {ustInterbase, IC::SensitiveUpperCase, false, false, false, false, false, "\"", "\"",
     InterbaseIsSupportConnectedServer, nullptr, nullptr, nullptr, InterbaseLoadMetadataObjects,
     InterbaseLoadMetadataRelations},
    {ustDB2, IC::SensitiveUpperCase, false, true, false, true, true, "\"", "\"", DB2IsSupportConnectedServer,
     DB2GetDefaultDatabaseName, DB2GetDefaultSchemaNames, nullptr, DB2LoadMetadataObjects,
     DB2LoadMetadataRelations},
    {ustSybase, IC::NonSensitive, false, true, false, true, true, "[", "]", SybaseIsSupportConnectedServer,
     SybaseGetDefaultDatabaseName, SybaseGetDefaultSchemaNames, SybaseGetDatabasesList,
     SybaseLoadMetadataObjects, SybaseLoadMetadataRelations},
    {ustInformix, IC::SensitiveUpperCase, false, true, false, true, true, "\"", "\"",
     InformixIsSupportConnectedServer, nullptr, nullptr, nullptr, InformixLoadMetadataObjects,
     InformixLoadMetadataRelations},
    // SQLite relations are read from its foreign-key pragmas; the other routines keep the table's answers.
    {ustSQLite, IC::SensitiveUpperCase, false, true, false, false, false, "\"", "\"",
     SQLiteIsSupportConnectedServer, nullptr, nullptr, nullptr, SQLiteLoadMetadataObjects,
     SQLiteLoadMetadataRelations},
    {ustUnknown, IC::NonSensitive, false, true, false, true, true, "\"", "\"", nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr},
};

// Finds the row by a linear scan on every call, which is cheap for a table of twelve rows. It
// returns a reference into the constant table, so the result stays valid for the whole run.
const DescriptorRow &Row(TvqUniversalSyntaxServerType type)
{
    for (const DescriptorRow &row : kRows) {
        if (row.type == type)
            return row;
    }
    // A type without a row gets the last one, ustUnknown, so callers need no failure check. With
    // twelve rows this is index 11.
    return kRows[std::size(kRows) - 1];
}

// Quotes are asked for at every identifier written; a one-character quote is a string made once.
QString QuoteText(const char *quote)
{
    // Filled once, on the first call; C++ makes this initialization of a local static thread-safe,
    // so loading threads may call in at the same time. Returning an entry copies a QString, which
    // shares its text instead of allocating it again.
    static const std::array<QString, 128> kSingle = [] {
        std::array<QString, 128> texts;
        // Starts at 1 because a zero byte marks the end of a string and is no quote; slot 0 stays
        // a null QString and is never returned.
        for (int c = 1; c < 128; ++c)
            texts[c] = QString(QChar(c));
        return texts;
    }();
    // Plain char may be signed. Without the cast, a byte of 128 or more could turn negative, pass
    // the upper bound test and index before the array.
    const auto first = static_cast<unsigned char>(quote[0]);
    // The order matters: quote[1] is read only when quote[0] is not the terminator, so an empty
    // string is not read past its end. For "[" the first byte is 91 and the next is 0, so slot 91
    // is returned.
    if (first != 0 && first < 128 && quote[1] == 0)
        return kSingle[first];
    // Takes whatever the table cannot serve: an empty string, several characters, or a first byte
    // above 127. Latin-1 maps each byte to the code point of the same value.
    return QString::fromLatin1(quote);
}

} // namespace

// Generates the whole set of overrides for one descriptor class; Name is the class and Type the
// row key, so the bodies differ only in the row they read. Optional routines are tested before the
// call: && stops at a null pointer, so the method returns false and leaves the caller's list as it
// was. MS Access, for example, has no databases routine, so its GetDatabasesList answers false
// without running a query. A method added here must also be declared in every class listed below.
#define VQ_DEFINE_SERVER_DESCRIPTOR(Name, Type)                                                              \
    TvqServerIdentCase Name::GetIdentCaseSens() const                                                        \
    {                                                                                                        \
        return Row(Type).identCase;                                                                          \
    }                                                                                                        \
    bool Name::JoinsMustBeNested() const                                                                     \
    {                                                                                                        \
        return Row(Type).nestedJoins;                                                                        \
    }                                                                                                        \
    bool Name::SupportsCrossJoin() const                                                                     \
    {                                                                                                        \
        return Row(Type).crossJoin;                                                                          \
    }                                                                                                        \
    bool Name::AllowsConditionsAsValues() const                                                              \
    {                                                                                                        \
        return Row(Type).conditionsAsValues;                                                                 \
    }                                                                                                        \
    bool Name::SupportsMultipleDatabases() const                                                             \
    {                                                                                                        \
        return Row(Type).multipleDatabases;                                                                  \
    }                                                                                                        \
    bool Name::SupportsSchemas() const                                                                       \
    {                                                                                                        \
        return Row(Type).schemas;                                                                            \
    }                                                                                                        \
    QString Name::GetQuoteBegin() const                                                                      \
    {                                                                                                        \
        return QuoteText(Row(Type).quoteBegin);                                                              \
    }                                                                                                        \
    QString Name::GetQuoteEnd() const                                                                        \
    {                                                                                                        \
        return QuoteText(Row(Type).quoteEnd);                                                                \
    }                                                                                                        \
    TvqUniversalSyntaxServerType Name::ServerType() const                                                    \
    {                                                                                                        \
        return Type;                                                                                         \
    }                                                                                                        \
    int Name::IsSupportConnectedServer(TvqMetadataLoadEnvironment &env) const                                \
    {                                                                                                        \
        return Row(Type).probe ? Row(Type).probe(env) : 3;                                                   \
    }                                                                                                        \
    QStringList Name::GetDefaultDatabaseName(TvqMetadataLoadEnvironment &env) const                          \
    {                                                                                                        \
        return Row(Type).defaultDatabase ? Row(Type).defaultDatabase(env) : QStringList();                   \
    }                                                                                                        \
    bool Name::GetDefaultSchemaNames(TvqMetadataLoadEnvironment &env, QStringList &schemas) const            \
    {                                                                                                        \
        return Row(Type).defaultSchemas && Row(Type).defaultSchemas(env, schemas);                           \
    }                                                                                                        \
    bool Name::GetDatabasesList(TvqMetadataLoadEnvironment &env, QStringList &list) const                    \
    {                                                                                                        \
        return Row(Type).databases && Row(Type).databases(env, list);                                        \
    }                                                                                                        \
    bool Name::LoadMetadataObjects(const TvqLoadMetadataArgs &args) const                                    \
    {                                                                                                        \
        return Row(Type).objects && Row(Type).objects(args);                                                 \
    }                                                                                                        \
    bool Name::LoadMetadataRelations(const TvqLoadMetadataArgs &args) const                                  \
    {                                                                                                        \
        return Row(Type).relations && Row(Type).relations(args);                                             \
    }

// One line per descriptor class. The order is free, unlike in the table, because each class finds
// its row by type.
VQ_DEFINE_SERVER_DESCRIPTOR(TvqUnknownServerDescriptor, ustUnknown)
VQ_DEFINE_SERVER_DESCRIPTOR(TvqMSSQLDescriptor, ustMSSQL)
VQ_DEFINE_SERVER_DESCRIPTOR(TvqMSAccessDescriptor, ustMSAccess)
VQ_DEFINE_SERVER_DESCRIPTOR(TvqMySQLDescriptor, ustMySQL)
VQ_DEFINE_SERVER_DESCRIPTOR(TvqOracleDescriptor, ustOracle)
VQ_DEFINE_SERVER_DESCRIPTOR(TvqPostgreSQLDescriptor, ustPostgreSQL)
VQ_DEFINE_SERVER_DESCRIPTOR(TvqInterbaseDescriptor, ustInterbase)
VQ_DEFINE_SERVER_DESCRIPTOR(TvqFirebirdDescriptor, ustFirebird)
VQ_DEFINE_SERVER_DESCRIPTOR(TvqDB2Descriptor, ustDB2)
VQ_DEFINE_SERVER_DESCRIPTOR(TvqSybaseDescriptor, ustSybase)
VQ_DEFINE_SERVER_DESCRIPTOR(TvqInformixDescriptor, ustInformix)
VQ_DEFINE_SERVER_DESCRIPTOR(TvqSQLiteDescriptor, ustSQLite)

#undef VQ_DEFINE_SERVER_DESCRIPTOR

const TvqServerDescriptor &ServerDescriptorFor(TvqUniversalSyntaxServerType type)
{
    // The descriptors are built once, on the first call, and live until the program ends. Callers
    // get references they do not own, which is why a load environment can keep one as a plain
    // reference member.
    static const TvqMSSQLDescriptor mssql;
    static const TvqMSAccessDescriptor access;
    static const TvqMySQLDescriptor mysql;
    static const TvqOracleDescriptor oracle;
    static const TvqPostgreSQLDescriptor postgresql;
    static const TvqFirebirdDescriptor firebird;
    static const TvqInterbaseDescriptor interbase;
    static const TvqDB2Descriptor db2;
    static const TvqSybaseDescriptor sybase;
    static const TvqInformixDescriptor informix;
    static const TvqSQLiteDescriptor sqlite;
    static const TvqUnknownServerDescriptor unknown;
    // There is no default label, so compilers that check switches over enums can point out a
    // server type that was added but not handled here.
    switch (type) {
    case ustMSSQL:
        return mssql;
    case ustMSAccess:
        return access;
    case ustMySQL:
        return mysql;
    case ustOracle:
        return oracle;
    case ustPostgreSQL:
        return postgresql;
    case ustFirebird:
        return firebird;
    case ustInterbase:
        return interbase;
    case ustDB2:
        return db2;
    case ustSybase:
        return sybase;
    case ustInformix:
        return informix;
    case ustSQLite:
        return sqlite;
    // Leaves the switch to share the final return with values outside the enumerators.
    case ustUnknown:
        break;
    }
    // Matches the fallback in Row: an unrecognized type gets the unknown server's flags, a probe
    // result of 3 and no catalog routines, and the caller never has to deal with a missing
    // descriptor.
    return unknown;
}
