// The metadata filter: SQL conditions, the in-memory test, and that both accept the same objects.
#include "metadata_fixture.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataFilter.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// The defaults describe an include item for all kinds with case-sensitive masks, so most cases
// need to give only the two masks. The cases fill the members by position, so their order matters.
struct ItemSpec
{
    QString Schema;
    QString Object;
    bool Exclude = false;
    TvqMetadataFilterApplyForSet ApplyFor = vqApplyForAll;
    bool SchemaCaseSensitive = true;
    bool ObjectCaseSensitive = true;
};

// Items are appended to what the filter already holds, so a test that needs a clean filter has to
// create a new one for each case.
void Fill(TvqMetadataFilter &Filter, const std::vector<ItemSpec> &Items)
{
    for (const ItemSpec &spec : Items) {
        TvqMetadataFilterItem *item = Filter.Add();
        item->SchemaMask = spec.Schema;
        item->ObjectMask = spec.Object;
        item->Exclude = spec.Exclude;
        item->ApplyFor = spec.ApplyFor;
        item->SchemaMaskCaseSensitive = spec.SchemaCaseSensitive;
        item->ObjectMaskCaseSensitive = spec.ObjectCaseSensitive;
    }
}

// S and O stand in for the schema and object columns and upper for the case function, which keeps
// the expected conditions short.
QString Condition(const std::vector<ItemSpec> &Items, TvqMetadataFilterApplyFor Kind = mfTables)
{
    TvqMetadataFilter filter;
    Fill(filter, Items);
    return BuildCondition(&filter, QStringLiteral("upper"), QStringLiteral("S"), QStringLiteral("O"), Kind);
}

TEST(MetadataFilter, Conditions)
{
    // A mask of a single "%" restricts nothing and adds no term, so this item yields a condition
    // on the schema alone.
    const ItemSpec dbo{QStringLiteral("dbo"), QStringLiteral("%")};
    ItemSpec dboNoCase = dbo;
    dboNoCase.SchemaCaseSensitive = false;
    const ItemSpec tmp{QStringLiteral("%"), QStringLiteral("tmp%")};
    const ItemSpec excludeLog{QStringLiteral("%"), QStringLiteral("log_"), true};
    const ItemSpec excludeBoth{QStringLiteral("x"), QStringLiteral("y"), true};
    const ItemSpec excludeAll{QStringLiteral("%"), QString(), true};
    // An item counts only for the kinds it applies to. Asked for views, this one drops out, and
    // with no item left the condition is empty.
    ItemSpec tablesOnly = dbo;
    tablesOnly.ApplyFor = vqApplyForBit(mfTables);
    // Include items are joined with "or", and the exclude items follow with "and". For dbo, tmp%
    // and the excluded log_, a row needs the schema dbo or a name starting with tmp, and its name
    // must not be log plus one character. An empty result means that nothing is restricted.
    struct Case
    {
        std::vector<ItemSpec> Items;
        TvqMetadataFilterApplyFor Kind;
        QString Expected;
    } cases[] = {
        {{}, mfTables, QString()},
        {{dbo}, mfTables, QStringLiteral("(S like 'dbo')")},
        {{dboNoCase}, mfTables, QStringLiteral("(upper(S) like upper('dbo'))")},
        {{tablesOnly}, mfViews, QString()},
        {{dbo, tmp, excludeLog},
         mfTables,
         QStringLiteral("((S like 'dbo')or(O like 'tmp%'))and((O not like 'log_'))")},
        {{ItemSpec{QStringLiteral("a"), QStringLiteral("b")}},
         mfTables,
         QStringLiteral("((S like 'a'))and((O like 'b'))")},
        // An exclude item with both masks excludes what matches both, as in memory.
        {{excludeBoth},
         mfTables,
         QStringLiteral("(not(((S is not null and (S like 'x')))and((O like 'y'))))")},
        // A NULL schema is the empty name in memory: a schema exclude keeps it, a schema mask matching the
        // empty name includes it.
        {{ItemSpec{QStringLiteral("dbo"), QStringLiteral("%"), true}},
         mfTables,
         QStringLiteral("(S is null or (S not like 'dbo'))")},
        {{ItemSpec{QStringLiteral("%%"), QStringLiteral("%")}},
         mfTables,
         QStringLiteral("(S is null or (S like '%%'))")},
        // An exclude item without masks excludes every object of its kinds, as in memory.
        {{dbo, excludeAll}, mfTables, QStringLiteral("((S like 'dbo'))and((1=0))")},
        // An include item without masks includes everything, so the others restrict nothing.
        {{dbo, ItemSpec{QStringLiteral("%"), QStringLiteral("%")}}, mfTables, QString()},
        // Literal runs stay literal in SQL: the wildcard inside is escaped.
        {{ItemSpec{QStringLiteral("%"), QStringLiteral("[a_b]%")}},
         mfTables,
         QStringLiteral("(O like 'a!_b%' escape '!')")},
        {{ItemSpec{QStringLiteral("%"), QStringLiteral("\"100%\"!")}},
         mfTables,
         QStringLiteral("(O like '100!%!!' escape '!')")},
        // Quotes in masks are doubled inside the literal.
        {{ItemSpec{QStringLiteral("o'brien"), QStringLiteral("%")}},
         mfTables,
         QStringLiteral("(S like 'o''brien')")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Condition(c.Items, c.Kind), c.Expected) << c.Expected.toStdString();
}

// The second argument replaces "%" and the third replaces "_", but only outside literal runs.
// Brackets and double quotes enclose such runs and are dropped from the result. An unclosed
// bracket runs to the end, so "x[a_b" gives "xa_b" with its underscore kept.
TEST(MetadataFilter, ConvertFilterMask)
{
    struct Case
    {
        QString Mask;
        QString Expected;
    } cases[] = {
        {QStringLiteral("a%b_"), QStringLiteral("a*b?")},
        {QStringLiteral("[a_b]"), QStringLiteral("a_b")},
        {QStringLiteral("x[a_b"), QStringLiteral("xa_b")},
        {QStringLiteral("\"%\"_"), QStringLiteral("%?")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConvertFilterMask(c.Mask, QStringLiteral("*"), QStringLiteral("?")), c.Expected);
}

// A filter without items accepts everything, and one with include items accepts only what they
// match. The missing schema acts as an empty name: "dbo" rejects it and "%" accepts it. An exclude
// item with two masks needs both to match, so x.y is dropped while x.z stays.
TEST(MetadataFilter, MatchesInMemory)
{
    const ItemSpec dbo{QStringLiteral("dbo"), QStringLiteral("%")};
    const ItemSpec anySchema{QStringLiteral("%"), QStringLiteral("%")};
    struct Case
    {
        std::vector<ItemSpec> Items;
        QString Schema, Object;
        bool Expected;
    } cases[] = {
        {{}, QStringLiteral("x"), QStringLiteral("t"), true},
        {{dbo}, QStringLiteral("dbo"), QStringLiteral("t"), true},
        {{dbo}, QStringLiteral("DBO"), QStringLiteral("t"), false},
        {{dbo}, QString(), QStringLiteral("t"), false},
        {{anySchema}, QString(), QStringLiteral("t"), true},
        {{ItemSpec{QStringLiteral("%"), QStringLiteral("%"), true}},
         QStringLiteral("a"),
         QStringLiteral("b"),
         false},
        {{ItemSpec{QStringLiteral("x"), QStringLiteral("y"), true}},
         QStringLiteral("x"),
         QStringLiteral("z"),
         true},
        {{ItemSpec{QStringLiteral("x"), QStringLiteral("y"), true}},
         QStringLiteral("x"),
         QStringLiteral("y"),
         false},
    };
    for (const Case &c : cases) {
        TvqMetadataFilter filter;
        Fill(filter, c.Items);
        EXPECT_EQ(MatchesNames(&filter, mfTables, c.Schema, c.Object), c.Expected)
            << c.Schema.toStdString() << "." << c.Object.toStdString();
    }
}

TEST(MetadataFilter, MatchesObjectsByKind)
{
    TestMetadataContext context;
    auto fixture = BuildFixtureContainer(&context);
    TvqMetadataFilter filter;
    // Both masks match everything, so only the kind limits this exclude item: it removes views and
    // leaves the other classes alone.
    ItemSpec viewsOut{QStringLiteral("%"), QStringLiteral("%"), true, vqApplyForBit(mfViews)};
    Fill(filter, {viewsOut});
    int kept = 0;
    for (int i = 0; i < fixture->Count(); ++i)
        kept += Matches(&filter, fixture->GetItem(i)) ? 1 : 0;
    // The fixture holds exactly one view among its seven objects, so six remain. Adding another
    // view to the fixture would break this count.
    EXPECT_EQ(kept, fixture->Count() - 1);
}

// Runs the SQL condition on a real server against a catalog of names and compares with Matches.
TEST(MetadataFilter, SqlAndMemoryAcceptTheSameObjects)
{
    const QString connectionName = QStringLiteral("metadata_filter_test");
    {
        // The connection and the query live in an inner block because Qt requires them to be gone
        // before removeDatabase is called for that name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("pragma case_sensitive_like = on")));
        ASSERT_TRUE(
            q.exec(QStringLiteral("create table catalog (id integer primary key, s text, o text not null)")));
        // A null QString stands for a catalog row whose schema is NULL; in memory it is the empty name.
        const QStringList schemas{QStringLiteral("dbo"),
                                  QStringLiteral("DBO"),
                                  QStringLiteral("sales"),
                                  QStringLiteral("a_b"),
                                  QStringLiteral("axb"),
                                  QStringLiteral(""),
                                  QString()};
        // The names come in near pairs that expose a wrong wildcard or escape. log1 and log12
        // differ under "log_", and 100% and 1000 differ only if the percent sign is taken
        // literally. The others bring a quote and the escape character "!" into the data.
        const QStringList objects{
            QStringLiteral("orders"), QStringLiteral("Orders"), QStringLiteral("log1"),
            QStringLiteral("log12"),  QStringLiteral("tmp_x"),  QStringLiteral("o'brien"),
            QStringLiteral("100%"),   QStringLiteral("1000"),   QStringLiteral("x!y")};
        std::vector<std::pair<QString, QString>> names;
        for (const QString &s : schemas)
            for (const QString &o : objects) {
                q.prepare(QStringLiteral("insert into catalog values (?, ?, ?)"));
                // The id is taken before the pair is appended, so it equals the pair's index in
                // names. The comparison below uses it to get from a row back to its names.
                q.addBindValue(int(names.size()));
                // A null string is bound as an explicit null variant so that the column really
                // holds NULL. The empty, non-null schema is stored as text, which gives the
                // catalog both forms.
                q.addBindValue(s.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s));
                q.addBindValue(o);
                names.emplace_back(s, o);
                ASSERT_TRUE(q.exec());
            }
        // After the two masks come the exclude flag, the kinds and the case flags for schema and
        // object. Pairs of filters differ in one point: "[a_b]" must accept only a_b, while "a_b"
        // accepts axb too.
        const std::vector<std::vector<ItemSpec>> filters = {
            {{QStringLiteral("dbo"), QStringLiteral("%")}},
            {{QStringLiteral("dbo"), QStringLiteral("%"), false, vqApplyForAll, false}},
            {{QStringLiteral("%"), QStringLiteral("log_"), true}},
            {{QStringLiteral("dbo"), QStringLiteral("ord%"), true, vqApplyForAll, true, false}},
            {{QStringLiteral("[a_b]"), QStringLiteral("%")}},
            {{QStringLiteral("a_b"), QStringLiteral("%")}},
            {{QStringLiteral("%"), QStringLiteral("\"100%\"")}},
            {{QStringLiteral("%"), QStringLiteral("o'brien")}, {QStringLiteral("%"), QStringLiteral("x!y")}},
            {{QStringLiteral("sales"), QStringLiteral("%")},
             {QStringLiteral("%"), QStringLiteral("%"), true}},
            {{QStringLiteral("sales"), QStringLiteral("%")}, {QStringLiteral("%"), QStringLiteral("%")}},
            {{QStringLiteral("d%"), QStringLiteral("%s")},
             {QStringLiteral("%"), QStringLiteral("tmp%")},
             {QStringLiteral("DBO"), QStringLiteral("Orders"), true}},
            // Schema excludes and empty-matching schema masks, where NULL schemas must act as the empty name.
            {{QStringLiteral("dbo"), QStringLiteral("%"), true}},
            {{QStringLiteral("dbo"), QStringLiteral("%"), true, vqApplyForAll, false}},
            {{QStringLiteral("%%"), QStringLiteral("%")}},
            {{QStringLiteral("%%"), QStringLiteral("log%"), true}},
            {{QStringLiteral("%%"), QStringLiteral("%"), true}},
            {{QStringLiteral("s%"), QStringLiteral("%")}, {QStringLiteral("%%"), QStringLiteral("tmp%")}},
            {{QStringLiteral("%"), QStringLiteral("ord%")},
             {QStringLiteral("dbo"), QStringLiteral("log%"), true}},
        };
        for (const auto &items : filters) {
            TvqMetadataFilter filter;
            Fill(filter, items);
            const QString condition = BuildCondition(&filter, QStringLiteral("upper"), QStringLiteral("s"),
                                                     QStringLiteral("o"), mfTables);
            QString sql = QStringLiteral("select id from catalog");
            // An empty condition means no restriction, so the where clause is left out; a bare
            // "where" would be a syntax error.
            if (!condition.isEmpty())
                sql += QStringLiteral(" where ") + condition;
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
            std::set<int> fromSql;
            while (q.next())
                fromSql.insert(q.value(0).toInt());
            // All the names are checked, not just the returned rows, so a row missing from the SQL
            // result is noticed as well as one too many.
            for (int id = 0; id < int(names.size()); ++id) {
                const auto &name = names[size_t(id)];
                EXPECT_EQ(fromSql.count(id) == 1, MatchesNames(&filter, mfTables, name.first, name.second))
                    << sql.toStdString() << " for "
                    << (name.first.isNull() ? "NULL" : name.first.toStdString()) << "."
                    << name.second.toStdString();
            }
        }
    }
    // Runs after the inner block has closed, when no connection or query object uses the name any
    // more.
    QSqlDatabase::removeDatabase(connectionName);
}

} // namespace
