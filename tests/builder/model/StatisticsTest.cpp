// Parameters and query statistics of the builder's query statement.
#include "ModelFixture.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqParameters.h"
#include "builder/model/vqQueryStatistics.h"
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/parser/vqSQLContext.h"

namespace {

// Checks the parameter list and the query statistics that the builder derives from its current SQL
// text. The fixture fills the metadata container with a (x, y) and b (z), while other names such
// as t stand for tables without metadata. A test sets a text, asks the builder for a list and
// compares its entries. The lists hold for one text only: the next SetSQL leaves the pointers to
// them usable but empties them, until they are asked for through the builder again. Entries must
// therefore be read before the text changes.
class Statistics : public ModelFixture
{
protected:
    Statistics()
    {
        Builder->MetadataContainer()->SetWorkOffline(true);
        Table(QStringLiteral("a"), {QStringLiteral("x"), QStringLiteral("y")});
        Table(QStringLiteral("b"), {QStringLiteral("z")});
    }
    void Table(const QString &Name, const QStringList &Fields)
    {
        TvqMetadataContainer *Container = Builder->MetadataContainer();
        auto Object = std::make_unique<TvqMetadataTable>(Container, Builder->Context());
        Object->SetName(Builder->Context()->MakeIdentifier(Name).get());
        for (const QString &Field : Fields)
            Object->Fields()->AddFieldByNameStr(Field);
        // Ownership passes to the container here and Object is null afterwards, so the name and
        // the fields have to be set before this line.
        Container->AddObject(std::move(Object));
    }
    // Replaces the whole query, so entries taken from an earlier call are gone once this is called
    // again.
    TvqQueryStatistics *Stats(const QString &Sql)
    {
        Builder->SetSQL(Sql);
        return Builder->GetQueryStatistics();
    }
};

TEST_F(Statistics, NoParametersGivesAValidEmptyList)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    Builder->GetQueryStatement();
    EXPECT_EQ(Builder->Parameters()->GetCount(), 0);
    // An empty list that has been read is valid; validity tells whether the list was read, not
    // whether it has entries.
    EXPECT_TRUE(Builder->Parameters()->Valid());
}

TEST_F(Statistics, EveryParameterOccurrenceIsAnEntry)
{
    Builder->SetSQL(QStringLiteral("SELECT x FROM a WHERE x = :p OR y = :p"));
    Builder->GetQueryStatement();
    TvqParametersList *List = Builder->Parameters();
    ASSERT_EQ(List->GetCount(), 2);
    for (int I = 0; I < 2; ++I) {
        EXPECT_EQ(List->GetItem(I)->Symbol.toStdString(), ":");
        EXPECT_EQ(List->GetItem(I)->Name.toStdString(), "p");
    }
    // Both entries have the same symbol and name, so Number is what tells the two occurrences
    // apart.
    EXPECT_NE(List->GetItem(0)->Number, List->GetItem(1)->Number);
    // With two entries the last index is 1; an index equal to the count throws instead of
    // returning null.
    EXPECT_THROW(List->GetItem(2), EListError);
    Builder->SetSQL(QStringLiteral("SELECT x FROM a"));
    // List is the pointer taken before the change. Asking it directly does not read the new
    // statement; that takes another call of Parameters().
    EXPECT_FALSE(List->Valid());
    EXPECT_EQ(List->GetCount(), 0);
}

// The list is read from the bound statement whenever it is asked for after a change, whether the text was
// written in between or not.
TEST_F(Statistics, ParametersAreReadAfterEachChangeWithOrWithoutTheTextWritten)
{
    struct TCase
    {
        const char *Sql;
        bool WriteText;
        int Count;
    };
    // The cases run in order on one builder, and neighbouring counts differ (1, 2, 0, 3, 1), so a
    // list left over from the case before would fail the count.
    const TCase Cases[] = {
        {"SELECT x FROM a WHERE x = :p", false, 1},
        {"SELECT x FROM a WHERE x = :p OR y = :q", true, 2},
        {"SELECT x FROM a", false, 0},
        {"SELECT x FROM a WHERE x = :p OR y = :q OR x = :r", false, 3},
        {"SELECT x FROM a WHERE y = :q", true, 1},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Sql);
        Builder->SetSQL(QString::fromUtf8(Case.Sql));
        if (Case.WriteText) {
            EXPECT_FALSE(Builder->GetSQL().isEmpty());
        }
        TvqParametersList *List = Builder->Parameters();
        EXPECT_TRUE(List->Valid());
        EXPECT_EQ(List->GetCount(), Case.Count);
    }
}

TEST_F(Statistics, ATableUsedTwiceIsOneObjectWithBothAliases)
{
    TvqQueryStatistics *S = Stats(QStringLiteral("SELECT p.x FROM a p INNER JOIN a q ON q.x = p.x"));
    // Entries are kept per database object, not per FROM item: p and q both read a, which gives
    // one entry with the aliases in FROM order.
    ASSERT_EQ(S->UsedObjects()->GetCount(), 1);
    TvqStatisticsDatabaseObject *Object = S->UsedObjects()->GetItem(0);
    EXPECT_TRUE(Object->MetadataObject);
    ASSERT_EQ(Object->Aliases->GetCount(), 2);
    EXPECT_EQ(Object->Aliases->GetItem(0)->Text().toStdString(), "p");
    EXPECT_EQ(Object->Aliases->GetItem(1)->Text().toStdString(), "q");
}

TEST_F(Statistics, AnUnknownObjectIsSplitIntoItsParts)
{
    TvqQueryStatistics *S = Stats(QStringLiteral("SELECT c FROM db.sch.t"));
    ASSERT_EQ(S->UsedObjects()->GetCount(), 1);
    TvqStatisticsDatabaseObject *Object = S->UsedObjects()->GetItem(0);
    EXPECT_EQ(Object->Name->Text().toStdString(), "t");
    EXPECT_EQ(Object->Schema->Text().toStdString(), "sch");
    // The database is a qualified name that can have several parts, unlike the single tokens for
    // name and schema, so it is read as a joined string.
    EXPECT_EQ(Object->Database->GetNameStrNotQuoted().toStdString(), "db");
    EXPECT_EQ(Object->ObjectName->GetNameStrNotQuoted().toStdString(), "db.sch.t");
    EXPECT_EQ(Object->MetadataObject, nullptr);
}

// The universal dialect with schemas switched off; the rest of its behaviour is inherited.
class TNoSchemas : public TvqUniversalSyntaxProvider
{
public:
    bool SupportsSchemas() const override { return false; }
};

TEST_F(Statistics, WithoutSchemasTheQualifiersAreTheDatabase)
{
    TNoSchemas Dialect;
    Builder->SetSyntaxProvider(&Dialect);
    TvqQueryStatistics *S = Stats(QStringLiteral("SELECT c FROM db.sch.t"));
    ASSERT_EQ(S->UsedObjects()->GetCount(), 1);
    TvqStatisticsDatabaseObject *Object = S->UsedObjects()->GetItem(0);
    EXPECT_EQ(Object->Name->Text().toStdString(), "t");
    EXPECT_EQ(Object->Schema->Text().toStdString(), "");
    // With no schema level, both qualifiers go to the database: db.sch.t gives name t, an empty
    // schema and database db.sch. The full name is the same as with schemas.
    EXPECT_EQ(Object->Database->GetNameStrNotQuoted().toStdString(), "db.sch");
    EXPECT_EQ(Object->ObjectName->GetNameStrNotQuoted().toStdString(), "db.sch.t");
    // Dialect is a local that dies with this body, while Builder belongs to the fixture. The query
    // is replaced and the fixture's provider put back before that happens.
    Builder->SetSQL(QString());
    Builder->SetSyntaxProvider(Provider.get());
}

// Binding leaves a bare column of an unknown table unbound, so the column is written with its table here.
TEST_F(Statistics, AColumnOfAnUnknownTableHasNoEmptySchemaInItsFullName)
{
    TvqQueryStatistics *S = Stats(QStringLiteral("SELECT t.c FROM t"));
    ASSERT_EQ(S->UsedColumns()->GetCount(), 1);
    // A part kept for the missing schema would show up here as an extra dot.
    EXPECT_EQ(S->UsedColumns()->GetItem(0)->FullName->GetNameStrNotQuoted().toStdString(), "t.c");
}

TEST_F(Statistics, SelectedColumnsComeFromTheSelectListOnly)
{
    TvqQueryStatistics *S = Stats(QStringLiteral("SELECT x FROM a WHERE y = 1"));
    ASSERT_EQ(S->UsedColumns()->GetCount(), 2);
    for (int I = 0; I < 2; ++I) {
        TvqStatisticsColumn *C = S->UsedColumns()->GetItem(I);
        // The order of the entries is left open: x must be selected, and y, used only in WHERE,
        // must not.
        EXPECT_EQ(C->Selected, C->ColumnName->GetNameStrNotQuoted() == u"x") << I;
        // The text has bare x and y; the full name gains the table they were bound to, as in a.x.
        EXPECT_EQ(C->FullName->GetNameStrNotQuoted().toStdString(),
                  "a." + C->ColumnName->GetNameStrNotQuoted().toStdString());
    }
}

TEST_F(Statistics, OutputColumnsOfExpressions)
{
    TvqQueryStatistics *S = Stats(QStringLiteral("SELECT a.x, y + 1 AS s, y + 1, (a.x) FROM a"));
    TvqStatisticsOutputColumnsList *Out = S->OutputColumns();
    ASSERT_EQ(Out->GetCount(), 4);
    EXPECT_EQ(Out->GetItem(0)->FieldName.toStdString(), "x");
    EXPECT_EQ(Out->GetItem(0)->GetOutputName().toStdString(), "x");
    EXPECT_TRUE(Out->GetItem(0)->MetadataObject);
    EXPECT_TRUE(Out->GetItem(0)->Datasource);
    EXPECT_EQ(Out->GetItem(0)->GetSourceName().toStdString(), "a");
    EXPECT_EQ(Out->GetItem(1)->Alias.toStdString(), "s");
    // An aliased expression has its alias as field name too.
    EXPECT_EQ(Out->GetItem(1)->FieldName.toStdString(), "s");
    // y + 1 has neither an alias nor a column of its own to be named after, so its output name is
    // empty.
    EXPECT_EQ(Out->GetItem(2)->GetOutputName().toStdString(), "");
    EXPECT_EQ(Out->GetItem(3)->FieldName.toStdString(), "x");
    EXPECT_EQ(Out->GetItem(3)->Datasource, Out->GetItem(0)->Datasource);
    // Brackets are looked through to find the field and the datasource, but (a.x) and a.x still
    // differ as expressions.
    EXPECT_NE(Out->GetItem(3)->Expression, Out->GetItem(0)->Expression);
}

TEST_F(Statistics, StarGivesTheFieldsOfEverySourceInFromOrder)
{
    TvqQueryStatistics *S = Stats(QStringLiteral("SELECT * FROM a INNER JOIN b q ON q.z = a.x"));
    QStringList Expressions;
    for (int I = 0; I < S->OutputColumns()->GetCount(); ++I)
        Expressions << S->OutputColumns()->GetItem(I)->Expression;
    // Fields of b carry its alias q, as the query could not refer to them as b.z.
    EXPECT_EQ(Expressions.join(u',').toStdString(), "a.x,a.y,q.z");
}

TEST_F(Statistics, UnionOutputComesFromTheFirstBlockOnly)
{
    TvqQueryStatistics *S = Stats(QStringLiteral("SELECT x FROM a UNION SELECT z FROM b"));
    EXPECT_EQ(S->OutputColumns()->GetCount(), 1);
    // Only the output stops at the first block; used objects (a, b) and used columns (x, z) are
    // gathered from both.
    EXPECT_EQ(S->UsedObjects()->GetCount(), 2);
    EXPECT_EQ(S->UsedColumns()->GetCount(), 2);
}

// Entries refer to datasources and metadata of the model as it was: an invalidation drops them all.
TEST_F(Statistics, InvalidationClearsEveryList)
{
    TvqQueryStatistics *S = Stats(QStringLiteral("SELECT x FROM a"));
    // Without entries at this point, the zero counts below would prove nothing.
    ASSERT_GT(S->OutputColumns()->GetCount(), 0);
    ASSERT_GT(S->UsedColumns()->GetCount(), 0);
    Builder->SetSQL(QStringLiteral("SELECT z FROM b"));
    EXPECT_FALSE(S->Valid());
    EXPECT_EQ(S->Statement(), nullptr);
    // The casts give the braced list a single element type; from three different pointer types
    // none could be deduced.
    for (TvqStatisticsBase *List : {static_cast<TvqStatisticsBase *>(S->UsedObjects()),
                                    static_cast<TvqStatisticsBase *>(S->UsedColumns()),
                                    static_cast<TvqStatisticsBase *>(S->OutputColumns())})
        EXPECT_FALSE(List->Valid());
    EXPECT_EQ(S->UsedObjects()->GetCount(), 0);
    EXPECT_EQ(S->UsedColumns()->GetCount(), 0);
    EXPECT_EQ(S->OutputColumns()->GetCount(), 0);
    // Asking the builder again fills the lists from the new text.
    EXPECT_EQ(Builder->GetQueryStatistics()->OutputColumns()->GetItem(0)->FieldName.toStdString(), "z");
}

} // namespace
