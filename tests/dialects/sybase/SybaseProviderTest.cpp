// The Sybase provider without a server: name lists, capabilities and version gates, row limits read
// and rewritten, and the probe, version and fields query by replay through the event-driven metadata
// provider.
#include "dialects/sybase/vqSybaseSynProvider.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/ast/astQualifiedName.h"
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

// The context is given a pointer to the provider, so Provider is declared first: members are
// destroyed in reverse order, and the provider outlives the context.
struct Fixture
{
    TvqSybaseSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
    QString Text(TSQLSubSelectStatement *Statement) { return Statement->GetSQL(Context.DefaultSQLBuilder()); }
};

// A listener whose address is handed to the provider's change event, so it has to live as long as
// changes may be reported to it.
struct ChangeCounter
{
    int Count = 0;
    void OnChange(TObject *) { ++Count; }
};

// The field of that name in Object, or null.
const TvqMetadataField *FieldNamed(TvqMetadataObject *Object, const QString &Name)
{
    // The comparison is exact, case included, against the name without its quotes; with two fields
    // of one name the first is returned.
    for (int i = 0; i < Object->Fields()->Count(); ++i)
        if (Object->Fields()->GetField(i)->NameStrNotQuoted() == Name)
            return Object->Fields()->GetField(i);
    return nullptr;
}

// Builds the in-memory answer to a replayed query: one inner list per row, its values in the order
// of Columns. Values is taken by value so that it can be moved into the dataset.
std::unique_ptr<TvqMetadataDataset> Rows(const QStringList &Columns, std::vector<QVariantList> Values)
{
    return std::make_unique<TvqMemoryDataset>(Columns, std::move(Values));
}

} // namespace

TEST(SybaseProvider, NameListsAndCapabilities)
{
    TvqSybaseSyntaxProvider p;
    EXPECT_EQ(p.GetDescription().toStdString(), "Sybase ASA/ASE");
    EXPECT_EQ(p.ServerVersion(), svSybaseASA);
    EXPECT_EQ(p.DefaultSchema().toStdString(), "dbo");
    EXPECT_TRUE(p.GetDetectServerVersion());
    // The setter is called with another mode and the getter must still report the names as
    // case-insensitive: the dialect does not take this setting.
    p.SetIdentCaseSens(icsSensitiveLowerCase);
    EXPECT_EQ(p.GetIdentCaseSens(), icsNonSensitive);
    EXPECT_EQ(p.GetQuoteBegin().toStdString(), "[");
    EXPECT_EQ(p.GetQuoteEnd().toStdString(), "]");
    // The same list goes to one getter after another without being cleared here. The exact
    // comparisons therefore also prove that a getter replaces the earlier content instead of
    // adding to it.
    QStringList list;
    p.GetAsteriskAggregateFunctions(list);
    EXPECT_EQ(list.join(u',').toStdString(), "Count,Count_Big");
    p.GetAggregateFunctions(list);
    EXPECT_EQ(list.join(u',').toStdString(), "Avg,Count,List,Max,Min,Sum");
    p.GetExtraAggregateFunctions(list);
    EXPECT_EQ(list.join(u',').toStdString(), "StdDev,StdDev_Pop,StdDev_Samp,Var_Pop,Var_Samp,Variance");
    p.GetBuiltinFunctionNames(list);
    EXPECT_EQ(list.size(), 183);
    EXPECT_EQ(list.first().toStdString(), "Cast");
    EXPECT_EQ(list.last().toStdString(), "TextPtr");
    p.GetComparisonOperators(list);
    EXPECT_EQ(list.join(u' ').toStdString(), "= < <= > >= <> != !> !<");
    p.GetUnionOperators(list);
    EXPECT_EQ(list.join(u',').toStdString(), "Union,Union All,Except,Intersect");
    EXPECT_TRUE(p.SupportsCTE());
    EXPECT_TRUE(p.SupportsAsteriskOuterJoin());
    EXPECT_TRUE(p.SupportsSchemas());
    EXPECT_TRUE(p.SupportsResultCount());
    EXPECT_FALSE(p.SupportsResultOffset());
    // The mixed spellings show that the lookup ignores case. Only the listed spellings take a
    // size: "char" does, while "character" below counts as sizeless.
    for (const char *t : {"char", "NCHAR", "varchar", "nvarchar", "Binary", "varbinary"})
        EXPECT_FALSE(p.IsSizelessType(QString::fromLatin1(t))) << t;
    for (const char *t : {"int", "text", "datetime", "character"})
        EXPECT_TRUE(p.IsSizelessType(QString::fromLatin1(t))) << t;

    // A new provider starts as ASA, so the first call changes the version and notifies, while the
    // second sets the same value and must stay silent: two calls, one notification.
    ChangeCounter changes;
    p.ChangeEvent()->AddMethod<&ChangeCounter::OnChange>(&changes);
    p.SetServerVersion(svSybaseASE);
    p.SetServerVersion(svSybaseASE);
    EXPECT_EQ(changes.Count, 1);
    // The offered operators follow the version: ASE loses Except and Intersect, and common table
    // expressions with them.
    p.GetUnionOperators(list);
    EXPECT_EQ(list.join(u',').toStdString(), "Union,Union All");
    EXPECT_FALSE(p.SupportsCTE());

    // A new provider would report ASA, so the ASE seen here can only have come through Assign.
    TvqSybaseSyntaxProvider copy;
    copy.Assign(&p);
    EXPECT_EQ(copy.ServerVersion(), svSybaseASE);
}

TEST(SybaseProvider, RegisteredAfterDB2)
{
    RegisterSyntaxProviders();
    const TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    // -1 means not found. Sybase has to be in the list directly after DB2; Firebird may be
    // missing, but if it is listed it has to come later.
    int db2 = -1, sybase = -1, firebird = -1;
    for (int i = 0; i < list.Count(); ++i) {
        if (list.GetItem(i).Name == u"TvqDB2SyntaxProvider")
            db2 = i;
        if (list.GetItem(i).Name == u"TvqSybaseSyntaxProvider")
            sybase = i;
        if (list.GetItem(i).Name == u"TvqFirebirdSyntaxProvider")
            firebird = i;
    }
    ASSERT_GE(sybase, 0);
    EXPECT_EQ(sybase, db2 + 1);
    EXPECT_TRUE(firebird < 0 || firebird > sybase);
}

// The limit is read only from a statement of a single block: a TOP in one branch of a union does
// not limit the whole, so that case reports none. FIRST reads as a count of 1, and a bracketed
// count keeps its brackets. In "top 10 -1" the count ends at 10, and -1 is the selected
// expression.
TEST(SybaseProvider, ReadsTheRowLimitOfTheOneBlock)
{
    struct Case
    {
        const char *Statement;
        bool Limited;
        const char *Count;
    } cases[] = {
        {"select top 10 * from t", true, "10"},
        {"select top 10 start at 5 * from t", true, "10"},
        {"select top (@n + 1) a from t", true, "(@n + 1)"},
        {"select top 10 -1 from t", true, "10"},
        {"select top (2 * 5) a from t", true, "(2 * 5)"},
        {"select first a from t", true, "1"},
        {"select a from t", false, ""},
        {"select top 3 a from t union select b from u", false, ""},
    };
    Fixture f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Statement);
        std::unique_ptr<TSQLSelectStatement> s =
            f.Context.ParseSelectStatement(QString::fromLatin1(c.Statement));
        // Both strings start as "x" so that an untouched output shows up: GetQueryLimits has to
        // empty them even when it finds no limit. The offset stays empty for "start at 5" too, as
        // this dialect reports no result offset.
        QString offset = QStringLiteral("x"), count = QStringLiteral("x");
        EXPECT_EQ(f.Provider.GetQueryLimits(s.get(), offset, count), c.Limited);
        EXPECT_TRUE(offset.isEmpty());
        EXPECT_EQ(count.toStdString(), c.Count);
    }
}

// Every result reads back the same; a refusal leaves the source as it was.
TEST(SybaseProvider, RewritesTheCountOrRefuses)
{
    // A new count replaces the old TOP together with its START AT, and turns FIRST into TOP. An
    // empty count removes the limit. A union has no single block to carry TOP, so it becomes a
    // derived table q with TOP on the outer query. Refused are an offset, a count that is not a
    // plain number, a negative one, and one of twenty digits, which exceeds 64 bits.
    struct Case
    {
        const char *Statement;
        const char *Offset;
        const char *Count;
        const char *Expected; // null: refused
    } cases[] = {
        {"select a from t", "", "10", "Select Top 10 a From t"},
        {"select distinct top 3 start at 2 a from t", "", "10", "Select Distinct Top 10 a From t"},
        {"select first a from t", "", "5", "Select Top 5 a From t"},
        {"select top 3 a from t", "", "", "Select a From t"},
        {"select a from t union select b from u", "", "10",
         "Select Top 10 * From (Select a a From t Union Select b From u) q"},
        {"select a from t", "20", "10", nullptr},
        {"select a from t", "", "1 or 1=1", nullptr},
        {"select a from t", "", "-1", nullptr},
        {"select a from t", "", "99999999999999999999", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Statement + std::string(" / ") + c.Offset + " / " + c.Count);
        Fixture f;
        std::unique_ptr<TSQLSelectStatement> s =
            f.Context.ParseSelectStatement(QString::fromLatin1(c.Statement));
        // The text before the call is the reference for both outcomes: the transformation returns
        // a separate statement, and its source has to print the same after a success as after an
        // exception.
        const QString before = f.Text(s.get());
        if (!c.Expected) {
            EXPECT_THROW(f.Provider.TransformQueryLimits(s.get(), QString::fromLatin1(c.Offset),
                                                         QString::fromLatin1(c.Count)),
                         Exception);
            EXPECT_EQ(f.Text(s.get()), before);
            continue;
        }
        std::unique_ptr<TSQLSubSelectStatement> copy = f.Provider.TransformQueryLimits(
            s.get(), QString::fromLatin1(c.Offset), QString::fromLatin1(c.Count));
        ASSERT_TRUE(copy);
        const QString text = f.Text(copy.get());
        EXPECT_EQ(text.toStdString(), c.Expected);
        EXPECT_EQ(f.Text(s.get()), before);
        // The result is parsed again and printed; equal text shows that the rewritten limit is
        // valid in this grammar and that printing it is stable.
        std::unique_ptr<TSQLSelectStatement> back;
        EXPECT_NO_THROW(back = f.Context.ParseSelectStatement(text));
        if (back) {
            EXPECT_EQ(f.Text(back.get()), text);
        }
    }
}

TEST(SybaseProvider, ParseErrorsNameTheToken)
{
    Fixture f;
    struct Case
    {
        const char *Sql;
        const char *Token;
    } cases[] = {{"SELECT TOP 5 DISTINCT a FROM t", "DISTINCT"},
                 {"SELECT a FROM t WHERE a = 1 /* open", "/*"},
                 {"SELECT holdlock FROM t", "holdlock"}};
    for (const Case &c : cases) {
        try {
            f.Context.ParseSelectStatement(QString::fromUtf8(c.Sql));
            // ADD_FAILURE records the failure without leaving the test, so the remaining cases
            // still run.
            ADD_FAILURE() << c.Sql << " parsed";
        } catch (const EvqSQLError &e) {
            EXPECT_EQ(e.TokenText().toStdString(), c.Token) << c.Sql;
        }
    }
}

TEST(SybaseProvider, ASAReadsWhatItOffersAndASERefusesItAtItsToken)
{
    // The set operators and truth tests the provider offers for ASA only.
    Fixture f;
    // Where a text holds several refused parts, the first one is named: FALSE in the last case,
    // not UNKNOWN. UNION is offered for ASE as well, so the second text fails only at INTERSECT.
    struct Case
    {
        const char *Sql;
        const char *Token;
    } cases[] = {{"SELECT a FROM t EXCEPT SELECT a FROM u", "EXCEPT"},
                 {"SELECT a FROM t UNION SELECT a FROM u INTERSECT SELECT a FROM v", "INTERSECT"},
                 {"SELECT a FROM t WHERE a IS NOT TRUE", "TRUE"},
                 {"SELECT a FROM t WHERE a IS FALSE OR b IS UNKNOWN", "FALSE"}};
    // One provider and one context serve both rounds, so the second also shows that a changed
    // version takes effect at the next parse, after the errors of the first.
    for (TvqQBServerVersionSybase version : {svSybaseASE, svSybaseASA}) {
        f.Provider.SetServerVersion(version);
        for (const Case &c : cases) {
            try {
                EXPECT_TRUE(f.Context.ParseSelectStatement(QString::fromUtf8(c.Sql))) << c.Sql;
                // Reached only when parsing did not throw, which is right for ASA alone; the
                // handler below makes the opposite check for ASE.
                EXPECT_EQ(version, svSybaseASA) << c.Sql << " parsed for ASE";
            } catch (const EvqSQLError &e) {
                EXPECT_EQ(version, svSybaseASE) << c.Sql;
                EXPECT_EQ(e.TokenText().toStdString(), c.Token) << c.Sql;
            }
        }
    }
}

TEST(SybaseProvider, ProbeAndVersionByReplay)
{
    QStringList sent;
    QString company = QStringLiteral("Sybase, Inc."), version = QStringLiteral("SQL Anywhere");
    TvqEventMetadataProvider metadata;
    // Stands in for the server: two known queries get one row each, and any other fails with an
    // exception. The strings are captured by reference, so assigning to company or version later
    // changes the next answers.
    metadata.OnExecSQLDatasetUR = [&](TvqBaseMetadataProvider *, const QString &sql, const TvqParams &) {
        sent.append(sql);
        if (sql == u"select xp_msver('CompanyName')")
            return Rows({"c"}, {{company}});
        if (sql == u"select @@version")
            return Rows({"v"}, {{version}});
        throw EvqQueryBuilderError(QStringLiteral("no such object"));
    };
    TvqSybaseSyntaxProvider p;
    // Starting from ASE makes the detection visible: the ASA expected below has to come from the
    // "SQL Anywhere" answer, not from the provider's default.
    p.SetServerVersion(svSybaseASE);
    EXPECT_EQ(p.IsSupportConnectedServer(&metadata, nullptr), 2);
    p.UpdateServerVersion(&metadata, nullptr);
    EXPECT_EQ(p.ServerVersion(), svSybaseASA);
    EXPECT_FALSE(p.GetDetectServerVersion());

    // A foreign company name does not rule the server out while the version text names Adaptive
    // Server Enterprise: the probe gives the same 2 as before. Detection is already off here, yet
    // a direct call of UpdateServerVersion still moves the version to ASE.
    company = QStringLiteral("Other");
    version = QStringLiteral("Adaptive Server Enterprise/15.7");
    EXPECT_EQ(p.IsSupportConnectedServer(&metadata, nullptr), 2);
    p.UpdateServerVersion(&metadata, nullptr);
    EXPECT_EQ(p.ServerVersion(), svSybaseASE);

    // Now neither answer fits and the probe gives 0. With no metadata provider there is nothing to
    // ask, and that has a result of its own, 3.
    version = QStringLiteral("Microsoft SQL Server");
    EXPECT_EQ(p.IsSupportConnectedServer(&metadata, nullptr), 0);
    EXPECT_EQ(p.IsSupportConnectedServer(nullptr, nullptr), 3);
}

namespace {

// A context over a replaying metadata provider with one table db.sch.tbl whose names hold quotes and
// brackets.
struct FieldsFixture
{
    QStringList Sent;
    // The parameters of the last fields query; the probe that only tests for the catalog table
    // does not set them.
    TvqParams Params;
    TvqEventMetadataProvider Metadata;
    TvqSybaseSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    std::unique_ptr<TvqMetadataContainer> Container;
    // Not owned: the container holds the table, and this pointer is valid as long as Container is.
    TvqMetadataTable *Table = nullptr;

    FieldsFixture(const QStringList &Columns, std::vector<QVariantList> Values)
    {
        // Columns and Values are captured by copy because the handler runs after the constructor
        // has returned, when references to its arguments could dangle.
        Metadata.OnExecSQLDatasetUR = [this, Columns, Values](TvqBaseMetadataProvider *, const QString &sql,
                                                              const TvqParams &p) {
            Sent.append(sql);
            // This test has to come first: the probe "select * from sys.syscolumns where 0<>0"
            // also contains "syscolumns" and would otherwise be answered with the field rows and
            // overwrite Params.
            if (sql.contains(QLatin1String("where 0<>0")))
                return Rows({}, {});
            if (sql.contains(QLatin1String("syscolumns"))) {
                Params = p;
                return Rows(Columns, Values);
            }
            throw EvqQueryBuilderError(QStringLiteral("no such object"));
        };
        // The replay answers no version query, so the version is set by hand: ASA by default, ASE
        // where a test asks for it.
        Provider.SetDetectServerVersion(false);
        Context.SetSyntaxProvider(&Provider);
        Context.SetMetadataProvider(&Metadata);
        Container = std::make_unique<TvqMetadataContainer>(nullptr, &Context);
        Context.SetMetadataContainer(Container.get());
        auto table = std::make_unique<TvqMetadataTable>(Container.get(), &Context);
        // The raw pointer is taken before the table is moved into the container, since the local
        // unique_ptr is null afterwards.
        Table = table.get();
        Table->SetName(TastTokenIdentifier::CreateWithName(&Context, QStringLiteral("o'x]y"), true).get());
        Table->SetSchema(TastTokenIdentifier::CreateWithName(&Context, QStringLiteral("s'1"), true).get());
        auto database = std::make_unique<TSQLQualifiedName>(&Context);
        database->Insert(0, TastTokenIdentifier::CreateWithName(&Context, QStringLiteral("sh]op"), true));
        Table->SetDatabase(database.get());
        Container->AddObject(std::move(table));
    }
    // Container is declared last and so destroyed before Context; detaching it first keeps the
    // context from holding a pointer to a destroyed container.
    ~FieldsFixture() { Context.SetMetadataContainer(nullptr); }
};

} // namespace

// Two queries are expected: a probe that returns no rows, then the fields query. The schema s'1
// and the name o'x]y travel as parameters with their characters unchanged, so the quote and the
// bracket never enter the SQL text.
TEST(SybaseProvider, FieldsQueryOfASABindsTheNames)
{
    FieldsFixture f({"cname", "coltype", "length", "default_value", "nulls", "in_primary_key"},
                    {{"id", "integer", 4, QVariant(), "N", "Y"}, {"note", "varchar", 40, "'x'", "Y", "N"}});
    f.Provider.LoadFieldsByQuery(&f.Context, nullptr, f.Table);
    ASSERT_EQ(f.Table->Fields()->Count(), 2);
    EXPECT_TRUE(f.Sent.contains(QStringLiteral("select * from sys.syscolumns where 0<>0")))
        << f.Sent.join('\n').toStdString();
    EXPECT_TRUE(f.Sent.contains(
        QStringLiteral("select * from sys.syscolumns where creator=:ObjectSchema and tname=:ObjectName")));
    EXPECT_EQ(f.Params, (TvqParams{{"ObjectSchema", "s'1"}, {"ObjectName", "o'x]y"}}));
    // The flags arrive as letters: id has nulls "N" and in_primary_key "Y", and note has the
    // reverse, so both values of both flags are covered.
    const TvqMetadataField *id = FieldNamed(f.Table, QStringLiteral("id"));
    ASSERT_TRUE(id);
    EXPECT_TRUE(id->PrimaryKey());
    EXPECT_FALSE(id->Nullable());
    const TvqMetadataField *note = FieldNamed(f.Table, QStringLiteral("note"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->Nullable());
    EXPECT_FALSE(note->PrimaryKey());
}

// The database name becomes part of the query text, as it qualifies the catalog tables, so it is
// bracketed and its closing bracket doubled: sh]op gives [sh]]op]. Schema and table go into the
// bound object_id argument as they are; only the database part is quoted there.
TEST(SybaseProvider, FieldsQueryOfASEQuotesTheDatabaseAndBindsTheName)
{
    FieldsFixture f({"name", "column_type", "length", "prec", "scale", "nulls"},
                    {{"total", "money", 8, 19, 4, "Y"}});
    f.Provider.SetServerVersion(svSybaseASE);
    f.Provider.LoadFieldsByQuery(&f.Context, nullptr, f.Table);
    ASSERT_EQ(f.Table->Fields()->Count(), 1);
    // value(0) gives an empty string when no query matched, so the checks below fail with a
    // message instead of reading past the end of the list.
    const QString query = f.Sent.filter(QStringLiteral("object_id")).value(0);
    EXPECT_TRUE(query.contains(QLatin1String("from [sh]]op].dbo.syscolumns C, [sh]]op].dbo.systypes T, "
                                             "[sh]]op].dbo.sysxtypes X where")))
        << query.toStdString();
    EXPECT_TRUE(query.endsWith(QLatin1String("C.id = object_id(:ObjectName)")));
    EXPECT_FALSE(query.contains(QLatin1String("o'x")));
    EXPECT_EQ(f.Params, (TvqParams{{"ObjectName", "[sh]]op].s'1.o'x]y"}}));
}

TEST(SybaseProvider, NothingIsLoadedWithoutTheCatalogTable)
{
    FieldsFixture f({}, {});
    // Replaces the fixture's handler so that even the probe fails. The loader has to take that as
    // a missing catalog table: no exception leaves it, no field is added, and the query by table
    // name is not sent.
    f.Metadata.OnExecSQLDatasetUR = [&](TvqBaseMetadataProvider *, const QString &sql, const TvqParams &) {
        f.Sent.append(sql);
        throw EvqQueryBuilderError(QStringLiteral("no such object"));
        // Never reached; it gives the lambda the dataset pointer as its return type, which would
        // otherwise be deduced as void.
        return std::unique_ptr<TvqMetadataDataset>();
    };
    f.Provider.LoadFieldsByQuery(&f.Context, nullptr, f.Table);
    EXPECT_EQ(f.Table->Fields()->Count(), 0);
    EXPECT_TRUE(f.Sent.filter(QStringLiteral("tname=")).isEmpty());
}
