/*
 * Checks that a dialect can be looked up by its aliases as well as its short name, and that the
 * help text agrees with the registered names. Both tests register the providers first, then go
 * through the lookup functions.
 */
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <gtest/gtest.h>

// The names a command line (sql_corpus --dialect, fuzz_sql) takes for a dialect: its short name and the
// names users reach for first, in any case.
TEST(DialectNames, AliasesNameTheDialectOfTheirShortName)
{
    RegisterSyntaxProviders();
    struct Case
    {
        const char *Given;
        const char *ShortName;
    };
    const Case cases[] = {
        {"access", "msaccess"}, {"Access", "msaccess"},   {"postgresql", "pgsql"}, {"postgres", "pgsql"},
        {"interbase", "ib"},    {"firebird", "firebird"}, {"fb", "firebird"},      {"sqlserver", "mssql"},
        {"mariadb", "mysql"},   {"sql-92", "sql92"},      {"SQL-2003", "sql2003"}, {"sql-89", "sql89"},
        {"ase", "sybase"},      {"msaccess", "msaccess"}, {"pgsql", "pgsql"},      {"universal", "universal"},
    };
    // The lookup hands out a separate provider for each name, so the two are compared by
    // description. The assertions come before it because a null provider has none to read.
    for (const Case &c : cases) {
        std::unique_ptr<TvqBaseSyntaxProvider> given = CreateSyntaxProviderByName(QLatin1String(c.Given));
        std::unique_ptr<TvqBaseSyntaxProvider> named = CreateSyntaxProviderByName(QLatin1String(c.ShortName));
        ASSERT_TRUE(given) << c.Given;
        ASSERT_TRUE(named) << c.ShortName;
        EXPECT_EQ(given->GetDescription().toStdString(), named->GetDescription().toStdString()) << c.Given;
    }
    // A name cut short by one letter finds nothing: the lookup does not complete prefixes.
    EXPECT_FALSE(CreateSyntaxProviderByName(QStringLiteral("acces")));
}

// Every alias is listed by the help text, after its dialect's short name.
TEST(DialectNames, HelpListsEveryDialectWithItsAliases)
{
    RegisterSyntaxProviders();
    const QString help = SyntaxProviderNamesHelp();
    for (const QString &name : SyntaxProviderShortNames()) {
        const QStringList aliases = SyntaxProviderAliases(name);
        // The form expected is "ib (interbase)", or the bare short name when there are no aliases.
        const QString entry = aliases.isEmpty()
                                  ? name
                                  : QStringLiteral("%1 (%2)").arg(name, aliases.join(QStringLiteral(", ")));
        EXPECT_TRUE(help.contains(entry)) << entry.toStdString() << " in " << help.toStdString();
    }
    // The closing bracket is left out here and for pgsql, so more aliases may follow; ib must have
    // exactly one.
    EXPECT_TRUE(help.contains(QStringLiteral("msaccess (access")));
    EXPECT_TRUE(help.contains(QStringLiteral("pgsql (postgresql")));
    EXPECT_TRUE(help.contains(QStringLiteral("ib (interbase)")));
}
