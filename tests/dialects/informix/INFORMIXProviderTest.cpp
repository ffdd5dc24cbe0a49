// The Informix provider without a server: name lists, capabilities, registration, the SKIP/FIRST window
// read and rewritten through parsed statements, and the probe, version detection and catalog loading by
// replay through the event-driven metadata provider.
#include "DialectTestSupport.h"
#include "dialects/informix/vqInformixSynProvider.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqEventMetaProvider.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataDataset.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <gtest/gtest.h>

namespace {

// Unlike a hand-filled extender, statements here get their window from SQL text read by the
// Informix provider itself. Provider comes before Context so that it outlives the context that
// points to it.
struct Fixture
{
    TvqInformixSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
    // Writes with the context's default builder and keeps the layout, so callers can compare raw
    // texts or simplify them first.
    QString Text(TSQLSubSelectStatement *Statement) { return Statement->GetSQL(Context.DefaultSQLBuilder()); }
};

// Counts change notifications; the sender is ignored.
struct ChangeCounter
{
    int Count = 0;
    void OnChange(TObject *) { ++Count; }
};

// Stands in for a server's result set. Each inner list is one row, with its values in the order of
// Columns.
std::unique_ptr<TvqMetadataDataset> Rows(const QStringList &Columns, std::vector<QVariantList> Values)
{
    return std::make_unique<TvqMemoryDataset>(Columns, std::move(Values));
}

// The replay handlers compare incoming SQL with these two texts exactly. If the provider's wording
// changes, the handlers throw as a server would for an unknown object, and the tests fail until
// the constants follow.
const char *const kProbe = "select first 1 dbinfo('version', 'full') from systables";
const char *const kMajor = "select first 1 dbinfo('version', 'major') from systables";

} // namespace

TEST(INFORMIXProvider, ListsAndCapabilities)
{
    TvqInformixSyntaxProvider p;
    EXPECT_EQ(p.GetDescription().toStdString(), "Informix");
    EXPECT_EQ(p.ServerVersion(), svInformixDS11);
    EXPECT_EQ(p.GetIdentCaseSens(), icsNonSensitive);
    EXPECT_EQ(p.GetQuoteBegin().toStdString(), "\"");
    // The stale entry proves that the getters replace the list's content instead of appending. The
    // same list is reused below, so each later check relies on that too, most visibly the one that
    // expects an empty list.
    QStringList list{QStringLiteral("stale")};
    p.GetAsteriskAggregateFunctions(list);
    EXPECT_EQ(list.join(u',').toStdString(), "Count");
    p.GetExtraAggregateFunctions(list);
    EXPECT_TRUE(list.isEmpty());
    p.GetAggregateFunctions(list);
    EXPECT_EQ(list.join(u',').toStdString(), "Avg,Count,Max,Min,Sum,Range,StdEv,Variance");
    p.GetBuiltinFunctionNames(list);
    // The size together with the first and last names pins the table; adding or removing a
    // function means updating this number.
    EXPECT_EQ(list.size(), 67);
    EXPECT_EQ(list.first().toStdString(), "Abs");
    EXPECT_EQ(list.last().toStdString(), "Ifx_Allow_NewLine");
    // The lack of derived tables is also why a window cannot be put around a union, which the
    // rewriting test expects to be refused.
    EXPECT_FALSE(p.SupportsDerivedTables());
    EXPECT_FALSE(p.SupportsDerivedTablesInSubQueries());
    EXPECT_TRUE(p.SupportsSchemas());
    EXPECT_TRUE(p.SupportsResultOffset());
    EXPECT_TRUE(p.SupportsResultCount());
    EXPECT_TRUE(p.CanDetectServerVersion());
    EXPECT_TRUE(p.GetPropertiesFormClass(nullptr).isEmpty());
    // "national character" takes a length like the other character types.
    for (const char *t : {"char", "CHARACTER", "nchar", "national char", "National Character", "nvarchar",
                          "VARCHAR", "char varying", "character varying"})
        EXPECT_FALSE(p.IsSizelessType(QString::fromLatin1(t))) << t;
    // Names are matched whole, so the misspelt last entry is not taken for a character type and
    // counts as sizeless.
    for (const char *t : {"INTEGER", "lvarchar", "decimal", "national chararacter"})
        EXPECT_TRUE(p.IsSizelessType(QString::fromLatin1(t))) << t;

    ChangeCounter changes;
    p.ChangeEvent()->AddMethod<&ChangeCounter::OnChange>(&changes);
    p.SetServerVersion(svInformixDS9);
    // Setting the version it already has must not notify again: two calls with svInformixDS9 after
    // the default svInformixDS11 give one change.
    p.SetServerVersion(svInformixDS9);
    EXPECT_EQ(changes.Count, 1);
    TvqInformixSyntaxProvider copy;
    copy.Assign(&p);
    EXPECT_EQ(copy.ServerVersion(), svInformixDS9);
}

// Checks neighbouring positions in the global list, so a dialect inserted between these three
// breaks the test.
TEST(INFORMIXProvider, RegisteredBetweenAccessAndFirebird)
{
    RegisterSyntaxProviders();
    const TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    int access = -1, informix = -1, firebird = -1;
    for (int i = 0; i < list.Count(); ++i) {
        if (list.GetItem(i).Name == u"TvqMSAccessSyntaxProvider")
            access = i;
        if (list.GetItem(i).Name == u"TvqInformixSyntaxProvider")
            informix = i;
        if (list.GetItem(i).Name == u"TvqFirebirdSyntaxProvider")
            firebird = i;
    }
    // Without this check a missing Access entry would leave access at -1, and Informix at 0
    // followed by Firebird at 1 would still pass.
    ASSERT_GE(access, 0);
    EXPECT_EQ(informix, access + 1);
    EXPECT_EQ(firebird, informix + 1);
}

// Covers the path from SQL text through the parser to the provider's window. Middle 3 after skip 2
// yields count 3 with no offset, because those rows do not begin right after the skipped ones.
TEST(INFORMIXProvider, ReadsTheWindowOfParsedStatements)
{
    struct Case
    {
        const char *Sql;
        bool Limited;
        const char *Offset, *Count;
    } cases[] = {
        {"select skip 10 first 5 * from t", true, "10", "5"},
        {"select first 5 * from t", true, "", "5"},
        {"select skip 2 limit 3 * from t", true, "2", "3"},
        {"select skip 2 middle 3 * from t", true, "", "3"},
        {"select * from t", false, "", ""},
        {"select first 1 a from t union select b from u", false, "", ""},
    };
    Fixture f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Sql);
        std::unique_ptr<TSQLSelectStatement> s = f.Context.ParseSelectStatement(QString::fromLatin1(c.Sql));
        // Placeholder values make an output that was left untouched visible, including in the two
        // cases without a window.
        QString offset = QStringLiteral("x"), count = QStringLiteral("x");
        EXPECT_EQ(f.Provider.GetQueryLimits(s.get(), offset, count), c.Limited);
        EXPECT_EQ(offset.toStdString(), c.Offset);
        EXPECT_EQ(count.toStdString(), c.Count);
    }
}

// Every result reads back the same; a refusal leaves the source as it was.
TEST(INFORMIXProvider, RewritesTheWindowOrRefuses)
{
    // Two empty texts remove the window but keep the rest, as the For Read Only case shows. A
    // union and a parenthesised select are refused even with a valid count, while the last two
    // cases have a plain block and are refused for their number texts.
    struct Case
    {
        const char *Sql, *Offset, *Count;
        const char *Expected; // null: refused
    } cases[] = {
        {"select * from t", "10", "5", "Select Skip 10 First 5 * From t"},
        {"select distinct a from t order by a", "", "5", "Select First 5 Distinct a From t Order By a"},
        {"select skip 1 middle 2 a from t", "4", "", "Select Skip 4 a From t"},
        {"select first 2 a from t for read only", "", "", "Select a From t For Read Only"},
        {"select a from t union select b from u", "", "5", nullptr},
        {"(select a from t)", "", "5", nullptr},
        {"select a from t", "", "1 or 1=1", nullptr},
        {"select a from t", "-1", "", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Sql + std::string(" / ") + c.Offset + " / " + c.Count);
        // A fresh fixture per case keeps one rewrite or refusal from influencing the next.
        Fixture f;
        std::unique_ptr<TSQLSelectStatement> s = f.Context.ParseSelectStatement(QString::fromLatin1(c.Sql));
        const QString before = f.Text(s.get());
        if (!c.Expected) {
            EXPECT_THROW(f.Provider.TransformQueryLimits(s.get(), QString::fromLatin1(c.Offset),
                                                         QString::fromLatin1(c.Count)),
                         Exception);
            // An exception must not leave a half-changed statement behind, so the source is
            // written again after the refusal.
            EXPECT_EQ(f.Text(s.get()), before);
            continue;
        }
        std::unique_ptr<TSQLSubSelectStatement> copy = f.Provider.TransformQueryLimits(
            s.get(), QString::fromLatin1(c.Offset), QString::fromLatin1(c.Count));
        ASSERT_TRUE(copy);
        const QString text = f.Text(copy.get());
        EXPECT_EQ(text.simplified().toStdString(), c.Expected);
        EXPECT_EQ(f.Text(s.get()), before);
        std::unique_ptr<TSQLSelectStatement> back = f.Context.ParseSelectStatement(text);
        ASSERT_TRUE(back);
        // Compares the unsimplified texts, so parsing the result and writing it again has to
        // reproduce the layout as well as the words.
        EXPECT_EQ(f.Text(back.get()), text);
    }
}

TEST(INFORMIXProvider, ProbeAndVersionByReplay)
{
    QStringList sent;
    // The handler below captures major and fail by reference and reads them at each query.
    // Changing them between calls makes the same provider object act like a different server.
    QVariant major = 7;
    bool fail = false;
    TvqEventMetadataProvider metadata;
    metadata.OnExecSQLDatasetUR = [&](TvqBaseMetadataProvider *, const QString &sql, const TvqParams &) {
        sent.append(sql);
        if (!fail && sql == QLatin1String(kProbe))
            return Rows({"v"}, {{QStringLiteral("IBM Informix Dynamic Server Version 11.70.FC4")}});
        if (!fail && sql == QLatin1String(kMajor))
            return Rows({"v"}, {{major}});
        // Plays the part of a server rejecting a query. The provider has to turn this into a
        // result of its own, since neither the probe nor version detection may let it escape here.
        throw EvqQueryBuilderError(QStringLiteral("no such object"));
    };
    TvqInformixSyntaxProvider p;
    // A server that answers the probe is only ever compatible, never an exact match.
    EXPECT_EQ(p.IsSupportConnectedServer(&metadata, nullptr), 1);
    EXPECT_EQ(sent.value(0).toStdString(), kProbe);

    // Major 7 maps to the oldest listed version, svInformixDS8, and 12 to svInformixDS11. Text is
    // accepted with blanks around it, so " 9 " gives svInformixDS9. An unreadable value, a null or
    // a failed query falls back to svInformixDS11.
    struct Case
    {
        QVariant Major;
        bool Fail;
        TvqInformixVersion Expected;
    } cases[] = {{7, false, svInformixDS8},
                 {8, false, svInformixDS8},
                 {9, false, svInformixDS9},
                 {10, false, svInformixDS10},
                 {12, false, svInformixDS11},
                 {QStringLiteral(" 9 "), false, svInformixDS9},
                 {QStringLiteral("x"), false, svInformixDS11},
                 {QVariant(), false, svInformixDS11},
                 {10, true, svInformixDS11}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Major.toString().toStdString());
        major = c.Major;
        fail = c.Fail;
        // Starting from svInformixDS9 shows that the svInformixDS11 fallback is really assigned
        // and not left over from the previous case.
        p.SetServerVersion(svInformixDS9);
        // Has to be switched on again for each case, because UpdateServerVersion turns detection
        // off once it has run, even after a failed query.
        p.SetDetectServerVersion(true);
        // Emptied so that the first entry checked below belongs to this case.
        sent.clear();
        p.UpdateServerVersion(&metadata, nullptr);
        EXPECT_EQ(p.ServerVersion(), c.Expected);
        EXPECT_FALSE(p.GetDetectServerVersion());
        EXPECT_EQ(sent.value(0).toStdString(), kMajor);
    }
    fail = true;
    EXPECT_EQ(p.IsSupportConnectedServer(&metadata, nullptr), 0);
    // Having no metadata provider is reported as 3, distinct from the 0 of a probe that was sent
    // and failed.
    EXPECT_EQ(p.IsSupportConnectedServer(nullptr, nullptr), 3);
}

namespace {

// A context over a replaying metadata provider whose catalog holds one table; detection stays on.
struct CatalogFixture
{
    // Sent and Params grow together, one entry per query, so the same index in both describes the
    // same call.
    QStringList Sent;
    std::vector<TvqParams> Params;
    TvqEventMetadataProvider Metadata;
    TvqInformixSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    std::unique_ptr<TvqMetadataContainer> Container;

    CatalogFixture()
    {
        Metadata.OnExecSQLDatasetUR = [this](TvqBaseMetadataProvider *, const QString &sql,
                                             const TvqParams &p) {
            Sent.append(sql);
            Params.push_back(p);
            if (sql == QLatin1String(kMajor))
                return Rows({"v"}, {{10}});
            // A query with this never-true condition only needs to succeed, so it gets an empty
            // result instead of the exception at the end.
            if (sql.contains(QLatin1String("where 0<>0")))
                return Rows({}, {});
            // The first row's name and owner end in blanks, and the last row is a system table
            // owned by informix.
            if (sql.startsWith(QLatin1String("select tabname")))
                return Rows(
                    {"TABLE_NAME", "TABLE_OWNER", "TABLE_TYPE"},
                    {{"orders  ", "shop ", "T"}, {"v_open", "shop", "V"}, {"systables", "informix", "T"}});
            // Informix adds 256 to a column's type code when it is NOT NULL, so 262 is 256 + 6, a
            // serial that refuses nulls, and 13 is a nullable varchar. The field test expects
            // exactly these two readings.
            if (sql.contains(QLatin1String("SYSCOLUMNS c")))
                return Rows({"COLNAME", "COLTYPE", "COLLENGTH"}, {{"id", 262, 4}, {"note", 13, 40}});
            throw EvqQueryBuilderError(QStringLiteral("no such object"));
        };
        Provider.SetDetectServerVersion(true);
        Context.SetSyntaxProvider(&Provider);
        Context.SetMetadataProvider(&Metadata);
        Container = std::make_unique<TvqMetadataContainer>(nullptr, &Context);
        Context.SetMetadataContainer(Container.get());
    }
    // Container is declared last and so destroyed first. Detaching it here keeps the context from
    // holding a pointer to a deleted container during its own destruction.
    ~CatalogFixture() { Context.SetMetadataContainer(nullptr); }
};

} // namespace

TEST(INFORMIXProvider, LoadsObjectsAfterDetectingTheVersion)
{
    CatalogFixture f;
    f.Provider.LoadMetadataObjects(&f.Context, nullptr, f.Container.get(), nullptr, nullptr);
    // Detection is on, so the version query has to come before any catalog query; the replayed
    // major 10 then gives svInformixDS10.
    EXPECT_EQ(f.Sent.value(0).toStdString(), kMajor);
    EXPECT_EQ(f.Provider.ServerVersion(), svInformixDS10);
    ASSERT_TRUE(f.Sent.contains(QStringLiteral(
        "select tabname as TABLE_NAME, owner as TABLE_OWNER, tabtype as TABLE_TYPE from systables")))
        << f.Sent.join('\n').toStdString();
    // Joined into one text and searched by substring, so the check depends neither on the order of
    // the objects nor on blanks padding their names.
    QStringList names;
    for (int i = 0; i < f.Container->Count(); ++i)
        names << f.Container->GetItem(i)->Name()->Text();
    EXPECT_TRUE(names.join(u',').contains(QLatin1String("orders"))) << names.join(u',').toStdString();
    EXPECT_TRUE(names.join(u',').contains(QLatin1String("v_open"))) << names.join(u',').toStdString();
}

TEST(INFORMIXProvider, LoadsFieldsWithBoundNames)
{
    CatalogFixture f;
    auto table = std::make_unique<TvqMetadataTable>(f.Container.get(), &f.Context);
    // AddObject takes ownership of the table, so this plain pointer is kept for the calls after
    // the move.
    TvqMetadataTable *t = table.get();
    // A single quote, a double quote and a blank in the name, and a single quote in the schema,
    // would break the query if they were pasted into its text.
    const QString odd = QStringLiteral("o'x\" t");
    t->SetName(TastTokenIdentifier::CreateWithName(&f.Context, odd, true).get());
    t->SetSchema(TastTokenIdentifier::CreateWithName(&f.Context, QStringLiteral("sh'op"), true).get());
    f.Container->AddObject(std::move(table));
    f.Provider.LoadFieldsByQuery(&f.Context, nullptr, t);
    EXPECT_EQ(f.Sent.value(0).toStdString(), kMajor);
    const QString query = f.Sent.filter(QStringLiteral("SYSCOLUMNS c")).value(0);
    EXPECT_FALSE(query.contains(QLatin1String("o'x"))) << query.toStdString();
    // The parameters carry the names exactly as set, without quoting or doubled quotes, the owner
    // first and the name second.
    EXPECT_EQ(f.Params.back(), (TvqParams{{"owner", "sh'op"}, {"name", odd}}));
    ASSERT_EQ(t->Fields()->Count(), 2);
    EXPECT_EQ(t->Fields()->GetField(0)->FieldTypeName().toStdString(), "Serial");
    EXPECT_FALSE(t->Fields()->GetField(0)->Nullable());
    EXPECT_EQ(t->Fields()->GetField(1)->FieldTypeName().toStdString(), "Varchar");
    EXPECT_TRUE(t->Fields()->GetField(1)->Nullable());
}
