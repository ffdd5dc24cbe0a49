// No DB2 server runs here: the event-driven metadata provider answers the catalog statements from
// canned rows, and each case checks the statements sent and what was loaded.
#include "dialects/db2/vqDB2SyntaxProvider.h"
#include "dialects/vqRegisterDialects.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqEventMetaProvider.h"
#include "sqlcore/metadata/vqLoadMetadataHelpers.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataDataset.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"
#include "sqlcore/parser/vqSyntaxProvidersList.h"

#include <gtest/gtest.h>

namespace {

// The search is by plain, case-sensitive substring and in table order, so a narrow text has to
// stand before a broader one that also occurs in the statement. Empty Rows mean a statement that
// succeeds and returns nothing, which is different from having no answer at all.
struct Answer
{
    QString Match; // the first answer whose text occurs in the statement is used
    QStringList Columns;
    std::vector<QVariantList> Rows;
};

// A DB2 context whose metadata provider answers from a table and records every statement and its
// parameters; a statement no answer matches fails as a missing object would.
struct Replay
{
    // The handler keeps the address of this object, so a Replay has to stay where it was built;
    // the tests construct it in place and never move it.
    explicit Replay(std::vector<Answer> Table) : Answers(std::move(Table))
    {
        Metadata.OnExecSQLDatasetUR = [this](TvqBaseMetadataProvider *, const QString &Sql,
                                             const TvqParams &P) {
            // Recorded before an answer is looked for, so failed probes appear in Sent too. Params
            // grows in step with it, and the same index refers to the same statement.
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
        // The container is built with the context's address and then handed to the context as a
        // raw pointer, so ownership stays with this object.
        Container = std::make_unique<TvqMetadataContainer>(nullptr, &Context);
        Context.SetMetadataContainer(Container.get());
    }
    // Container is the last member and is destroyed first, while Context still exists. Clearing
    // the pointer beforehand keeps the context from holding the address of a deleted container.
    ~Replay() { Context.SetMetadataContainer(nullptr); }

    std::vector<Answer> Answers;
    QStringList Sent;
    std::vector<TvqParams> Params;
    // Metadata and Provider stand before Context because the context holds their addresses, and
    // the three records stand before Metadata because its handler uses them. Destruction runs the
    // other way, so what is pointed to outlives what points to it.
    TvqEventMetadataProvider Metadata;
    TvqDB2SyntaxProvider Provider;
    TvqBaseSQLContext Context;
    std::unique_ptr<TvqMetadataContainer> Container;
};

// The existence probe of an object, as the context writes it.
QString Probe(const char *Object)
{
    // The condition 0<>0 is never true, so no row comes back and the outcome lies only in whether
    // the statement succeeds or fails.
    return QStringLiteral("select 1 as dummy_value from %1 where 0<>0").arg(QString::fromLatin1(Object));
}

Answer Exists(const char *Object)
{
    // An answer without columns or rows is enough, since the probe only has to succeed. The object
    // name must be spelled with the same quotes and separator as in the statement.
    return {Probe(Object), {}, {}};
}

// Row values follow this order. In {"APP", "ORDERS", "T", {}, {}} the last two are null, meaning
// that the object refers to no other.
const QStringList kObjectColumns{"TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE", "REF_TABLE_SCHEMA",
                                 "REF_TABLE_NAME"};

} // namespace

TEST(DB2Replay, ProbeRunsTheDummyTableQuery)
{
    Replay ok({{QStringLiteral("from SYSIBM.SYSDUMMY1"), {"USER_NAME"}, {{"DB2INST1"}}}});
    EXPECT_EQ(ok.Provider.IsSupportConnectedServer(&ok.Metadata, nullptr), 2);
    EXPECT_EQ(ok.Sent, QStringList{QStringLiteral("select USER as USER_NAME from SYSIBM.SYSDUMMY1")});
    // With an empty answer table every statement throws, and the provider has to turn that
    // exception into 0 and not let it out.
    Replay other({});
    EXPECT_EQ(other.Provider.IsSupportConnectedServer(&other.Metadata, nullptr), 0);
}

TEST(DB2Replay, ObjectsComeFromSysibmWhereItExists)
{
    // The probe text is quoted upper case and the catalog query is lower case. As matching minds
    // case, neither answer can be taken for the other statement.
    Replay r({Exists("\"SYSIBM\".\"SYSTABLES\""),
              {QStringLiteral("from sysibm.systables"), kObjectColumns, {{"APP", "ORDERS", "T", {}, {}}}}});
    r.Provider.LoadMetadataObjects(&r.Context, nullptr, r.Container.get(), nullptr, nullptr);
    EXPECT_TRUE(r.Sent.filter(QStringLiteral("qsys2")).isEmpty()) << r.Sent.join('\n').toStdString();
    // The catalog query is wrapped as a derived table named q, and a count of exactly 1 shows that
    // it is not sent twice.
    EXPECT_EQ(r.Sent.filter(QStringLiteral("from sysibm.systables) as q")).size(), 1);
}

TEST(DB2Replay, ObjectsComeFromQsys2WhereOnlyItExists)
{
    // SYSIBM has no answer here, so its probe throws. The loader has to take that as "not there"
    // and go on to QSYS2.
    Replay r({Exists("\"QSYS2\".\"SYSTABLES\""),
              {QStringLiteral("from qsys2.systables"), kObjectColumns, {{"LIB", "ITEMS", "T", {}, {}}}}});
    r.Provider.LoadMetadataObjects(&r.Context, nullptr, r.Container.get(), nullptr, nullptr);
    // value() gives an empty string for a missing index, so too few statements fail the comparison
    // instead of reading past the list.
    EXPECT_EQ(r.Sent.value(0).toStdString(), Probe("\"SYSIBM\".\"SYSTABLES\"").toStdString());
    EXPECT_EQ(r.Sent.value(1).toStdString(), Probe("\"QSYS2\".\"SYSTABLES\"").toStdString());
    EXPECT_EQ(r.Sent.filter(QStringLiteral("from qsys2.systables) as q")).size(), 1)
        << r.Sent.join('\n').toStdString();
}

TEST(DB2Replay, SystemNamingProbesTheCatalogWithSlashes)
{
    // Nothing is answered, so both probes fail and no objects can be loaded. The call must still
    // return without an exception, and the probe texts are all that is checked.
    Replay r({});
    // Must be set before loading, because the separator is put into the probe text as it is
    // written: a slash here where the other tests have a dot.
    r.Provider.SetNamingConvention(db2ncSystem);
    r.Provider.LoadMetadataObjects(&r.Context, nullptr, r.Container.get(), nullptr, nullptr);
    EXPECT_EQ(r.Sent.value(0).toStdString(), Probe("\"SYSIBM\"/\"SYSTABLES\"").toStdString());
    EXPECT_EQ(r.Sent.value(1).toStdString(), Probe("\"QSYS2\"/\"SYSTABLES\"").toStdString());
}

TEST(DB2Replay, FieldsAreReadWithBoundNames)
{
    // The two rows are opposites. ID has "N" for nulls, key sequence 1 and a generated identity,
    // so it must be a read-only primary key that is not nullable. NOTE has "Y", a null key
    // sequence and no generation, so all three answers turn round.
    Replay r({Exists("\"SYSIBM\".\"SYSCOLUMNS\""),
              {QStringLiteral("from sysibm.syscolumns where"),
               {"COLNO", "NAME", "COLTYPE", "LENGTH", "SCALE", "DEFAULT", "NULLS", "KEYSEQ", "IDENTITY",
                "GENERATED", "REMARKS"},
               {{0, "ID", "INTEGER", 4, 0, QVariant(), "N", 1, "Y", "A", "key"},
                {1, "NOTE", "\"APP\".\"TEXT\"", 100, 0, "''", "Y", QVariant(), "N", "", QVariant()}}}});
    auto table = std::make_unique<TvqMetadataTable>(r.Container.get(), &r.Context);
    // AddObject takes the ownership away below, so this pointer is kept to reach the table
    // afterwards; it is valid as long as the container keeps the object.
    TvqMetadataTable *raw = table.get();
    // The apostrophes in both names would end a string literal if the names were pasted into the
    // query. With bound parameters they need no doubling and arrive unchanged.
    const QString odd = QStringLiteral("O'X");
    raw->SetName(TastTokenIdentifier::CreateWithName(&r.Context, odd, true).get());
    raw->SetSchema(TastTokenIdentifier::CreateWithName(&r.Context, QStringLiteral("A'PP"), true).get());
    r.Container->AddObject(std::move(table));
    r.Provider.LoadFieldsByQuery(&r.Context, nullptr, raw);
    const QString query = r.Sent.filter(QStringLiteral("from sysibm.syscolumns where")).value(0);
    EXPECT_FALSE(query.contains(odd)) << query.toStdString();
    // back() belongs to the last statement sent, so this also requires that nothing follows the
    // field query.
    EXPECT_EQ(r.Params.back(), (TvqParams{{"schema", "A'PP"}, {"name", odd}}));
    ASSERT_EQ(raw->Fields()->Count(), 2);
    const TvqMetadataField *id = raw->Fields()->GetField(0);
    const TvqMetadataField *note = raw->Fields()->GetField(1);
    EXPECT_TRUE(id->PrimaryKey());
    EXPECT_FALSE(id->Nullable());
    EXPECT_TRUE(id->ReadOnly());
    EXPECT_FALSE(note->PrimaryKey());
    EXPECT_TRUE(note->Nullable());
    EXPECT_FALSE(note->ReadOnly());
    EXPECT_EQ(id->LongDescription(), QStringLiteral("key"));
    // A type name given with schema and quotes is kept exactly as the catalog returns it.
    EXPECT_EQ(note->FieldTypeName(), QStringLiteral("\"APP\".\"TEXT\""));
}

TEST(DB2Replay, NoFieldsWithoutTheColumnCatalog)
{
    Replay r({});
    auto table = std::make_unique<TvqMetadataTable>(r.Container.get(), &r.Context);
    TvqMetadataTable *raw = table.get();
    raw->SetName(TastTokenIdentifier::CreateWithName(&r.Context, QStringLiteral("T"), true).get());
    r.Container->AddObject(std::move(table));
    r.Provider.LoadFieldsByQuery(&r.Context, nullptr, raw);
    // The joined text must equal one probe, so the field loader gives up after SYSIBM and, unlike
    // the object loader, does not try QSYS2. It raises no error and leaves the field list empty.
    EXPECT_EQ(r.Sent.join(u'\n').toStdString(), Probe("\"SYSIBM\".\"SYSCOLUMNS\"").toStdString());
    EXPECT_EQ(raw->Fields()->Count(), 0);
}

TEST(DB2Replay, RegisteredSecond)
{
    RegisterSyntaxProviders();
    const TvqSyntaxProvidersList &list = GetSyntaxProvidersList();
    // Asserted because the next line reads index 1, which needs at least two entries.
    ASSERT_GE(list.Count(), 2);
    // The position in the list is fixed here, not just the presence, so a change in registration
    // order fails.
    EXPECT_EQ(list.GetItem(1).Name, QStringLiteral("TvqDB2SyntaxProvider"));
}

TEST(DB2Replay, TheIseriesRoutineHasOneNameAndAnAlias)
{
    // Comparing addresses shows that both names denote one function and that neither is a wrapper
    // around the other.
    EXPECT_EQ(&DB2Qsys2LoadMetadataObjects, &DB2iSeriesLoadMetadataObjects);
}

TEST(DB2Replay, DefaultsAndSchemasComeFromTheCatalog)
{
    // The catalog routines probe with their own statement.
    Replay r({{QStringLiteral("select * from SYSIBM.SYSDUMMY1 where 0<>0"), {}, {}},
              {QStringLiteral("CURRENT_SERVER"), {"CATALOG_NAME"}, {{"SAMPLE  "}}},
              {QStringLiteral("CURRENT SQLID"), {"DEF_SCHEMA"}, {{"DB2INST1 "}}},
              {QStringLiteral("SYSCAT.SCHEMATA"), {"NAME"}, {{"APP"}, {"DB2INST1"}}}});
    std::unique_ptr<TSQLQualifiedName> database = r.Provider.GetDefaultDatabaseName(&r.Context, nullptr);
    // The pointer is used right below, so a missing name has to end the test here; the statements
    // sent are printed to show which query got no answer.
    ASSERT_TRUE(database) << r.Sent.join(u'\n').toStdString();
    // The canned values end in blanks, "SAMPLE  " here and "DB2INST1 " for the schema, so these
    // comparisons also require trailing blanks to be trimmed.
    EXPECT_EQ(database->GetItem(0)->Text(), QStringLiteral("SAMPLE"));
    QStringList schemas;
    r.Provider.GetDefaultSchemaNames(&r.Context, nullptr, schemas);
    EXPECT_EQ(schemas, QStringList{QStringLiteral("DB2INST1")});
    QStringList all;
    r.Provider.GetSchemasList(&r.Context, nullptr, all, {});
    EXPECT_EQ(all, (QStringList{QStringLiteral("APP"), QStringLiteral("DB2INST1")}));
}
