// Nodes in a parse context take their dialect answers from its syntax provider.
#include "nodes_fixture.h"
#include "sqlcore/metadata/vqEventMetaProvider.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/parser/vqBaseParser.h"
#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

namespace {

// A dialect that never parses: with an empty opening quote no text counts as a valid unquoted
// identifier, so names are "quoted" with nothing, in their own case, and no scanner is ever asked for.
class OutputOnlyProvider : public TvqBaseSyntaxProvider
{
public:
    OutputOnlyProvider() { SetIdentCaseSens(icsNonSensitive); }
    QString GetQuoteBegin() const override { return {}; }
    QString GetQuoteEnd() const override { return {}; }
    bool AsKeywordRequiredInObjectAlias() const override { return true; }
    bool InnerKeywordRequired() const override { return false; }
    bool GetBracketsInComplexJoinMandatory() const override { return true; }
    void GetComparisonOperators(QStringList &Strings) const override
    {
        TvqBaseSyntaxProvider::GetComparisonOperators(Strings);
        Strings << QStringLiteral("LIKE");
    }
    void GetBuiltinFunctionNames(QStringList &Names) const override { Names = {QStringLiteral("COALESCE")}; }

protected:
    std::unique_ptr<TvqBaseScanner> NewScanner() const override { return nullptr; }
    std::unique_ptr<TvqBaseParser> NewParser(TvqBaseScanner *, TvqBaseSQLContext *) const override
    {
        return nullptr;
    }
};

class ParseContextTest : public NodesTest
{
protected:
    OutputOnlyProvider Provider;
    TvqBaseSQLContext SQLContext;
    void SetUp() override
    {
        SQLContext.SetSyntaxProvider(&Provider);
        C = &SQLContext;
    }
};

TEST_F(ParseContextTest, DialectAnswersComeFromTheProvider)
{
    auto From = std::make_unique<TSQLFromClause>(C);
    From->Add(Table("a", "x"));
    auto Joined = Table("b", "y");
    auto Inner = std::make_unique<TSQLJoinKindInner>(C);
    Inner->InnerWritten = false;
    Joined->JoinKind.reset(std::move(Inner));
    Joined->JoinCondition.reset(And(Cmp(Col("x.id"), "=", Col("y.id")), Cmp(Col("y.n"), "like", Col("x.n"))));
    From->Add(std::move(Joined));
    EXPECT_EQ(Fast(From.get()), "a As x Join b As y On (x.id = y.id And y.n like x.n)");
    EXPECT_TRUE(Cmp(Col("a"), "like", Col("b"))->IsCondition());

    auto F = std::make_unique<TSQLExpressionFunction>(C);
    F->Name.reset(std::make_unique<TSQLQualifiedName>(C));
    F->Name->AppendName("coalesce", false);
    EXPECT_EQ(Fast(F.get()), "COALESCE()");
}

TEST_F(ParseContextTest, MetadataObjectsAreFoundThroughTheContextsContainer)
{
    TvqMetadataContainer Container(nullptr, &SQLContext);
    auto Object = std::make_unique<TvqMetadataTable>(&Container, &SQLContext);
    auto Name = TastTokenIdentifier::CreateWithName(&SQLContext, "emp", false);
    Object->SetName(Name.get());
    Object->SetAltName("Employees");
    TvqMetadataObject *Emp = Object.get();
    Container.AddObject(std::move(Object));

    auto Source = Table("emp");
    Source->SetMetadataObject(Emp);
    EXPECT_EQ(Source->GetMetadataObject(), nullptr);
    SQLContext.SetMetadataContainer(&Container);
    EXPECT_EQ(Source->GetMetadataObject(), Emp);
    EXPECT_EQ(Fast(Source.get()), "Employees");
    SQLContext.SetMetadataContainer(nullptr);
}

// A FROM object the metadata does not know gets its columns by asking the metadata provider for the
// columns of a query over the object; a failing provider leaves them unknown instead of failing.
TEST_F(ParseContextTest, UnknownObjectsLoadTheirColumnsThroughTheMetadataProvider)
{
    TvqEventMetadataProvider Metadata;
    QString Asked;
    bool Fail = false;
    Metadata.OnGetSQLFieldNames = [&](TvqBaseMetadataProvider *, const QString &SQL, QStringList &Fields) {
        Asked = SQL;
        if (Fail)
            throw Exception("no such table");
        Fields = {"id", "name"};
    };
    SQLContext.SetMetadataProvider(&Metadata);
    auto Source = Table("sales.orders", "o");
    Source->LoadFields(nullptr);
    EXPECT_EQ(Asked, "select * from sales.orders a where 0<>0");
    ASSERT_EQ(Source->Fields()->GetCount(), 2);
    EXPECT_EQ(Source->Fields()->GetField(1)->NameStrNotQuoted(), "name");

    Fail = true;
    Source->LoadFields(nullptr);
    EXPECT_EQ(Source->Fields()->GetCount(), 0);
    SQLContext.SetMetadataProvider(nullptr);
}

} // namespace
