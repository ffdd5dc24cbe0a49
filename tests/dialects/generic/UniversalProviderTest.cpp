/*
 * Pins down what the universal dialect provider answers and how those answers move with the server
 * it currently assumes. The tests drive two inputs, the preferred server and the detection switch;
 * quotes, identifier case and the capability flags then follow from the server in force. Later
 * tests cover the provider in use: its name lists, registration, choice of a properties form,
 * copying, and the identifier answers a context remembers on top of it. Two pieces of state
 * outlive a test, the list of registered providers and the static class-chain hook, so the hook is
 * put back after use.
 */
#include "dialects/generic/vqGenericDialects.h"
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Listener for the provider's change event. It ignores the sender and keeps only the number of
// notifications, so a test can tell one event from none or several.
struct ChangeCounter
{
    int Count = 0;
    void OnChange(TObject *) { ++Count; }
};

} // namespace

// The baseline for the tests below: detection starts switched on with MSSQL preferred, and the
// quotes and case rule are already those of MSSQL before any setter runs.
TEST(UniversalProvider, NewProviderAnswersAsMSSQLServer)
{
    TvqUniversalSyntaxProvider p;
    EXPECT_EQ(p.GetQuoteBegin().toStdString(), "[");
    EXPECT_EQ(p.GetQuoteEnd().toStdString(), "]");
    EXPECT_EQ(p.GetIdentCaseSens(), icsNonSensitive);
    EXPECT_EQ(p.PreferredServer(), ustMSSQL);
    EXPECT_TRUE(p.AutoDetectServer());
    EXPECT_EQ(p.GetDescription().toStdString(), "Universal Syntax");
    EXPECT_EQ(p.IsSupportConnectedServer(nullptr, nullptr), 3);
    EXPECT_FALSE(p.CanDetectServerVersion());
    // The condition 0<>0 is false for each row, so the query yields the column descriptions
    // without fetching data.
    EXPECT_EQ(p.GetQueryToLoadFields(QStringLiteral("a"), QStringLiteral("t")).toStdString(),
              "select a from t a where 0<>0");
}

// Preferred and current server are separate states. With detection on, choosing Oracle changes
// only the preference and the opening quote stays "[".
TEST(UniversalProvider, PreferredServerWaitsForTheNextChoiceWhileDetecting)
{
    TvqUniversalSyntaxProvider p;
    p.SetPreferredServer(ustOracle);
    EXPECT_EQ(p.PreferredServer(), ustOracle);
    EXPECT_EQ(p.GetQuoteBegin().toStdString(), "[");
    // Without detection the preferred server is the server at once (an unknown one quotes with ").
    p.SetAutoDetectServer(false);
    // Switching detection off is enough to bring the stored preference into force: Oracle was
    // chosen earlier and is not set again here.
    EXPECT_EQ(p.CurrentServer(), ustOracle);
    EXPECT_EQ(p.GetIdentCaseSens(), icsSensitiveUpperCase);
    p.SetPreferredServer(ustUnknown);
    EXPECT_EQ(p.GetQuoteBegin().toStdString(), "\"");
}

// One row per server, each with a fresh provider so that no answer carries over from the row
// before. The flags are independent of each other: MySQL has databases without schemas, Oracle the
// reverse, and SQLite neither.
TEST(UniversalProvider, DescriptorAnswersFollowTheCurrentServer)
{
    struct Case
    {
        TvqUniversalSyntaxServerType Server;
        // Only the opening quote is compared. It does not settle the case rule: four servers and
        // the unknown one all open with a double quote, yet PostgreSQL folds to lower case and the
        // unknown server is case-insensitive.
        const char *Quote;
        TvqIdentCaseSensitivity Case;
        bool Nested, Cross, ConditionsAsValues, Databases, Schemas;
    } cases[] = {
        {ustMSSQL, "[", icsNonSensitive, false, true, false, true, true},
        {ustMSAccess, "[", icsNonSensitive, true, false, true, false, false},
        {ustMySQL, "`", icsSensitiveUpperCase, false, true, true, true, false},
        {ustOracle, "\"", icsSensitiveUpperCase, false, true, false, false, true},
        {ustPostgreSQL, "\"", icsSensitiveLowerCase, false, true, true, true, true},
        {ustFirebird, "\"", icsSensitiveUpperCase, false, false, false, false, false},
        {ustSQLite, "\"", icsSensitiveUpperCase, false, true, false, false, false},
        {ustUnknown, "\"", icsNonSensitive, false, true, false, true, true},
    };
    for (const Case &c : cases) {
        TvqUniversalSyntaxProvider p;
        // With detection left on, the next call would store the preference only, and each row
        // would still be answered as MSSQL.
        p.SetAutoDetectServer(false);
        p.SetPreferredServer(c.Server);
        EXPECT_EQ(p.GetQuoteBegin().toStdString(), c.Quote) << c.Server;
        EXPECT_EQ(p.GetIdentCaseSens(), c.Case) << c.Server;
        EXPECT_EQ(p.JoinsMustBeNested(), c.Nested) << c.Server;
        EXPECT_EQ(p.SupportsCrossJoin(), c.Cross) << c.Server;
        EXPECT_EQ(p.AllowsConditionsAsValues(), c.ConditionsAsValues) << c.Server;
        EXPECT_EQ(p.SupportsMultipleDatabases(), c.Databases) << c.Server;
        EXPECT_EQ(p.SupportsSchemas(), c.Schemas) << c.Server;
    }
}

// A failed setter must leave the provider as it was, so the server type has to be looked up before
// anything is stored.
TEST(UniversalProvider, UnknownServerTypeRaisesAndChangesNothing)
{
    TvqUniversalSyntaxProvider p;
    try {
        p.SetPreferredServer(static_cast<TvqUniversalSyntaxServerType>(12));
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message().toStdString(),
                  "TvqUniversalSyntaxProvider.FindServerDescriptorByServerType: unknown server type");
    }
    // Runs after the exception was caught: the preference is still the initial MSSQL.
    EXPECT_EQ(p.PreferredServer(), ustMSSQL);
}

// The case rule belongs to the server descriptor. Setting another value does not override it, so
// the getter still gives the MSSQL answer, but listeners are notified once all the same.
TEST(UniversalProvider, IdentifierCaseFollowsTheDescriptor)
{
    TvqUniversalSyntaxProvider p;
    ChangeCounter changes;
    p.ChangeEvent()->AddMethod<&ChangeCounter::OnChange>(&changes);
    p.SetIdentCaseSens(icsSensitiveLowerCase);
    EXPECT_EQ(p.GetIdentCaseSens(), icsNonSensitive);
    EXPECT_EQ(changes.Count, 1);
}

TEST(UniversalProvider, NameListsAndTypes)
{
    TvqUniversalSyntaxProvider p;
    QStringList names;
    p.GetBuiltinFunctionNames(names);
    EXPECT_EQ(names.join(u',').toStdString(),
              "Position,Char_Length,Character_Length,Octet_Length,Bit_Length,Extract,SubString,Upper,Lower,"
              "Convert,Translate,Trim,Current_Time,Current_Timestamp,NullIf,Coalesce");
    // An empty list is a real setting, meaning no built-in functions; it does not bring the
    // default names back.
    p.SetBuiltinFunctionNames(QStringList());
    // The list passed in still holds the names from the first call. It must come back empty, so
    // the getter replaces the caller's content and does not append to it.
    p.GetBuiltinFunctionNames(names);
    EXPECT_TRUE(names.isEmpty());
    QStringList unions;
    p.GetUnionOperators(unions);
    EXPECT_EQ(unions.join(u',').toStdString(), "Union,Union All,Except,Intersect");
    // Types that take a length are recognised here in upper and in lower case, and with a blank
    // inside the name. An empty type name counts as sizeless.
    EXPECT_FALSE(p.IsSizelessType(QStringLiteral("NATIONAL CHARACTER")));
    EXPECT_FALSE(p.IsSizelessType(QStringLiteral("varbinary")));
    EXPECT_TRUE(p.IsSizelessType(QStringLiteral("int")));
    EXPECT_TRUE(p.IsSizelessType(QString()));
}

// Registration is called twice because it may be repeated in one process; the universal provider
// must still head the list.
TEST(UniversalProvider, RegisteredFirstAndFoundByShortName)
{
    RegisterGenericSyntaxProviders();
    RegisterGenericSyntaxProviders();
    // A lower bound, since the list is shared by the whole process and may hold other dialects
    // too. It also guards the access to item 0 below.
    ASSERT_GE(GetSyntaxProvidersList().Count(), 1);
    EXPECT_EQ(GetSyntaxProvidersList().GetItem(0).Name.toStdString(), "TvqUniversalSyntaxProvider");
    EXPECT_EQ(SyntaxProviderShortNames().front().toStdString(), "universal");
    // The short name is "universal", so this lookup shows that letter case is ignored. A name that
    // is not found gives null and no exception.
    std::unique_ptr<TvqBaseSyntaxProvider> p = CreateSyntaxProviderByName(QStringLiteral("Universal"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetDescription().toStdString(), "Universal Syntax");
    EXPECT_FALSE(CreateSyntaxProviderByName(QStringLiteral("nosuch")));
}

// Stand-ins named like the model classes (the model layer is built after the dialects).
struct TvqLink : TObject
{
};
// Its C++ base is plain TObject, so nothing in the type itself leads to TvqDatasource; only the
// class chain installed in the test can make that link.
struct TvqDatasourceTable : TObject
{
};
struct TvqOther : TObject
{
};

// A form name is a model class name followed by "PropsForm". A class without a form and a null
// object both give an empty string, which callers must be ready for.
TEST(UniversalProvider, PropertiesDialogsByModelClass)
{
    TvqUniversalSyntaxProvider p;
    TvqLink link;
    TvqOther other;
    TvqDatasourceTable table;
    EXPECT_EQ(p.GetPropertiesFormClass(&link).toStdString(), "TvqLinkPropsForm");
    EXPECT_TRUE(p.GetPropertiesFormClass(&other).isEmpty());
    EXPECT_TRUE(p.GetPropertiesFormClass(nullptr).isEmpty());
    // Descendants through the model's class chain.
    TvqUniversalSyntaxProvider::SetModelClassChain([](TObject *Object) {
        // The chain runs from the object's own class to its ancestors. For the table it is
        // TvqDatasourceTable, TvqDatasource; the second entry is the one that has a form, giving
        // TvqDatasourcePropsForm.
        QStringList chain{Object->ClassName()};
        if (chain.front() == u"TvqDatasourceTable")
            chain << QStringLiteral("TvqDatasource");
        return chain;
    });
    EXPECT_EQ(p.GetPropertiesFormClass(&table).toStdString(), "TvqDatasourcePropsForm");
    // The hook is static, so it would otherwise stay in force for each provider used later in the
    // process.
    TvqUniversalSyntaxProvider::SetModelClassChain(nullptr);
}

// Detection off and PostgreSQL preferred both differ from a new provider's values, so the copy
// cannot pass by keeping its own defaults.
TEST(UniversalProvider, AssignCopiesTheDialectSettings)
{
    TvqUniversalSyntaxProvider source;
    source.SetBuiltinFunctionNames(QStringList{QStringLiteral("Foo")});
    source.SetAutoDetectServer(false);
    source.SetPreferredServer(ustPostgreSQL);
    source.SetAppendLimitsForFieldsQuery(false);
    TvqUniversalSyntaxProvider copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.BuiltinFunctionNames(), QStringList{QStringLiteral("Foo")});
    EXPECT_FALSE(copy.AutoDetectServer());
    EXPECT_EQ(copy.PreferredServer(), ustPostgreSQL);
    // Copying the preference alone would not be enough: the copy began with MSSQL in force and
    // detection on, so the server in force has to follow as well.
    EXPECT_EQ(copy.CurrentServer(), ustPostgreSQL);
    EXPECT_FALSE(copy.AppendLimitsForFieldsQuery());
}

// A context remembers whether a text reads as one plain identifier; the remembered answer must be the
// one a fresh parse gives, for names, keywords, near-keywords and odd characters alike.
TEST(UniversalProvider, RememberedIdentifierAnswersMatchAFreshParse)
{
    // Near-duplicates are deliberate: "abc", "Abc" and "ABC", or "a " and " a", would expose a
    // memory that mixes up entries by case or trimmed blanks. Others hold a comment, a quoted
    // name, a no-break space or a zero-width space.
    const QStringList names = {
        "abc",   "Abc",    "ABC",   "a1",     "_a",     "a_b",    "1a",       "a$",       "a#",     "#a",
        "@a",    "a.b",    "a b",   " a",     "a ",     "a\tb",   "a-b",      "a--",      "a/*x*/", "\"a\"",
        "[a]",   "`a`",    "'a'",   "select", "SELECT", "Select", "selects",  "from",     "where",  "order",
        "group", "by",     "and",   "or",     "not",    "null",   "is",       "as",       "join",   "on",
        "inner", "left",   "union", "case",   "end",    "count",  "sum",      "max",      "user",   "date",
        "table", "values", "é",     "aé",     "Straße", "日本",   "a\u00a0b", "a\u200bb", "*",      "1",
        "1.5",   ";",      "(",     "a(",
    };
    TvqUniversalSyntaxProvider provider;
    TvqBaseSQLContext remembering;
    remembering.SetSyntaxProvider(&provider);
    // Ask twice, the second round from the remembered answers.
    for (int round = 0; round < 2; ++round)
        for (const QString &name : names) {
            // Built anew for each name, so it has nothing to remember and its answer comes from a
            // parse. Both contexts share one provider, which leaves the memory as the only
            // difference.
            TvqBaseSQLContext fresh;
            fresh.SetSyntaxProvider(&provider);
            EXPECT_EQ(remembering.IsValidIdentifier(name), fresh.IsValidIdentifier(name))
                << qPrintable(name) << " round " << round;
        }
    // Another thread has none of this thread's answers: it reads the context's own table, which grew as
    // the names were asked.
    std::vector<char> answers(size_t(names.size()));
    // The thread is joined in the same statement, so the answers are complete before the loop
    // below reads them and the context is used by one thread at a time.
    std::thread([&] {
        for (qsizetype i = 0; i < names.size(); ++i)
            answers[size_t(i)] = remembering.IsValidIdentifier(names[i]);
    }).join();
    for (qsizetype i = 0; i < names.size(); ++i) {
        TvqBaseSQLContext fresh;
        fresh.SetSyntaxProvider(&provider);
        EXPECT_EQ(bool(answers[size_t(i)]), fresh.IsValidIdentifier(names[i])) << qPrintable(names[i]);
    }
    // The comparisons above would also pass if both contexts were wrong in the same way. These fix
    // the actual values: a plain name is accepted, a keyword and a name with a blank are not.
    EXPECT_TRUE(remembering.IsValidIdentifier("abc"));
    EXPECT_FALSE(remembering.IsValidIdentifier("select"));
    EXPECT_FALSE(remembering.IsValidIdentifier("a b"));
}
