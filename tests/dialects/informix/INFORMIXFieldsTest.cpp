// No Informix server runs here: the event-driven metadata provider answers the catalog statements from
// canned rows, and each case checks the statements sent and the fields loaded.
#include "dialects/informix/INFORMIXFields.h"

#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqEventMetaProvider.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataDataset.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSQLError.h"

#include <gtest/gtest.h>

namespace {

// One canned reply. A match with no rows still counts as success, because only a statement that
// matches nothing throws.
struct Answer
{
    QString Match; // the first answer whose text occurs in the statement is used
    QStringList Columns;
    std::vector<QVariantList> Rows;
};

// A context whose metadata provider answers from a table and records every statement and its parameters;
// a statement no answer matches fails as a missing object would.
struct Replay
{
    // The callback captures this and Context is given the addresses of sibling members, so a
    // Replay has to stay where it was built; a copied or moved one would still refer to the old
    // object.
    explicit Replay(std::vector<Answer> Table) : Answers(std::move(Table))
    {
        Metadata.OnExecSQLDatasetUR = [this](TvqBaseMetadataProvider *, const QString &Sql,
                                             const TvqParams &P) {
            // Recording comes before the lookup, so a statement that ends in the throw below is
            // also found in Sent.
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
        Context.SetMetadataContainer(Container.get());
    }
    // Runs before any member is destroyed. Container is declared last and so goes first, while
    // Context is still alive; clearing the pointer here keeps Context from holding a container
    // that is already gone.
    ~Replay() { Context.SetMetadataContainer(nullptr); }

    // The container takes ownership of the table, so the returned pointer is borrowed and is
    // usable only while this Replay lives.
    TvqMetadataTable *AddTable(const QString &Owner, const QString &Name)
    {
        auto table = std::make_unique<TvqMetadataTable>(Container.get(), &Context);
        TvqMetadataTable *raw = table.get();
        raw->SetName(TastTokenIdentifier::CreateWithName(&Context, Name, true).get());
        raw->SetSchema(TastTokenIdentifier::CreateWithName(&Context, Owner, true).get());
        Container->AddObject(std::move(table));
        return raw;
    }

    std::vector<Answer> Answers;
    QStringList Sent;
    // Parallel to Sent: the entry at an index holds the parameters of the statement at that index.
    std::vector<TvqParams> Params;
    TvqEventMetadataProvider Metadata;
    TvqUniversalSyntaxProvider Provider;
    TvqBaseSQLContext Context;
    std::unique_ptr<TvqMetadataContainer> Container;
};

// Answers an existence probe with an empty dataset: not throwing is what tells the loader that the
// table is there. Exists("SYSTABLES") matches "from [SYSTABLES] where 0<>0".
Answer Exists(const char *Object)
{
    // The probe names the table in the quotes of the context's provider.
    return {QStringLiteral("from [%1] where 0<>0").arg(QString::fromLatin1(Object)), {}, {}};
}

// Rows of the fields query list their values in this order: name, type code, length.
const QStringList kColumns{"COLNAME", "COLTYPE", "COLLENGTH"};

} // namespace

TEST(INFORMIXFields, TypeCodes)
{
    // Adding 256 to a code makes the column not nullable and leaves its type name alone: 262 is
    // 256 + 6, a Serial that refuses nulls. Adding 4096 changes neither result for 22, and the
    // codes 24 and 99 give an empty name.
    struct Case
    {
        int ColType;
        const char *Name;
        bool Nullable;
    } cases[] = {{0, "Char", true},
                 {262, "Serial", false},
                 {13, "Varchar", true},
                 {21, "List", true},
                 {256 + 21, "List", false},
                 {22, "Row", true},
                 {4096 + 22, "Row", true},
                 {23, "Collection", true},
                 {40, "LVarchar", true},
                 {256 + 45, "Boolean", false},
                 {52, "Bigint", true},
                 {53, "Bigserial", true},
                 {24, "", true},
                 {99, "", true}};
    for (const Case &c : cases) {
        EXPECT_EQ(InformixColumnTypeName(c.ColType).toStdString(), c.Name) << c.ColType;
        EXPECT_EQ(InformixColumnNullable(c.ColType), c.Nullable) << c.ColType;
    }
}

TEST(INFORMIXFields, ColumnsAreReadWithBoundNames)
{
    // The meaning of the length depends on the type. For name, 40 + 10 * 256 yields size 40, the
    // low byte. For price, 16 * 256 + 2 yields precision 16 and scale 2. For ratio, the low byte
    // 255 yields scale 0 with precision 12. The lengths of id and born are not reported as sizes.
    Replay r({Exists("SYSCOLUMNS"),
              Exists("SYSTABLES"),
              {QStringLiteral("From \tSYSCOLUMNS c"),
               kColumns,
               {{"id", 262, 4},
                {"name", 13, 40 + 10 * 256},
                {"code", 256, 8},
                {"price", 8, 16 * 256 + 2},
                {"ratio", 5, 12 * 256 + 255},
                {"born", 7, 4}}}});
    // Quotes and a space would show up in the statement if the name were spliced into its text; it
    // has to arrive unchanged as a parameter instead.
    const QString odd = QStringLiteral("o'x\" t");
    TvqMetadataTable *table = r.AddTable(QStringLiteral("in'fo"), odd);
    InformixLoadFieldsByQuery(&r.Context, nullptr, table);
    // Two probes and then the fields query; the assertion also guards the index 2 used below.
    ASSERT_EQ(r.Sent.size(), 3) << r.Sent.join('\n').toStdString();
    EXPECT_EQ(r.Sent[2].toStdString(), InformixFieldsQuery().toStdString());
    EXPECT_FALSE(r.Sent[2].contains(QStringLiteral("o'x")));
    EXPECT_EQ(r.Params.back(), (TvqParams{{"owner", "in'fo"}, {"name", odd}}));

    ASSERT_EQ(table->Fields()->Count(), 6);
    struct Expect
    {
        const char *Name, *Type;
        bool Nullable;
        int Size, Precision, Scale;
    } expected[] = {{"id", "Serial", false, 0, 0, 0},     {"name", "Varchar", true, 40, 0, 0},
                    {"code", "Char", false, 8, 0, 0},     {"price", "Money", true, 0, 16, 2},
                    {"ratio", "Decimal", true, 0, 12, 0}, {"born", "Date", true, 0, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        const TvqMetadataField *f = table->Fields()->GetField(i);
        const Expect &e = expected[i];
        EXPECT_EQ(f->NameStrNotQuoted().toStdString(), e.Name);
        EXPECT_EQ(f->FieldTypeName().toStdString(), e.Type) << e.Name;
        EXPECT_EQ(f->Nullable(), e.Nullable) << e.Name;
        EXPECT_EQ(f->Size(), e.Size) << e.Name;
        EXPECT_EQ(f->Precision(), e.Precision) << e.Name;
        EXPECT_EQ(f->Scale(), e.Scale) << e.Name;
    }
}

TEST(INFORMIXFields, NothingWithoutTheCatalogTables)
{
    // Any statement on SYSTABLES finds no answer and throws. The loader has to absorb that failed
    // probe, leave the table without fields and never send the fields query.
    Replay r({Exists("SYSCOLUMNS")});
    TvqMetadataTable *table = r.AddTable(QStringLiteral("informix"), QStringLiteral("t"));
    InformixLoadFieldsByQuery(&r.Context, nullptr, table);
    EXPECT_EQ(table->Fields()->Count(), 0);
    EXPECT_TRUE(r.Sent.filter(QStringLiteral("COLNAME")).isEmpty()) << r.Sent.join('\n').toStdString();
}

TEST(INFORMIXFields, QueryErrorsPropagate)
{
    // Both probes succeed here, so the fields query is the one left without an answer. Unlike a
    // failed probe, its error has to reach the caller.
    Replay r({Exists("SYSCOLUMNS"), Exists("SYSTABLES")});
    TvqMetadataTable *table = r.AddTable(QStringLiteral("informix"), QStringLiteral("t"));
    EXPECT_THROW(InformixLoadFieldsByQuery(&r.Context, nullptr, table), EvqQueryBuilderError);
    EXPECT_EQ(table->Fields()->Count(), 0);
}
