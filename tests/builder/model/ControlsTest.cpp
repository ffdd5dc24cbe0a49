// Node controls through the control interfaces: made on demand for the nodes that need them, told the
// union operators, and freed only after the current message.
#include "ModelFixture.h"
#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqUnionSubQuery.h"
#include "dialects/generic/vqUniversalSyntaxProvider.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <map>

namespace {

// Checks when the builder makes, shows, updates and frees the controls of its query nodes, without
// any real widgets. The fixture installs a handler that answers each request with a fake control,
// and the fake only records what it is told, so a test drives the builder and then reads the
// fake's fields. This counter rises and falls with the fakes' constructors and destructors, which
// lets a test see when controls are really freed.
int GLiveControls = 0;

// One class implements all three interfaces, so the same fake can stand for a tab sheet, a union
// operator or a box.
class TFakeControl : public TvqNodeControl, public IvqUnionOperatorControl, public IvqControlState
{
public:
    TFakeControl() { ++GLiveControls; }
    ~TFakeControl() override { --GLiveControls; }
    void SetVisible(bool Visible) override { Shown = Visible; }
    void MarkDestroying() override { Destroying = true; }
    void ApplyOptions(TvqQueryBuilderControlOwner *) override { ++OptionsApplied; }
    void SetOperatorText(const QString &Text) override { Operator = Text; }
    void SetAll(bool Value) override { All = Value; }
    // Saving copies the position from control to box, and loading copies it back. For an owner
    // that is not a datasource the cast gives null and nothing happens.
    void SaveState(TvqQueryBuilderControlOwner *Owner) override
    {
        if (auto *Box = dynamic_cast<TvqDatasource *>(Owner))
            Box->SetLeft(Left);
    }
    void LoadState(TvqQueryBuilderControlOwner *Owner) override
    {
        if (auto *Box = dynamic_cast<TvqDatasource *>(Owner))
            Left = Box->Left();
    }
    bool Shown = false;
    bool Destroying = false;
    int OptionsApplied = 0;
    QString Operator;
    bool All = false;
    int Left = 0;
};

class Controls : public ModelFixture
{
protected:
    Controls()
    {
        // The owner and the control kind are ignored: each call returns a new fake, which the
        // tests never delete themselves.
        Builder->CreateNodeControlHandler = [](TvqQueryBuilderControlOwner *, int) {
            return new TFakeControl;
        };
        Builder->SetControlsCreated(true);
    }
    // The cast is unchecked and holds only because the handler above makes nothing but
    // TFakeControl.
    static TFakeControl *Fake(TvqNodeControl *Control) { return static_cast<TFakeControl *>(Control); }
};

TEST_F(Controls, LoadedNodesGetTheirControls)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t UNION ALL SELECT b FROM u"));
    TvqQuery *Root = Builder->RootQuery();
    Root->CreateControls();
    ASSERT_TRUE(Root->GetTabSheet());
    EXPECT_FALSE(Fake(Root->GetTabSheet())->Shown);
    auto *First = static_cast<TvqUnionSubQuery *>(Root->GetItem(0));
    auto *Second = static_cast<TvqUnionSubQuery *>(Root->GetItem(1));
    EXPECT_TRUE(Fake(First->GetTabSheet())->Shown);
    EXPECT_FALSE(Fake(Second->GetTabSheet())->Shown);
    // The first subquery has no operator before it, so its operator control stays hidden.
    EXPECT_FALSE(Fake(First->GetUnionOperatorControl())->Shown);
    EXPECT_TRUE(Fake(Second->GetUnionOperatorControl())->Shown);
    // UNION ALL arrives in two parts: the text "UNION" and the All flag.
    EXPECT_EQ(Fake(Second->GetUnionOperatorControl())->Operator.toStdString(), "UNION");
    EXPECT_TRUE(Fake(Second->GetUnionOperatorControl())->All);
    // EXCEPT without ALL must replace the text and also clear the flag left by UNION ALL.
    Second->SetUnionOperatorText(QStringLiteral("EXCEPT"));
    EXPECT_EQ(Fake(Second->GetUnionOperatorControl())->Operator.toStdString(), "EXCEPT");
    EXPECT_FALSE(Fake(Second->GetUnionOperatorControl())->All);
    // A node added while its parent shows controls gets them at once.
    TvqUnionSubQuery *Added = Root->AddUnionSubQuery();
    EXPECT_TRUE(Added->GetUnionButton());
}

TEST_F(Controls, ControlsAreFreedAfterTheCurrentMessage)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t, u"));
    Builder->RootQuery()->CreateControls();
    const int Before = GLiveControls;
    TvqNodeControl *Box = Datasources().first()->GetControl(0);
    ASSERT_TRUE(Box);
    Builder->SetSQL(QStringLiteral("SELECT b FROM v"));
    EXPECT_GT(Builder->QueuedControlCount(), 0);
    // The old box's control is only queued at this point, so the pointer may still be read; after
    // FlushPosted it must not be.
    EXPECT_TRUE(Fake(Box)->Destroying);
    FlushPosted();
    EXPECT_EQ(Builder->QueuedControlCount(), 0);
    EXPECT_LT(GLiveControls, Before);
}

TEST_F(Controls, BoxesKeepTheirPlaceThroughTheirControls)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    Builder->RootQuery()->CreateControls();
    TvqDatasource *Box = Datasources().first();
    // Only the fake moves here; the box learns of 77 when DestroyControls has the control save its
    // state.
    Fake(Box->GetControl(0))->Left = 77;
    Builder->RootQuery()->DestroyControls();
    EXPECT_EQ(Box->Left(), 77);
    Builder->SetSQL(QStringLiteral("SELECT a, b FROM t"));
    Builder->RootQuery()->CreateControls();
    // The box is fetched again because SetSQL came in between. Its new control starts with Left at
    // 0, so 77 can only come from loading the box's kept position.
    EXPECT_EQ(Fake(Datasources().first()->GetControl(0))->Left, 77);
}

TEST_F(Controls, AppearanceOptionsReachExistingControls)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    Builder->RootQuery()->CreateControls();
    TFakeControl *Box = Fake(Datasources().first()->GetControl(0));
    // Counted relative to this value, since options may already have been applied while the
    // control was made.
    const int Applied = Box->OptionsApplied;
    Builder->RootQuery()->ApplyOptionsToControls();
    EXPECT_EQ(Box->OptionsApplied, Applied + 1);
}

class TNoBrackets : public TvqUniversalSyntaxProvider
{
public:
    bool SupportsUnionBrackets() const override { return false; }
};

TEST_F(Controls, BracketsRefusedByTheDialectChangeNothing)
{
    Builder->SetSQL(QStringLiteral("SELECT a FROM t"));
    const QString Before = Builder->GetSQL();
    TvqBaseSyntaxProvider *Universal = Builder->SyntaxProvider();
    std::unique_ptr<TvqBaseSyntaxProvider> Plain = std::make_unique<TNoBrackets>();
    // The builder gets a raw pointer while Plain keeps ownership, so the universal provider is put
    // back before Plain goes out of scope. That also makes the final text comparable with Before,
    // which was written under the same dialect.
    Builder->SetSyntaxProvider(Plain.get());
    auto *Only = static_cast<TvqUnionSubQuery *>(Builder->RootQuery()->GetItem(0));
    try {
        Only->EncloseInBrackets();
        FAIL() << "no error";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message().toStdString(), "The server doesn't support brackets in unions.");
    }
    EXPECT_EQ(Builder->RootQuery()->GetCount(), 1);
    Builder->SetSyntaxProvider(Universal);
    EXPECT_EQ(Builder->GetSQL(), Before);
}

} // namespace
