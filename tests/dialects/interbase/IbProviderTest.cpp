// The InterBase provider: name lists and capabilities, row limits over ROWS, and (no InterBase server
// runs here) the server probe and the field query replayed by the event-driven metadata provider.
#include "RowLimitChecks.h"
#include "dialects/interbase/IBNodes.h"
#include "dialects/interbase/vqIBSynProvider.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqEventMetaProvider.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataDataset.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <gtest/gtest.h>

namespace {

// Checks the InterBase provider without a server. Fixture gives the parsing and row-limit tests a
// context bound to the provider, which is declared first and so outlives the context. Replay adds
// a metadata provider that answers from a table of text fragments: a test fills the table, calls
// the server probe or the field loader, then checks both the result and the statements sent.
// SystemTables supplies the answers a field load needs before it gets to its own query.
struct Fixture
{
    TvqIBSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    Fixture() { Context.SetSyntaxProvider(&Provider); }
};

// One prepared reply. Empty Columns and Rows still make a successful reply, an empty dataset,
// unlike a statement without a match, for which the handler throws.
struct Answer
{
    QString Match; // the first answer whose text occurs in the statement is used
    QStringList Columns;
    std::vector<QVariantList> Rows;
};

// A context bound to the InterBase provider whose metadata provider answers from a table and records
// every statement and its parameters; a statement no answer matches fails as a missing object would.
struct Replay
{
    explicit Replay(std::vector<Answer> Table) : Answers(std::move(Table))
    {
        // The handler captures this, so a Replay has to stay at one address; its declared
        // destructor and unique_ptr member already rule out moving and copying it.
        Metadata.OnExecSQLDatasetUR = [this](TvqBaseMetadataProvider *, const QString &Sql,
                                             const TvqParams &P) {
            // Recording comes before the lookup, so failed statements are listed too, and entry n
            // of Params belongs to entry n of Sent.
            Sent.append(Sql);
            Params.push_back(P);
            for (const Answer &a : Answers)
                if (Sql.contains(a.Match))
                    return std::unique_ptr<TvqMetadataDataset>(
                        std::make_unique<TvqMemoryDataset>(a.Columns, a.Rows));
            throw EvqQueryBuilderError(QStringLiteral("no such object"));
        };
        Context.SetSyntaxProvider(&Provider);
        Context.SetMetadataProvider(&Metadata);
        Container = std::make_unique<TvqMetadataContainer>(nullptr, &Context);
        // The context gets a plain pointer; Container keeps the ownership.
        Context.SetMetadataContainer(Container.get());
    }
    // Container is the last member and so is destroyed first, before Context. Clearing the pointer
    // here keeps the context from holding a destroyed container.
    ~Replay() { Context.SetMetadataContainer(nullptr); }

    TvqMetadataTable *AddTable(const QString &Name)
    {
        auto table = std::make_unique<TvqMetadataTable>(Container.get(), &Context);
        // The pointer is taken before the move hands the table to the container, and is meant for
        // use only while this Replay lives.
        TvqMetadataTable *raw = table.get();
        raw->SetName(TastTokenIdentifier::CreateWithName(&Context, Name, true).get());
        Container->AddObject(std::move(table));
        return raw;
    }

    std::vector<Answer> Answers;
    QStringList Sent;
    std::vector<TvqParams> Params;
    TvqEventMetadataProvider Metadata;
    TvqIBSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    std::unique_ptr<TvqMetadataContainer> Container;
};

const char *const kSystemTables[] = {"RDB$RELATION_FIELDS", "RDB$RELATION_CONSTRAINTS", "RDB$FIELDS",
                                     "RDB$INDICES",         "RDB$INDEX_SEGMENTS",       "RDB$TYPES"};

std::vector<Answer> SystemTables()
{
    std::vector<Answer> answers;
    // The condition 0<>0 is true for no row, so such a statement only shows whether the table can
    // be read: an empty dataset means yes, an exception means no.
    for (const char *table : kSystemTables)
        answers.push_back({QStringLiteral("%1 where 0<>0").arg(QString::fromLatin1(table)), {}, {}});
    return answers;
}

} // namespace

TEST(IbProvider, ListsAndCapabilities)
{
    TvqIBSyntaxProvider p;
    // One list serves all four calls. Since "Count" alone is expected after the five names of the
    // first call, each getter has to replace the content rather than append to it.
    QStringList names;
    p.GetAggregateFunctions(names);
    EXPECT_EQ(names.join(u' ').toStdString(), "Avg Count Max Min Sum");
    p.GetAsteriskAggregateFunctions(names);
    EXPECT_EQ(names.join(u' ').toStdString(), "Count");
    p.GetExtraAggregateFunctions(names);
    EXPECT_TRUE(names.isEmpty());
    p.GetComparisonOperators(names);
    EXPECT_EQ(names.join(u' ').toStdString(), "= < > <= >= !< !> <> !=");
    EXPECT_EQ(p.GetDescription().toStdString(), "Interbase");
    for (const char *sized : {"VARCHAR", "Character Varying", "national character"})
        EXPECT_FALSE(p.IsSizelessType(QString::fromLatin1(sized))) << sized;
    // The whole type name decides: "varying" alone takes no size, while "Character Varying" above
    // does.
    for (const char *sizeless : {"integer", "blob", "varying"})
        EXPECT_TRUE(p.IsSizelessType(QString::fromLatin1(sizeless))) << sizeless;
    const bool off[] = {p.SupportsCrossJoin(),
                        p.SupportsUnionBrackets(),
                        p.SupportsDerivedTables(),
                        p.SupportsUnionsInSubQueries(),
                        p.SupportsUnionBracketsInSubQueries(),
                        p.SupportsDerivedTablesInSubQueries(),
                        p.SupportsMultipleDatabases(),
                        p.SupportsSchemas(),
                        p.ProcedureNeedsParentheses(),
                        p.InnerKeywordRequired()};
    for (bool flag : off)
        EXPECT_FALSE(flag);
    EXPECT_TRUE(p.SupportsResultOffset());
    EXPECT_TRUE(p.SupportsResultCount());
    EXPECT_EQ(p.GetIdentCaseSens(), icsSensitiveUpperCase);
}

TEST(IbProvider, OnlyTheTopLevelStatementTakesRows)
{
    Fixture f;
    std::unique_ptr<TSQLSelectStatement> s = f.Context.ParseSelectStatement(
        QStringLiteral("select a from t where a in (select b from u plan (u natural)) rows 2"));
    EXPECT_TRUE(dynamic_cast<TIBSQLSelectStatementExtender *>(s->Extender()));
    auto *in = dynamic_cast<TSQLExpressionInSubQuery *>(s->GetFirstSelectExpression()->Where.get());
    ASSERT_TRUE(in);
    // The sub-query's statement carries no extender, as that is where ROWS would be kept; its PLAN
    // sits on the select expression instead.
    EXPECT_EQ(in->Statement->Extender(), nullptr);
    EXPECT_TRUE(dynamic_cast<TIBSQLSubQuerySelectExpressionExtender *>(
        in->Statement->GetFirstSelectExpression()->Extender()));
    EXPECT_THROW(f.Context.ParseSelectStatement(QStringLiteral("select a from t where a in (select b from u "
                                                               "rows 1)")),
                 EvqSQLError);
}

// ROWS m TO n counts from 1 and includes both ends, so 21 to 30 reads as offset 20 and count 30 -
// 21 + 1 = 10, and 1 to 1 as offset 0 and count 1. A plain ROWS 10 leaves the offset empty.
// PERCENT, BY, a bound that is a name and a range that ends before it starts have no such reading
// and give false.
TEST(IbProvider, RowLimitsAreReadFromRows)
{
    Fixture f;
    ExpectRowLimitReads(f.Context, f.Provider,
                        {
                            {"select a from t rows 10", true, "", "10"},
                            {"select a from t rows 10 with ties", true, "", "10"},
                            {"select a from t rows ? + 1", true, "", "? + 1"},
                            {"select a from t rows 21 to 30", true, "20", "10"},
                            {"select a from t union select b from u order by 1 rows 1 to 1", true, "0", "1"},
                            {"select a from t rows 10 percent", false, "", ""},
                            {"select a from t rows 1 by 2", false, "", ""},
                            {"select a from t rows n to 30", false, "", ""},
                            {"select a from t rows 5 to 4", false, "", ""},
                            {"select a from t", false, "", ""},
                        });
}

// Offset 20 and count 10 become "Rows 20 + 1 To 20 + 10", that is rows 21 to 30. Without an offset
// the count stands alone, replacing an existing BY and PERCENT but keeping FOR UPDATE, and with
// both empty the clause is removed.
TEST(IbProvider, RowLimitRewritesTakeIntegersOnly)
{
    Fixture f;
    // ROWS follows the whole union chain, so a union takes it as it stands.
    ExpectRowLimitRewrites(
        f.Context, f.Provider,
        {
            {"select a from t", "20", "10", "Select a From t Rows 20 + 1 To 20 + 10"},
            {"select a from t rows 1 by 2 percent for update", "", "7", "Select a From t Rows 7 For Update"},
            {"select a from t rows 5", "", "", "Select a From t"},
            {"select a from t union select b from u order by 1", "2", "1",
             "Select a From t union Select b From u Order By 1 Rows 2 + 1 To 2 + 1"},
        });
    // A sub-query's statement has no place for ROWS: the limit is refused, not dropped.
    std::unique_ptr<TSQLSelectStatement> outer =
        f.Context.ParseSelectStatement(QStringLiteral("select a from t where a in (select b from u)"));
    auto *in = dynamic_cast<TSQLExpressionInSubQuery *>(outer->GetFirstSelectExpression()->Where.get());
    ASSERT_TRUE(in);
    EXPECT_THROW(f.Provider.TransformQueryLimits(in->Statement.get(), QString(), QStringLiteral("1")),
                 Exception);
}

// The result is a code, not a flag: 2 when only rdb$relations answers, 1 when rdb$get_context
// answers as well, and 0 when the rdb$relations query fails.
TEST(IbProvider, TheProbeTellsInterBaseFromFirebird)
{
    const QStringList none;
    const Answer relations{QStringLiteral("from rdb$relations"), {}, {}};
    const Answer engine{QStringLiteral("rdb$get_context"), {QStringLiteral("V")}, {{QStringLiteral("3.0")}}};
    struct Case
    {
        const char *Server;
        std::vector<Answer> Answers;
        int Expected;
    } cases[] = {{"InterBase", {relations}, 2}, {"Firebird", {relations, engine}, 1}, {"other", {}, 0}};
    for (const Case &c : cases) {
        Replay r(c.Answers);
        EXPECT_EQ(r.Provider.IsSupportConnectedServer(&r.Metadata, nullptr), c.Expected) << c.Server;
        // The statement for rdb$relations has to come first, even for the server that answers
        // nothing; front() is valid there because the handler records before it throws.
        EXPECT_TRUE(r.Sent.front().contains(QStringLiteral("rdb$relations"))) << c.Server;
    }
    // No handler is set on this provider, and the expected 3 keeps that case apart from 0, where a
    // statement was sent and failed.
    TvqEventMetadataProvider silent;
    TvqIBSyntaxProvider p;
    EXPECT_EQ(p.IsSupportConnectedServer(&silent, nullptr), 3);
}

TEST(IbProvider, FieldsAreReadWithTheNameBound)
{
    std::vector<Answer> answers = SystemTables();
    // This reply follows those for the system tables and matches only the field query, by its
    // ORDER BY. The values stand in the order of the column names, and an empty QVariant plays SQL
    // NULL.
    answers.push_back(
        {QStringLiteral("Order By r.RDB$FIELD_POSITION"),
         {"field_name", "field_type", "field_length", "field_precision", "field_scale",
          "field_not_null_constraint", "field_default_value", "field_pk", "field_description"},
         {{"ID     ", "LONG   ", 4, 0, 0, 1, QVariant(), 0, QVariant()},
          {"NAME   ", "VARYING", 20, QVariant(), 0, QVariant(), "'x'", QVariant(), "the name"}}});
    Replay r(answers);
    // A name with both kinds of quote, a space and mixed case would show up in the SQL if it were
    // pasted in. It must arrive unchanged as the parameter TABLE_NAME, and the text may hold only
    // the placeholder.
    const QString odd = QStringLiteral("o'x\" T");
    TvqMetadataTable *table = r.AddTable(odd);
    r.Provider.LoadFieldsByQuery(&r.Context, nullptr, table);
    ASSERT_FALSE(r.Sent.isEmpty());
    EXPECT_FALSE(r.Sent.back().contains(QStringLiteral("o'x"))) << r.Sent.back().toStdString();
    EXPECT_TRUE(r.Sent.back().contains(QStringLiteral("Where r.RDB$RELATION_NAME = :TABLE_NAME")));
    EXPECT_EQ(r.Params.back(), (TvqParams{{"TABLE_NAME", odd}}));
    ASSERT_EQ(table->Fields()->Count(), 2);
    const TvqMetadataField *id = table->Fields()->GetField(0);
    const TvqMetadataField *name = table->Fields()->GetField(1);
    // The reply pads the name and type with blanks, "ID     " and "LONG   ", and the loader has to
    // trim them.
    EXPECT_EQ(id->NameStrNotQuoted().toStdString(), "ID");
    EXPECT_EQ(id->FieldTypeName().toStdString(), "LONG");
    EXPECT_FALSE(id->Nullable());
    // The field_pk value of this row is 0, yet the field is a key: what counts is that the value
    // is not NULL. NAME has NULL there and is no key.
    EXPECT_TRUE(id->PrimaryKey());
    EXPECT_EQ(name->Size(), 20);
    EXPECT_TRUE(name->Nullable());
    EXPECT_FALSE(name->PrimaryKey());
    EXPECT_EQ(name->LongDescription().toStdString(), "the name");
}

TEST(IbProvider, FieldsNeedEverySystemTableAndQueryErrorsPropagate)
{
    // Each pass leaves out the answer for one system table, so its probe throws. The loader has to
    // absorb that, add no fields and never send the field query, recognised here by "field_name".
    for (const char *missing : kSystemTables) {
        std::vector<Answer> answers;
        for (const Answer &a : SystemTables())
            if (!a.Match.startsWith(QString::fromLatin1(missing) + u' '))
                answers.push_back(a);
        Replay r(answers);
        TvqMetadataTable *table = r.AddTable(QStringLiteral("T"));
        r.Provider.LoadFieldsByQuery(&r.Context, nullptr, table);
        EXPECT_EQ(table->Fields()->Count(), 0) << missing;
        EXPECT_TRUE(r.Sent.filter(QStringLiteral("field_name")).isEmpty()) << missing;
    }
    // Now every probe succeeds but nothing answers the field query. This exception must reach the
    // caller, unlike the one from a failed probe.
    Replay r(SystemTables());
    TvqMetadataTable *table = r.AddTable(QStringLiteral("T"));
    EXPECT_THROW(r.Provider.LoadFieldsByQuery(&r.Context, nullptr, table), EvqQueryBuilderError);
}
