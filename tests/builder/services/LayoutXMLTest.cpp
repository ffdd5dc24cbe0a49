// The layout document: fixture queries saved byte for byte as their golden files and loaded back into a
// fresh builder with every box in its place; broken documents are refused with their reason.
#include "ModelFixture.h"
#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/generic/vqGenericDialects.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QFile>

namespace {

// A plain rectangle with equality and output operators, so that whole vectors of places can be
// compared by EXPECT_EQ and a mismatch prints readable values.
struct TBox
{
    int X, Y, W, H;
    friend bool operator==(const TBox &A, const TBox &B)
    {
        return A.X == B.X && A.Y == B.Y && A.W == B.W && A.H == B.H;
    }
    // Prints the place and then the size, for example (300,40 150x0).
    friend std::ostream &operator<<(std::ostream &S, const TBox &B)
    {
        return S << "(" << B.X << "," << B.Y << " " << B.W << "x" << B.H << ")";
    }
};

// The data folder is a macro joined to "/" at compile time, so it has to be a string literal. A
// file that cannot be opened gives a null string, which shows up as a mismatch with the golden
// text and not as an error of its own.
QString ReadData(const QString &Name)
{
    QFile File(QStringLiteral(LUMORA_MODEL_TEST_DATA "/") + Name);
    if (!File.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(File.readAll());
}

class LayoutXML : public ModelFixture
{
protected:
    // The places come in the order of EveryDatasource, so two builders with the same query can be
    // compared entry by entry.
    static std::vector<TBox> Places(TvqQueryBuilder *B)
    {
        std::vector<TBox> Result;
        for (TvqDatasource *D : EveryDatasource(B))
            Result.push_back({D->Left(), D->Top(), D->Width(), D->Height()});
        return Result;
    }
    // Gives every box its own place and size, so swapped boxes or mixed-up attributes are noticed:
    // the first gets (10,20 120x90), the second (110,50 121x91).
    static void Arrange(TvqQueryBuilder *B, const QString &Collapsed = QString())
    {
        int I = 0;
        for (TvqDatasource *D : EveryDatasource(B)) {
            D->SetLeft(10 + 100 * I);
            D->SetTop(20 + 30 * I);
            D->SetWidth(120 + I);
            // The box whose name in the query matches Collapsed gets height 0, the value under
            // which a collapsed box is stored.
            D->SetHeight(D->GetNameInQuery() == Collapsed ? 0 : 90 + I);
            ++I;
        }
    }
    // The new builder borrows the provider of the fixture through a raw pointer, so Provider has
    // to stay in place for as long as that builder is used.
    std::unique_ptr<TvqQueryBuilder> FreshBuilder()
    {
        auto Fresh = std::make_unique<TvqQueryBuilder>();
        Fresh->SetSyntaxProvider(Provider.get());
        return Fresh;
    }
};

TEST_F(LayoutXML, FixtureQueriesMatchTheirGoldenFilesAndComeBackInPlace)
{
    for (const TableEntry &E : ReadTable(QStringLiteral("layouts.txt"))) {
        const QString Name = E.Value(QStringLiteral("name"));
        SCOPED_TRACE(Name.toStdString());
        const QString Dialect = E.Value(QStringLiteral("dialect"));
        // An entry without a dialect is read with the universal one.
        Provider = CreateSyntaxProviderByName(Dialect.isEmpty() ? QStringLiteral("universal") : Dialect);
        Builder = FreshBuilder();
        Builder->SetSQL(E.Sql);
        Arrange(Builder.get(), E.Value(QStringLiteral("collapsed")));
        const QString Saved = Builder->SaveLayoutToXML();
        EXPECT_TRUE(Builder->LayoutXMLError().isEmpty()) << Builder->LayoutXMLError().toStdString();
        const QString GoldenName = QStringLiteral("layout_%1.xml").arg(Name);
        const QString Golden = ReadData(GoldenName);
        EXPECT_EQ(Saved.toStdString(), Golden.toStdString()) << "golden file " << GoldenName.toStdString();

        // The second builder has never seen the query, so both its SQL and its boxes must come
        // from the document. Saving it again must give the same text, which shows that loading
        // loses nothing that is saved.
        std::unique_ptr<TvqQueryBuilder> Fresh = FreshBuilder();
        Fresh->LoadLayoutFromXML(Saved);
        EXPECT_TRUE(Fresh->LayoutXMLError().isEmpty()) << Fresh->LayoutXMLError().toStdString();
        EXPECT_EQ(Places(Fresh.get()), Places(Builder.get()));
        EXPECT_EQ(Fresh->SaveLayoutToXML().toStdString(), Saved.toStdString());
    }
}

// A sleeping builder saves its empty design: loading that document clears the query.
TEST_F(LayoutXML, ALayoutSavedAsleepClearsTheQuery)
{
    // An UPDATE has no SELECT design to show, which is what puts the builder to sleep; saving the
    // layout still gives a document that can be loaded.
    Builder->SetSQL(QStringLiteral("UPDATE t SET a = 1"));
    const QString Saved = Builder->SaveLayoutToXML();
    std::unique_ptr<TvqQueryBuilder> Other = FreshBuilder();
    Other->SetSQL(QStringLiteral("SELECT a FROM t"));
    Other->LoadLayoutFromXML(Saved);
    EXPECT_TRUE(Other->LayoutXMLError().isEmpty()) << Other->LayoutXMLError().toStdString();
    // The SELECT set before loading must be gone: the empty query in the document replaces it and
    // is not taken as nothing to load.
    EXPECT_TRUE(Other->GetSQL().isEmpty()) << Other->GetSQL().toStdString();
}

// Of several subqueries or datasources with the same SQL text, the n-th takes the n-th element of that
// text, so each keeps its own place.
TEST_F(LayoutXML, EqualNodesKeepSeparatePlaces)
{
    // In the first query, u stands between equal tables, so the count has to run per text and not
    // per position. In the second, both subqueries have the text of the same SELECT and differ
    // only by alias, as do their inner tables.
    for (const char *Sql :
         {"SELECT 1 FROM t, t, u, t", "SELECT x.a FROM (SELECT a FROM t) x, (SELECT a FROM t) y"}) {
        SCOPED_TRACE(Sql);
        Builder->SetSQL(QString::fromUtf8(Sql));
        Arrange(Builder.get());
        std::unique_ptr<TvqQueryBuilder> Fresh = FreshBuilder();
        Fresh->LoadLayoutFromXML(Builder->SaveLayoutToXML());
        EXPECT_EQ(Places(Fresh.get()), Places(Builder.get()));
    }
}

// A document from another query replaces the query; elements that match nothing are passed over.
TEST_F(LayoutXML, ADocumentSetsItsQueryAndMatchesBoxesByText)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    // The root element is called Other and is still accepted, so its name does not matter. The SQL
    // attribute of the subquery is in the form the builder writes, "Select a From t, u", since
    // that text is what it is matched by.
    Builder->LoadLayoutFromXML(QStringLiteral(
        "<Other><SQL>SELECT a FROM t, u</SQL><SubQueries><SubQuery SQL=\"Select a From t, u\"><UnionSubQuery>"
        "<DataSource SQL=\"nothing\" X=\"1\" Y=\"1\" Width=\"1\" Height=\"1\"/>"
        "<DataSource SQL=\"u\" X=\"300\" Y=\"40\" Width=\"150\" Height=\"0\"/>"
        "</UnionSubQuery></SubQuery></SubQueries></Other>"));
    EXPECT_TRUE(Builder->LayoutXMLError().isEmpty()) << Builder->LayoutXMLError().toStdString();
    EXPECT_EQ(Builder->GetSQL().toStdString(), "Select a From t, u");
    // No element names t, so it stays at zero, and the values of the "nothing" element appear
    // nowhere. Only u takes its four numbers.
    EXPECT_EQ(Places(Builder.get()), (std::vector<TBox>{{0, 0, 0, 0}, {300, 40, 150, 0}}));
}

// Each broken document is refused with its reason and leaves what was done before the fault.
TEST_F(LayoutXML, BrokenDocumentsAreReportedNotSwallowed)
{
    // T is the box expected after the refusal. It starts as 5, 5, 5, 5, so each number that
    // differs was taken from the document before the fault was met.
    struct TCase
    {
        const char *Document;
        const char *Reason;
        TBox T;
    };
    // The attributes are applied in the order X, Y, Width, Height. With Y="ten" only X=7 has
    // arrived, giving 7, 5, 5, 5; with Width missing or negative, X and Y have, giving 7, 8, 5, 5,
    // and the valid Height after it is not used.
    const TCase Cases[] = {
        {"not xml at all", "the layout is not XML", {5, 5, 5, 5}},
        {"<LumoraLayout><SubQueries/></LumoraLayout>", "no \"SQL\" element", {5, 5, 5, 5}},
        {"<LumoraLayout><SQL>SELECT FROM WHERE</SQL></LumoraLayout>", "does not parse", {5, 5, 5, 5}},
        {"<L><SQL>SELECT a FROM t</SQL><SubQueries><SubQuery SQL=\"Select a From t\"><UnionSubQuery>"
         "<DataSource SQL=\"t\" X=\"7\" Y=\"ten\" Width=\"1\" Height=\"1\"/></UnionSubQuery></SubQuery>"
         "</SubQueries></L>",
         "attribute Y is not a whole number: \"ten\"",
         {7, 5, 5, 5}},
        {"<L><SQL>SELECT a FROM t</SQL><SubQueries><SubQuery SQL=\"Select a From t\"><UnionSubQuery>"
         "<DataSource SQL=\"t\" X=\"7\" Y=\"8\" Height=\"1\"/></UnionSubQuery></SubQuery></SubQueries></L>",
         "attribute Width is missing",
         {7, 8, 5, 5}},
        {"<L><SQL>SELECT a FROM t</SQL><SubQueries><SubQuery SQL=\"Select a From t\"><UnionSubQuery>"
         "<DataSource SQL=\"t\" X=\"7\" Y=\"8\" Width=\"-3\" Height=\"1\"/></UnionSubQuery></SubQuery>"
         "</SubQueries></L>",
         "attribute Width is negative",
         {7, 8, 5, 5}},
        {"<L><SQL>SELECT a FROM t</SQL><SubQueries><SubQuery SQL=\"Select a From t\">text"
         "</SubQuery></SubQueries></L>",
         "holds something other than an element",
         {5, 5, 5, 5}},
    };
    // Keeps the error text passed to the application, so the test can see that a query which fails
    // to parse is also announced there and not only through LayoutXMLError.
    QString Reported;
    Builder->OnSQLError = [&](TvqQueryBuilder *, const QString &, const QString &Error, const QString &,
                              TvqPos) { Reported = Error; };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Document);
        // Every case starts again from the same query and box, because an earlier document may
        // have moved the box before it was refused.
        Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
        Arrange(Builder.get());
        TvqDatasource *T = EveryDatasource(Builder.get()).first();
        T->SetLeft(5), T->SetTop(5), T->SetWidth(5), T->SetHeight(5);
        Builder->LoadLayoutFromXML(QString::fromUtf8(C.Document));
        // Reason is only the telling part of the message, so it is searched for and not compared
        // as a whole.
        EXPECT_TRUE(Builder->LayoutXMLError().contains(QString::fromUtf8(C.Reason)))
            << Builder->LayoutXMLError().toStdString();
        // This holds whether the document was refused before or after its query was set, since
        // those that get that far carry the same SELECT.
        EXPECT_EQ(Builder->GetSQL().toStdString(), "Select a From t");
        EXPECT_EQ(Places(Builder.get()), std::vector<TBox>{C.T});
    }
    // The parse error also reached the application's own handler.
    EXPECT_FALSE(Reported.isEmpty());
    // The last broken document left an error behind. Loading an empty string is no error and must
    // clear it.
    Builder->LoadLayoutFromXML(QString());
    EXPECT_TRUE(Builder->LayoutXMLError().isEmpty());
}

// The document type is skipped: an entity it declares, external or not, is never read or expanded.
TEST_F(LayoutXML, DocumentTypeDeclarationsAreNotProcessed)
{
    // In the SQL element the ampersand is escaped, so the query holds the plain characters &ext;
    // and no entity is involved. The subquery attribute does use a declared entity, and it is
    // passed over without an error because nothing has to match it.
    Builder->LoadLayoutFromXML(
        QStringLiteral("<!DOCTYPE L [<!ENTITY ext SYSTEM \"file:///etc/hostname\"><!ENTITY name \"u\">]>"
                       "<L><SQL>SELECT '&amp;ext;' AS x FROM t</SQL><SubQueries><SubQuery "
                       "SQL=\"&name;\"/></SubQueries></L>"));
    EXPECT_TRUE(Builder->LayoutXMLError().isEmpty()) << Builder->LayoutXMLError().toStdString();
    EXPECT_EQ(Builder->GetSQL().toStdString(), "Select '&ext;' As x From t");
    // Here the query text itself depends on a declared entity. As it is not expanded, the load
    // must fail with an error and leave the query of the previous document in place.
    Builder->LoadLayoutFromXML(
        QStringLiteral("<!DOCTYPE L [<!ENTITY t \"t\">]><L><SQL>SELECT a FROM &t;</SQL></L>"));
    EXPECT_FALSE(Builder->LayoutXMLError().isEmpty());
    EXPECT_EQ(Builder->GetSQL().toStdString(), "Select '&ext;' As x From t");
}

// A box writes its place in content coordinates: the pane's scrolling does not reach the document, and a
// place left of the pane's origin (as older documents hold) comes back at the edge.
class TScrolledBox : public TvqNodeControl, public IvqDatasourceControl, public IvqControlState
{
public:
    // The overrides with empty bodies are there because the interfaces ask for them; only the
    // horizontal place and the collapsed state matter to this test.
    void SetVisible(bool) override {}
    void ApplyOptions(TvqQueryBuilderControlOwner *) override {}
    QString GetCaption() const override { return QString(); }
    void SetCaption(const QString &) override {}
    void SetFields() override {}
    void SetCheckedFields() override {}
    void AdjustHeight() override {}
    bool IsCollapsed() const override { return Collapsed; }
    void Collapse() override { Collapsed = true; }
    // The box stands at ScreenX on a pane scrolled by Scroll: its content place is their sum.
    void SaveState(TvqQueryBuilderControlOwner *Owner) override
    {
        // The cast holds because the handler below creates these boxes for datasources only.
        static_cast<TvqDatasource *>(Owner)->SetLeft(ScreenX + Scroll);
    }
    void LoadState(TvqQueryBuilderControlOwner *Owner) override
    {
        // The reverse of SaveState: a stored Left of 50 on a pane scrolled by 400 puts the box at
        // -350 on the screen.
        ScreenX = static_cast<TvqDatasource *>(Owner)->Left() - Scroll;
    }
    int ScreenX = 0;
    int Scroll = 0;
    bool Collapsed = false;
};

TEST_F(LayoutXML, BoxesAreStoredInContentCoordinatesAndCollapsedBoxesCollapseAgain)
{
    std::vector<TScrolledBox *> Boxes;
    // Returning null gives the other nodes no control. Boxes merely notes the pointers in creation
    // order, so the test can reach each box by index.
    auto Handler = [&](TvqQueryBuilderControlOwner *Node, int) -> TvqNodeControl * {
        if (!dynamic_cast<TvqDatasource *>(Node))
            return nullptr;
        Boxes.push_back(new TScrolledBox);
        Boxes.back()->Scroll = 400;
        return Boxes.back();
    };
    // The handler has to be in place before CreateControls is called, as it is what makes the
    // boxes.
    Builder->CreateNodeControlHandler = Handler;
    Builder->SetControlsCreated(true);
    Builder->SetSQL(QStringLiteral("SELECT a FROM t, u"));
    Builder->RootQuery()->CreateControls();
    // The boxes are indexed below, so a wrong count must end the test here.
    ASSERT_EQ(Boxes.size(), 2u);
    // Both datasources get height 80, so the height 0 saved for u can only come from its box being
    // collapsed.
    for (TvqDatasource *D : EveryDatasource(Builder.get()))
        D->SetHeight(80);
    // With the pane scrolled by 400, -350 on the screen is 50 in the content and 100 is 500; these
    // sums are the X values expected in the document.
    Boxes[0]->ScreenX = -350;
    Boxes[1]->ScreenX = 100;
    Boxes[1]->Collapse();
    const QString Saved = Builder->SaveLayoutToXML();
    EXPECT_TRUE(
        Saved.contains(QStringLiteral("<DataSource SQL=\"t\" X=\"50\" Y=\"0\" Width=\"0\" Height=\"80\"")));
    EXPECT_TRUE(
        Saved.contains(QStringLiteral("<DataSource SQL=\"u\" X=\"500\" Y=\"0\" Width=\"0\" Height=\"0\"")));

    std::unique_ptr<TvqQueryBuilder> Fresh = FreshBuilder();
    // The handler goes on adding to the same list, so it is emptied first; from here on the
    // indexes mean the boxes of the second builder.
    Boxes.clear();
    Fresh->CreateNodeControlHandler = Handler;
    Fresh->SetControlsCreated(true);
    // The first load happens before CreateControls is called, the second one when the boxes are
    // there, so the later checks cover loading into existing controls.
    Fresh->LoadLayoutFromXML(Saved);
    Fresh->RootQuery()->CreateControls();
    QString Loaded = Saved;
    // -120 lies left of the origin of the pane, so t must come back at 0, while u, whose X was not
    // touched, stays at 500.
    Loaded.replace(QStringLiteral("X=\"50\""), QStringLiteral("X=\"-120\""));
    Fresh->LoadLayoutFromXML(Loaded);
    // Two boxes in all also means that neither load left behind a second box for a datasource.
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(EveryDatasource(Fresh.get())[0]->Left(), 0);
    EXPECT_EQ(EveryDatasource(Fresh.get())[1]->Left(), 500);
    // The height decides: t was saved with 80 and stays open, u was saved with 0 and must have
    // been collapsed through its control.
    EXPECT_FALSE(Boxes[0]->IsCollapsed());
    EXPECT_TRUE(Boxes[1]->IsCollapsed());
}

} // namespace
