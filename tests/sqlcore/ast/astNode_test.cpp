// The node base: class records, generic clone/assign/free over registered fields, children order,
// extenders, the visitor, and contexts that go before their nodes.
#include "astTestPrinters.h"
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astNodeVisitor.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astOptionalExtender.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace {

// A leaf with a plain value, written as a symbol.
class TTestLeaf : public TastNode
{
    AST_CLASS(TTestLeaf, TastNode)
public:
    explicit TTestLeaf(TastContextBase *Context) : TastNode(Context) { ++Alive; }
    ~TTestLeaf() override { --Alive; }
    static std::unique_ptr<TTestLeaf> Make(TastContextBase *Context, const QString &Value)
    {
        auto Leaf = std::make_unique<TTestLeaf>(Context);
        Leaf->Value = Value;
        return Leaf;
    }
    void Assign(const TPersistent *Source) override
    {
        TastNode::Assign(Source);
        if (auto *Src = dynamic_cast<const TTestLeaf *>(Source))
            Value = Src->Value;
    }
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *) override { Builder->WriteSymbol(Value); }
    QString Value;
    static inline int Alive = 0;
};

// Counts the changes of dialect it is told of.
class TTestToldLeaf : public TTestLeaf
{
    AST_CLASS(TTestToldLeaf, TTestLeaf)
public:
    using TTestLeaf::TTestLeaf;
    void SyntaxProviderChanged() override
    {
        TTestLeaf::SyntaxProviderChanged();
        ++Told;
    }
    int Told = 0;
};

// Two registered children.
class TTestPair : public TastNode
{
    AST_CLASS(TTestPair, TastNode)
public:
    using TastNode::TastNode;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override
    {
        Builder->WriteSymbol(QStringLiteral("("));
        BuildChildSQL(Left, Builder, Format, true);
        BuildChildSQL(Right, Builder, Format, false);
        Builder->WriteSymbol(QStringLiteral(")"));
    }
    TastField<TastNode> Left;
    TastField<TastNode> Right;
};

// A pair with one more child.
class TTestTriple : public TTestPair
{
    AST_CLASS(TTestTriple, TTestPair)
public:
    using TTestPair::TTestPair;
    TastField<TastNode> Extra;
};

// A sibling of TTestTriple: the same parent, a different own field.
class TTestOtherPair : public TTestPair
{
    AST_CLASS(TTestOtherPair, TTestPair)
public:
    using TTestPair::TTestPair;
    TastField<TastNode> Other;
};

// A list node whose own class registers a field.
class TTestListWithTail : public TastNodeWithList
{
    AST_CLASS(TTestListWithTail, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    TastField<TastNode> Tail;
};

// A class that forgot its class record.
class TTestNoRecord : public TTestLeaf
{
public:
    using TTestLeaf::TTestLeaf;
};

// A dialect extender for leaves: writes them in angle brackets.
class TTestExtender : public TastExtender
{
    AST_CLASS(TTestExtender, TastExtender)
public:
    explicit TTestExtender(TastContextBase *Context) : TastExtender(Context) { ++Alive; }
    ~TTestExtender() override { --Alive; }
    static inline int Alive = 0;
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override
    {
        Builder->WriteSymbol(QStringLiteral("<"));
        Node->DoBuildSQL(Builder, Format);
        Builder->WriteSymbol(QStringLiteral(">"));
    }
};

} // namespace

AST_DEFINE_CLASS(TTestLeaf)
AST_DEFINE_CLASS(TTestToldLeaf)
AST_DEFINE_CLASS(TTestPair, AST_FIELD(Left), AST_FIELD(Right))
AST_DEFINE_CLASS(TTestTriple, AST_FIELD(Extra))
AST_DEFINE_CLASS(TTestOtherPair, AST_FIELD(Other))
AST_DEFINE_CLASS(TTestListWithTail, AST_FIELD(Tail))
AST_DEFINE_CLASS(TTestExtender)

namespace {

// A context whose "dialect" registers TTestExtender for leaves when switched on.
// Its nodes take registry slots unless Register is false (as the parse context's do not).
class TTestContext : public TastContextBase
{
public:
    explicit TTestContext(bool Register = true) { SetNodesRegister(Register); }
    bool WithExtender = false;
    bool HasSyntaxProvider() const override { return WithExtender; }
    const TastClass *FindExtenderClass(const TastClass &NodeClass) const override
    {
        if (WithExtender && NodeClass.InheritsFrom(TTestLeaf::StaticClass()))
            return &TTestExtender::StaticClass();
        return nullptr;
    }
    void SwitchDialect(bool On)
    {
        WithExtender = On;
        NotifyNodesSyntaxProviderChanged();
    }
};

QString Leaf(TastNodeBase *Node)
{
    auto *L = dynamic_cast<TTestLeaf *>(Node);
    return L ? L->Value : QStringLiteral("?");
}

// (a b) with a third child c.
std::unique_ptr<TTestTriple> MakeTriple(TastContextBase *Context)
{
    auto Node = std::make_unique<TTestTriple>(Context);
    Node->Left.reset(TTestLeaf::Make(Context, QStringLiteral("a")));
    Node->Right.reset(TTestLeaf::Make(Context, QStringLiteral("b")));
    Node->Extra.reset(TTestLeaf::Make(Context, QStringLiteral("c")));
    Node->SetTag(&Node);
    return Node;
}

QString Render(TastNode *Node)
{
    TSQLBuilder Builder;
    return Node->GetSQL(&Builder);
}

} // namespace

// A record answers InheritsFrom as the walk up its parents does, for every pair of records on two
// branches of one tree: near the root, at the depths the records keep a table of ancestors for, and far
// deeper, where the walk answers; a record of another tree is no ancestor at any depth.
TEST(AstClass, InheritsFromAnswersAsTheWalkUpTheParentsDoes)
{
    constexpr int Depth = 40;
    std::vector<std::unique_ptr<TastClass>> Records;
    auto Chain = [&Records](const TastClass *Root, int From, int Count) {
        std::vector<const TastClass *> Made;
        const TastClass *Parent = Root;
        for (int I = From; I < From + Count; ++I) {
            Records.push_back(std::make_unique<TastClass>("TTestChainRecord", Parent, nullptr,
                                                          std::initializer_list<TastClass::TFieldAccess>{}));
            Parent = Records.back().get();
            Made.push_back(Parent);
        }
        return Made;
    };
    std::vector<const TastClass *> Trunk = Chain(nullptr, 0, Depth);
    // Branches off the trunk near the root, in the middle of the table and past it.
    std::vector<const TastClass *> All = Trunk;
    for (const int At : {0, 7, 14, 15, 16, 30}) {
        std::vector<const TastClass *> Branch = Chain(Trunk[At], At + 1, 4);
        All.insert(All.end(), Branch.begin(), Branch.end());
    }
    std::vector<const TastClass *> Other = Chain(nullptr, 0, 20);
    All.insert(All.end(), Other.begin(), Other.end());
    All.push_back(&TastNode::StaticClass());
    All.push_back(&TTestTriple::StaticClass());
    for (const TastClass *Record : All) {
        for (const TastClass *Ancestor : All) {
            bool Walked = false;
            for (const TastClass *C = Record; C && !Walked; C = C->ClassParent())
                Walked = C == Ancestor;
            EXPECT_EQ(Record->InheritsFrom(*Ancestor), Walked)
                << "depth " << Record->ClassDepth() << ", ancestor depth " << Ancestor->ClassDepth();
        }
        int Up = 0;
        for (const TastClass *C = Record->ClassParent(); C; C = C->ClassParent())
            ++Up;
        EXPECT_EQ(Record->ClassDepth(), Up);
    }
}

TEST(AstClass, RecordsListTheWholeChainsFieldsAncestorsFirst)
{
    const TastClass &C = TTestTriple::StaticClass();
    ASSERT_EQ(C.FieldCount(), 4); // the extender, Left, Right, Extra
    EXPECT_EQ(C.Fields()[0].DeclaringClass, &TastNode::StaticClass());
    EXPECT_EQ(C.Fields()[1].DeclaringClass, &TTestPair::StaticClass());
    EXPECT_EQ(C.Fields()[2].DeclaringClass, &TTestPair::StaticClass());
    EXPECT_EQ(C.Fields()[3].DeclaringClass, &TTestTriple::StaticClass());
    EXPECT_TRUE(C.InheritsFrom(TastNode::StaticClass()));
    EXPECT_FALSE(TTestPair::StaticClass().InheritsFrom(C));
    EXPECT_STREQ(C.ClassName(), "TTestTriple");

    TastContextBase Context;
    auto Node = MakeTriple(&Context);
    TastFieldsList Fields = Node->FieldsList();
    EXPECT_EQ(Leaf(Fields.GetField(3)), "c");
    EXPECT_THROW(Fields.GetField(4), EListError);
    EXPECT_THROW(Fields.GetFieldClass(-1), EListError);
}

TEST(AstClass, CreateMakesTheExactClassAndRefusesAbstractOnes)
{
    TastContextBase Context;
    std::unique_ptr<TastNodeBase> Made = TTestTriple::StaticClass().Create(&Context);
    EXPECT_NE(dynamic_cast<TTestTriple *>(Made.get()), nullptr);
    EXPECT_EQ(Made->Context(), &Context);
    EXPECT_THROW(TastNodeBase::StaticClass().Create(&Context), EConvertError);
}

namespace {
// Classes whose records nothing asks for before the test below: each is first asked for by several
// threads at once, through the class, through a node, and through a child class before its parent.
class TTestLateParent : public TTestLeaf
{
    AST_CLASS(TTestLateParent, TTestLeaf)
public:
    using TTestLeaf::TTestLeaf;
};
class TTestLateChild : public TTestLateParent
{
    AST_CLASS(TTestLateChild, TTestLateParent)
public:
    using TTestLateParent::TTestLateParent;
};
class TTestLateAlone : public TTestLeaf
{
    AST_CLASS(TTestLateAlone, TTestLeaf)
public:
    using TTestLeaf::TTestLeaf;
};
} // namespace

AST_DEFINE_CLASS(TTestLateParent)
AST_DEFINE_CLASS(TTestLateChild)
AST_DEFINE_CLASS(TTestLateAlone)

TEST(AstClass, ARecordIsMadeOnceOnFirstUseWhicheverThreadsAskFirst)
{
    constexpr int kThreads = 8;
    std::atomic<bool> Go{false};
    const TastClass *Seen[kThreads][3] = {};
    std::vector<std::thread> Threads;
    for (int T = 0; T < kThreads; ++T)
        Threads.emplace_back([&, T] {
            while (!Go.load())
                std::this_thread::yield();
            TastContextBase Context;
            if (T % 2 == 0) {
                Seen[T][0] = &TTestLateChild::StaticClass();
                Seen[T][1] = &TTestLateParent::StaticClass();
            } else {
                Seen[T][1] = &TTestLateParent(&Context).ClassType();
                Seen[T][0] = &TTestLateChild(&Context).ClassType();
            }
            Seen[T][2] = &TTestLateAlone(&Context).ClassType();
        });
    Go.store(true);
    for (std::thread &T : Threads)
        T.join();
    const char *Names[3] = {"TTestLateChild", "TTestLateParent", "TTestLateAlone"};
    for (int T = 0; T < kThreads; ++T)
        for (int K = 0; K < 3; ++K) {
            ASSERT_NE(Seen[T][K], nullptr);
            EXPECT_EQ(Seen[T][K], Seen[0][K]) << T << " " << Names[K];
            EXPECT_STREQ(Seen[T][K]->ClassName(), Names[K]);
        }
    EXPECT_EQ(Seen[0][0]->ClassParent(), Seen[0][1]);
    EXPECT_EQ(Seen[0][1]->ClassParent(), &TTestLeaf::StaticClass());
    EXPECT_TRUE(Seen[0][0]->InheritsFrom(TastNode::StaticClass()));
    EXPECT_FALSE(Seen[0][2]->InheritsFrom(*Seen[0][1]));
    EXPECT_EQ(&TTestLateChild::StaticClass(), Seen[0][0]);
}

TEST(AstNode, CloneIsDeepAndLivesInTheNewContext)
{
    TastContextBase First, Second;
    auto Original = MakeTriple(&First);
    std::unique_ptr<TTestTriple> Copy = astClone(*Original, &Second);

    EXPECT_EQ(Render(Copy.get()), "(a b)");
    EXPECT_EQ(Leaf(Copy->Extra), "c");
    EXPECT_EQ(Copy->Tag(), Original->Tag());
    EXPECT_NE(Copy->Left.get(), Original->Left.get());
    TastNodeList All;
    Copy->GetAllChildren(All);
    ASSERT_EQ(All.size(), 3);
    for (TastNodeBase *Node : All)
        EXPECT_EQ(Node->Context(), &Second);
    EXPECT_EQ(Copy->Context(), &Second);

    // The copy is independent: freeing the original leaves it whole.
    Original.reset();
    EXPECT_EQ(Render(Copy.get()), "(a b)");
}

TEST(AstNode, AssignFromSiblingClassCopiesOnlyTheCommonPart)
{
    TastContextBase Context;
    auto Source = MakeTriple(&Context);
    TTestOtherPair Target(&Context);
    Target.Other.reset(TTestLeaf::Make(&Context, QStringLiteral("old")));
    Target.Assign(Source.get());

    EXPECT_EQ(Leaf(Target.Left), "a");
    EXPECT_EQ(Leaf(Target.Right), "b");
    EXPECT_EQ(Target.Other.get(), nullptr); // declared by another class: freed, left nil
}

TEST(AstNode, AssignFreesOwnChildrenAndSurvivesItsOwnSubtreeAsSource)
{
    TastContextBase Context;
    const int Before = TTestLeaf::Alive;
    {
        auto Outer = std::make_unique<TTestPair>(&Context);
        auto Inner = std::make_unique<TTestPair>(&Context);
        Inner->Left.reset(TTestLeaf::Make(&Context, QStringLiteral("x")));
        Outer->Left.reset(std::move(Inner));
        Outer->Right.reset(TTestLeaf::Make(&Context, QStringLiteral("y")));

        // The source is a child of the target: it must be read before anything is freed.
        Outer->Assign(Outer->Left.get());
        EXPECT_EQ(Render(Outer.get()), "(x )");
        Outer->Assign(Outer.get()); // self-assignment changes nothing
        EXPECT_EQ(Render(Outer.get()), "(x )");
    }
    EXPECT_EQ(TTestLeaf::Alive, Before);
}

TEST(AstNode, CloneOfAClassWithoutItsOwnRecordIsRefused)
{
    TastContextBase Context;
    TTestNoRecord Node(&Context);
    EXPECT_THROW(Node.Clone(&Context), EConvertError);
}

TEST(AstNode, ListItemsComeBeforeTheFieldOfTheListsOwnClass)
{
    TastContextBase Context;
    TTestListWithTail List(&Context);
    List.Add(TTestLeaf::Make(&Context, QStringLiteral("i1")));
    List.Add(TTestLeaf::Make(&Context, QStringLiteral("i2")));
    List.Tail.reset(TTestLeaf::Make(&Context, QStringLiteral("tail")));
    TastNodeList Children;
    List.GetChildren(Children);
    QStringList Names;
    for (TastNodeBase *Child : Children)
        Names << Leaf(Child);
    EXPECT_EQ(Names, QStringList({"i1", "i2", "tail"}));

    // A class that registered no field of its own gets its items last.
    TastNodeWithList Plain(&Context);
    Plain.Add(TTestLeaf::Make(&Context, QStringLiteral("only")));
    Children.clear();
    Plain.GetChildren(Children);
    ASSERT_EQ(Children.size(), 1);
    EXPECT_EQ(Leaf(Children[0]), "only");

    // Empty places are no children, and a list appends after what the list already holds.
    List.SetCount(4);
    Children = {&Plain};
    List.GetChildren(Children);
    Names.clear();
    for (TastNodeBase *Child : Children)
        Names << (Child == &Plain ? QStringLiteral("held") : Leaf(Child));
    EXPECT_EQ(Names, QStringList({"held", "i1", "i2", "tail"}));
}

TEST(AstNode, ListOperationsOwnTheirItems)
{
    TastContextBase Context;
    const int Before = TTestLeaf::Alive;
    TastNodeWithList List(&Context);
    for (const char *Name : {"a", "b", "c", "d"})
        List.Add(TTestLeaf::Make(&Context, QString::fromLatin1(Name)));
    TastNode *C = List.GetItem(2);
    EXPECT_EQ(List.Remove(C), 2);
    EXPECT_EQ(List.Remove(C), -1);
    std::unique_ptr<TastNode> B = List.ExtractAt(1);
    EXPECT_EQ(Leaf(B.get()), "b");
    List.Delete(0);
    EXPECT_EQ(List.GetCount(), 1);
    EXPECT_EQ(Leaf(List.GetItem(0)), "d");
    EXPECT_THROW(List.GetItem(1), EListError);
    B.reset();
    List.Clear();
    EXPECT_EQ(TTestLeaf::Alive, Before);
}

TEST(AstNode, InsertPutsTheItemAtItsIndexInListsOfEverySize)
{
    // Lists of none to three items (the first is held in place, more in a block), every index.
    struct TCase
    {
        int Held;
        int Index;
        QStringList Expected;
    };
    const TCase Cases[] = {
        {0, 0, {"new"}},
        {1, 0, {"new", "i0"}},
        {1, 1, {"i0", "new"}},
        {2, 0, {"new", "i0", "i1"}},
        {2, 1, {"i0", "new", "i1"}},
        {2, 2, {"i0", "i1", "new"}},
        {3, 0, {"new", "i0", "i1", "i2"}},
        {3, 2, {"i0", "i1", "new", "i2"}},
        {3, 3, {"i0", "i1", "i2", "new"}},
    };
    TastContextBase Context;
    const int Before = TTestLeaf::Alive;
    for (const TCase &Case : Cases) {
        TastNodeWithList List(&Context);
        for (int I = 0; I < Case.Held; ++I)
            List.Add(TTestLeaf::Make(&Context, QStringLiteral("i%1").arg(I)));
        List.Insert(Case.Index, TTestLeaf::Make(&Context, QStringLiteral("new")));
        QStringList Names;
        for (int I = 0; I < List.GetCount(); ++I)
            Names << Leaf(List.GetItem(I));
        EXPECT_EQ(Names, Case.Expected) << Case.Held << " items, index " << Case.Index;
        // An index past the end is refused and the node offered is freed.
        EXPECT_THROW(List.Insert(List.GetCount() + 1, TTestLeaf::Make(&Context, QStringLiteral("x"))),
                     EListError);
        EXPECT_EQ(List.GetCount(), Case.Held + 1);
    }
    EXPECT_EQ(TTestLeaf::Alive, Before);
}

namespace {
// A leaf that notes, when it is freed, its name and the names its watched list holds at that moment.
class TTestNotingLeaf : public TTestLeaf
{
    AST_CLASS(TTestNotingLeaf, TTestLeaf)
public:
    using TTestLeaf::TTestLeaf;
    ~TTestNotingLeaf() override
    {
        QStringList Held;
        if (Watched)
            for (int I = 0; I < Watched->GetCount(); ++I)
                Held << Leaf(Watched->GetItem(I));
        Notes.push_back({Value, Held});
    }
    struct TNote
    {
        QString Name;
        QStringList Held;
    };
    static inline std::vector<TNote> Notes;
    // The list or the collection looked at.
    struct TWatched
    {
        int GetCount() const { return List ? List->GetCount() : Collection->GetCount(); }
        TastNode *GetItem(int I) const { return List ? List->GetItem(I) : Collection->GetItem(I); }
        const TastNodeWithList *List = nullptr;
        const TastNodeWithCollection *Collection = nullptr;
    };
    static inline const TWatched *Watched = nullptr;
};
} // namespace

AST_DEFINE_CLASS(TTestNotingLeaf)

TEST(AstNode, ListsFreeEachItemOnceLastFirstAndNeverShowAFreedOne)
{
    // Items go last first, after the fields of the list's own class; while one goes, its list shows only
    // items still alive (an item's destructor may look at it), whether the list is cleared or freed.
    struct TCase
    {
        const char *Name;
        bool Collection;
        int Items;
        bool ClearFirst;
    };
    const TCase Cases[] = {
        {"list of one, freed", false, 1, false},        {"list of three, freed", false, 3, false},
        {"list of one, cleared", false, 1, true},       {"list of three, cleared", false, 3, true},
        {"collection of one, freed", true, 1, false},   {"collection of three, cleared", true, 3, true},
        {"collection of three, freed", true, 3, false},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TastContextBase Context;
        const int Before = TTestLeaf::Alive;
        TTestNotingLeaf::Notes.clear();
        TTestNotingLeaf::TWatched Watched;
        auto List = std::make_unique<TTestListWithTail>(&Context);
        auto Collection =
            TastNodeWithCollection::CreateWithItemClass(&Context, TTestNotingLeaf::StaticClass());
        QStringList Names;
        for (int I = 0; I < C.Items; ++I) {
            const QString Name = QStringLiteral("i%1").arg(I);
            Names << Name;
            if (C.Collection) {
                static_cast<TTestNotingLeaf *>(Collection->AddItem())->Value = Name;
            } else {
                auto Item = std::make_unique<TTestNotingLeaf>(&Context);
                Item->Value = Name;
                List->Add(std::move(Item));
            }
        }
        auto Tail = std::make_unique<TTestNotingLeaf>(&Context);
        Tail->Value = QStringLiteral("tail");
        List->Tail.reset(std::move(Tail));
        if (C.Collection)
            Watched.Collection = Collection.get();
        else
            Watched.List = List.get();
        TTestNotingLeaf::Watched = &Watched;

        QStringList Expected;
        if (!C.Collection && !C.ClearFirst)
            Expected << QStringLiteral("tail");
        for (int I = C.Items; I-- > 0;)
            Expected << Names[I];
        if (C.ClearFirst) {
            if (C.Collection)
                Collection->Clear();
            else
                List->Clear();
            EXPECT_EQ(Watched.GetCount(), 0);
        }
        if (C.Collection)
            Collection.reset();
        else
            List.reset();
        TTestNotingLeaf::Watched = nullptr;
        List.reset();
        Collection.reset();

        QStringList Freed;
        for (const auto &Note : TTestNotingLeaf::Notes) {
            Freed << Note.Name;
            // Whatever the list showed had not been freed yet.
            for (const QString &Held : Note.Held)
                EXPECT_FALSE(Freed.contains(Held))
                    << Note.Name.toStdString() << " saw " << Held.toStdString();
        }
        if (C.ClearFirst || C.Collection)
            Expected << QStringLiteral("tail");
        EXPECT_EQ(Freed, Expected);
        EXPECT_EQ(TTestLeaf::Alive, Before);
    }
}

TEST(AstNode, ListCloneCopiesItemsAndSeparatorBuildsBetweenThem)
{
    TastContextBase Context;
    TastNodeWithList List(&Context);
    List.AddKeyword(QStringLiteral("Select"));
    List.AddSymbol(QStringLiteral("*"), true);
    List.AddKeyword(QStringLiteral("From"), true, 0);
    List.AddIdentifier(QStringLiteral("t"), true);
    auto Copy = astClone(List, &Context);
    EXPECT_EQ(Render(Copy.get()), "Select * From t");

    TastNodeWithList Args(&Context);
    Args.AddNumber(QStringLiteral("1"));
    Args.AddNumber(QStringLiteral("2"));
    Args.AddNumber(QStringLiteral("3"));
    TastNodeWithList Separator(&Context);
    Separator.WithSymbol(QStringLiteral(","))->WithSpace(2);
    TSQLBuilder Builder;
    Builder.Reset();
    Args.BuildSQLWithSeparator(&Builder, Builder.MainQueryFormat(), &Separator);
    EXPECT_EQ(Builder.GetText(), "1, 2, 3");
}

TEST(AstNode, InsertKeywordWithSpaceBeforePutsTheSpaceFirst)
{
    TastContextBase Context;
    TastNodeWithList List(&Context);
    List.AddIdentifier(QStringLiteral("a"));
    List.AddIdentifier(QStringLiteral("b"));
    List.InsertKeyword(1, QStringLiteral("Or"), true);
    ASSERT_EQ(List.GetCount(), 4);
    EXPECT_NE(dynamic_cast<TastNodeSpace *>(List.GetItem(1)), nullptr);
    EXPECT_EQ(Render(&List), "a Orb");
}

namespace {
void ExpectExtenderFollowsTheDialect(TTestContext &Context);
} // namespace

TEST(AstNode, ExtenderFollowsTheContextsDialect)
{
    for (const bool Register : {true, false}) {
        SCOPED_TRACE(Register ? "nodes with registry slots" : "nodes without");
        TTestContext Context(Register);
        ExpectExtenderFollowsTheDialect(Context);
    }
}

namespace {
void ExpectExtenderFollowsTheDialect(TTestContext &Context)
{
    auto Node = TTestLeaf::Make(&Context, QStringLiteral("v"));
    std::vector<QString> Events;
    TSQLBuilder Builder;
    Builder.OnBeginBuildSQLForNode = [&](TObject *, TastNode *N) { Events.push_back("begin " + Leaf(N)); };
    Builder.OnEndBuildSQLForNode = [&](TObject *, TastNode *N) { Events.push_back("end " + Leaf(N)); };

    EXPECT_EQ(Node->GetSQL(&Builder), "v");
    EXPECT_EQ(Events, (std::vector<QString>{"begin v", "end v"}));
    EXPECT_EQ(Node->Extender(), nullptr);

    Context.SwitchDialect(true);
    EXPECT_NE(dynamic_cast<TTestExtender *>(Node->Extender()), nullptr);
    EXPECT_EQ(Node->GetSQL(&Builder), "<v>");
    // A node created under the dialect gets the extender too, and its clone keeps one.
    auto Other = TTestLeaf::Make(&Context, QStringLiteral("w"));
    EXPECT_EQ(Render(astClone(*Other, &Context).get()), "<w>");

    Context.SwitchDialect(false);
    EXPECT_EQ(Node->Extender(), nullptr);
    EXPECT_EQ(Node->GetSQL(&Builder), "v");
    // Written (and so settled) without one, then switched: a node without a slot was told nothing.
    auto Settled = TTestLeaf::Make(&Context, QStringLiteral("s"));
    EXPECT_EQ(Render(Settled.get()), "s");
    EXPECT_EQ(Settled->GetSQL(&Builder), "s");
    Context.SwitchDialect(true);
    EXPECT_EQ(Render(Settled.get()), "<s>");
    Context.SwitchDialect(false);
    EXPECT_EQ(Settled->GetSQL(&Builder), "s");
}
} // namespace

TEST(AstNode, ExtenderAndExtrasLiveTogetherWhicheverComesFirst)
{
    // A node keeps its extender and its rare extras (Tag, statistics) in one place: each must survive
    // the other being made, dropped or copied, and go with the node.
    struct TCase
    {
        const char *Name;
        bool ExtenderFirst;
        bool WithStats;
        bool Register;
    };
    const TCase Cases[] = {
        {"extender, then Tag", true, false, true},
        {"Tag, then extender", false, false, true},
        {"extender, then Tag and statistics", true, true, true},
        {"Tag and statistics, then extender", false, true, true},
        {"extender, then Tag; no slot", true, false, false},
        {"Tag and statistics, then extender; no slot", false, true, false},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        const int Leaves = TTestLeaf::Alive;
        const int Extenders = TTestExtender::Alive;
        int Marker = 0;
        {
            TTestContext Context(C.Register);
            auto Node = TTestLeaf::Make(&Context, QStringLiteral("v"));
            auto MakeExtras = [&] {
                Node->SetTag(&Marker);
                if (C.WithStats)
                    Node->ResetStats();
            };
            if (!C.ExtenderFirst)
                MakeExtras();
            Context.SwitchDialect(true);
            ASSERT_NE(dynamic_cast<TTestExtender *>(Node->Extender()), nullptr);
            if (C.ExtenderFirst)
                MakeExtras();
            EXPECT_EQ(Render(Node.get()), "<v>");
            EXPECT_EQ(Node->Tag(), &Marker);
            EXPECT_EQ(Node->StatsObjects() != nullptr, C.WithStats);
            EXPECT_EQ(TTestExtender::Alive, Extenders + 1);

            auto Copy = astClone(*Node, &Context);
            EXPECT_EQ(Render(Copy.get()), "<v>");
            EXPECT_EQ(Copy->Tag(), &Marker);
            EXPECT_EQ(TTestExtender::Alive, Extenders + 2);
            Copy.reset();
            EXPECT_EQ(TTestExtender::Alive, Extenders + 1);

            Context.SwitchDialect(false);
            EXPECT_EQ(Node->Extender(), nullptr);
            EXPECT_EQ(TTestExtender::Alive, Extenders);
            EXPECT_EQ(Node->Tag(), &Marker);
            Context.SwitchDialect(true);
            EXPECT_EQ(Render(Node.get()), "<v>");
            Node->SetTag(nullptr);
            EXPECT_EQ(Node->Tag(), nullptr);
            EXPECT_EQ(Render(Node.get()), "<v>");
        }
        EXPECT_EQ(TTestExtender::Alive, Extenders);
        EXPECT_EQ(TTestLeaf::Alive, Leaves);
    }
}

namespace {
// A leaf whose dialect extender writes it in braces, unless the extender's test finds it plain (no "!"):
// then it is written as the node writes itself.
class TTestTestedLeaf : public TTestLeaf
{
    AST_CLASS(TTestTestedLeaf, TTestLeaf)
public:
    using TTestLeaf::TTestLeaf;
};
class TTestTestedExtender : public TastExtender
{
    AST_CLASS(TTestTestedExtender, TastExtender)
public:
    using TastExtender::TastExtender;
    static bool WritesAsNode(const TastNode &Node)
    {
        return !static_cast<const TTestLeaf &>(Node).Value.startsWith(QLatin1Char('!'));
    }
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override
    {
        Builder->WriteSymbol(QStringLiteral("{"));
        Node->DoBuildSQL(Builder, Format);
        Builder->WriteSymbol(QStringLiteral("}"));
    }
};
class TTestTestedContext : public TastContextBase
{
public:
    explicit TTestTestedContext(bool Register) { SetNodesRegister(Register); }
    // The extender the dialect gives tested leaves: the tested one, the plain one (angle brackets), none.
    enum TDialect { dTested, dPlain, dNone };
    TDialect Dialect = dTested;
    bool HasSyntaxProvider() const override { return Dialect != dNone; }
    const TastClass *FindExtenderClass(const TastClass &NodeClass) const override
    {
        if (Dialect == dNone || !NodeClass.InheritsFrom(TTestTestedLeaf::StaticClass()))
            return nullptr;
        return Dialect == dTested ? &TTestTestedExtender::StaticClass() : &TTestExtender::StaticClass();
    }
    void SwitchDialect(TDialect To)
    {
        Dialect = To;
        NotifyNodesSyntaxProviderChanged();
    }
};
} // namespace

AST_DEFINE_CLASS(TTestTestedLeaf)
AST_DEFINE_CLASS(TTestTestedExtender)

// The test decides for each node, however often nodes of its class were written before, with node events
// or without, and only while the dialect gives the class that extender (not after a change to another
// extender or to none).
TEST(AstNode, AnExtendersTestDecidesForEachNodeWhetherItIsWrittenAsTheNode)
{
    astSetWritesAsNode(TTestTestedExtender::StaticClass(), &TTestTestedExtender::WritesAsNode);
    struct TCase
    {
        const char *Name;
        bool Register;
        bool Events;
    };
    const TCase Cases[] = {
        {"nodes with registry slots", true, false},
        {"nodes without", false, false},
        {"nodes without, written with node events", false, true},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTestTestedContext Context(Case.Register);
        TSQLBuilderFast Builder;
        int Events = 0;
        if (Case.Events)
            Builder.OnBeginBuildSQLForNode = [&](TObject *, TastNode *) { ++Events; };
        const QStringList Values{"a", "!b", "c", "!d"};
        const QStringList Extended{"a", "{!b}", "c", "{!d}"};
        // Nodes made again for each round: each is written once, as parsed nodes are.
        auto WriteRound = [&]() {
            QStringList Written;
            for (const QString &Value : Values) {
                auto Node = std::make_unique<TTestTestedLeaf>(&Context);
                Node->Value = Value;
                Written << Node->GetSQL(&Builder);
            }
            return Written;
        };
        for (int Round = 0; Round < 3; ++Round)
            EXPECT_EQ(WriteRound(), Extended) << "round " << Round;
        Context.SwitchDialect(TTestTestedContext::dPlain);
        EXPECT_EQ(WriteRound(), QStringList({"<a>", "<!b>", "<c>", "<!d>"}));
        Context.SwitchDialect(TTestTestedContext::dNone);
        EXPECT_EQ(WriteRound(), Values);
        Context.SwitchDialect(TTestTestedContext::dTested);
        for (int Round = 0; Round < 2; ++Round)
            EXPECT_EQ(WriteRound(), Extended) << "round " << Round << " after the dialect came back";
        EXPECT_EQ(Events, Case.Events ? 7 * Values.size() : 0);
    }
}

TEST(AstNode, TheContextIsAskedForAnExtenderOncePerClassUntilTheDialectChanges)
{
    struct TCountingContext : TTestContext
    {
        mutable int Asked = 0;
        const TastClass *FindExtenderClass(const TastClass &NodeClass) const override
        {
            ++Asked;
            return TTestContext::FindExtenderClass(NodeClass);
        }
    } Context;
    std::vector<std::unique_ptr<TTestLeaf>> Leaves;
    for (int I = 0; I < 5; ++I)
        Leaves.push_back(TTestLeaf::Make(&Context, QStringLiteral("v")));
    for (auto &L : Leaves)
        EXPECT_EQ(L->Extender(), nullptr);
    EXPECT_EQ(Context.Asked, 1);

    Context.SwitchDialect(true);
    const int AfterSwitch = Context.Asked;
    auto Fresh = TTestLeaf::Make(&Context, QStringLiteral("w"));
    EXPECT_EQ(Render(Fresh.get()), "<w>");
    for (auto &L : Leaves)
        EXPECT_EQ(Render(L.get()), "<v>");
    EXPECT_LE(Context.Asked, AfterSwitch + 1);
}

TEST(AstNode, EachContextAnswersForItsOwnDialectWhileOthersLiveBesideIt)
{
    // A class remembers where it had no extender, and so do the writers for each context: that must hold
    // for that context and dialect only, not for another context with one, nor for a later dialect or a
    // later context in the same place (which takes the number the last one gave back).
    enum TRenew { Keep, Plain, WithExtender };
    struct TStep
    {
        int Context;  // which of the two contexts the next leaf is made in
        bool Switch;  // that context switches its extender on (or off again) first
        TRenew Renew; // that context is destroyed and made again first, without the extender or with it
                      // from the start (a dialect fixed as the context is made, with nothing told)
        const char *Expected;
    };
    const TStep Steps[] = {
        {0, false, Keep, "v"},           {1, true, Keep, "<v>"},  {0, false, Keep, "v"},
        {1, false, Keep, "<v>"},         {0, true, Keep, "<v>"},  {1, true, Keep, "v"},
        {0, false, Plain, "v"},          {1, false, Keep, "v"},   {1, false, Plain, "v"},
        {0, true, Keep, "<v>"},          {1, false, Keep, "v"},   {1, false, Keep, "v"},
        {1, false, WithExtender, "<v>"}, {1, false, Keep, "<v>"}, {0, true, Keep, "v"},
        {0, false, WithExtender, "<v>"},
    };
    for (const bool Register : {true, false}) {
        SCOPED_TRACE(Register ? "nodes with registry slots" : "nodes without");
        std::unique_ptr<TTestContext> Contexts[2] = {std::make_unique<TTestContext>(Register),
                                                     std::make_unique<TTestContext>(Register)};
        std::vector<std::unique_ptr<TTestLeaf>> Kept;
        int Index = 0;
        for (const TStep &S : Steps) {
            SCOPED_TRACE(Index++);
            std::unique_ptr<TTestContext> &Context = Contexts[S.Context];
            if (S.Renew != Keep) {
                Kept.clear();
                Context.reset();
                Context = std::make_unique<TTestContext>(Register);
                Context->WithExtender = S.Renew == WithExtender;
            }
            if (S.Switch)
                Context->SwitchDialect(!Context->WithExtender);
            auto Node = TTestLeaf::Make(Context.get(), QStringLiteral("v"));
            EXPECT_EQ(Render(Node.get()), S.Expected);
            Kept.push_back(std::move(Node));
        }
    }
}

namespace {
// A dialect that gives the extender to told leaves only, a subclass of the plain leaf.
class TTestSubclassContext : public TastContextBase
{
public:
    explicit TTestSubclassContext(bool Register) { SetNodesRegister(Register); }
    bool HasSyntaxProvider() const override { return true; }
    const TastClass *FindExtenderClass(const TastClass &NodeClass) const override
    {
        return NodeClass.InheritsFrom(TTestToldLeaf::StaticClass()) ? &TTestExtender::StaticClass() : nullptr;
    }
};
} // namespace

// The writers keep what they found for each class: a subclass whose dialect gives it an extender is not
// written as its parent, which has none, nor the parent as the subclass, whichever is written first; a class
// without a record of its own is written as the class whose record it shows.
TEST(AstNode, EachClassIsWrittenAsTheDialectGivesThatClass)
{
    struct TCase
    {
        const char *Name;
        bool Register;
        bool SubclassFirst;
    };
    const TCase Cases[] = {
        {"parent first, nodes with registry slots", true, false},
        {"subclass first, nodes with registry slots", true, true},
        {"parent first, nodes without", false, false},
        {"subclass first, nodes without", false, true},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TTestSubclassContext Context(C.Register);
        // Nodes made again for each round: each is written once, as parsed nodes are.
        auto WriteRound = [&]() {
            auto Pair = std::make_unique<TTestPair>(&Context);
            auto Told = std::make_unique<TTestToldLeaf>(&Context);
            Told->Value = QStringLiteral("t");
            auto Plain = TTestLeaf::Make(&Context, QStringLiteral("p"));
            auto NoRecord = std::make_unique<TTestNoRecord>(&Context);
            NoRecord->Value = QStringLiteral("n");
            QStringList Written;
            if (C.SubclassFirst)
                Written << Render(Told.get()) << Render(Plain.get());
            else
                Written << Render(Plain.get()) << Render(Told.get());
            Written << Render(NoRecord.get());
            Pair->Left.reset(std::move(Told));
            Pair->Right.reset(std::move(Plain));
            Written << Render(Pair.get());
            return Written;
        };
        const QStringList Expected = C.SubclassFirst ? QStringList{"<t>", "p", "n", "(<t> p)"}
                                                     : QStringList{"p", "<t>", "n", "(<t> p)"};
        for (int Round = 0; Round < 3; ++Round)
            EXPECT_EQ(WriteRound(), Expected) << "round " << Round;
    }
}

TEST(AstNode, EndNodeRunsWhenWritingRaises)
{
    class TThrowing : public TTestLeaf
    {
    public:
        using TTestLeaf::TTestLeaf;
        void DoBuildSQL(TSQLBuilder *, TSQLBuilderSelectFormat *) override { throw Exception("boom"); }
    };
    TastContextBase Context;
    TThrowing Node(&Context);
    int Ends = 0;
    TSQLBuilder Builder;
    Builder.OnEndBuildSQLForNode = [&](TObject *, TastNode *) { ++Ends; };
    EXPECT_THROW(Node.GetSQL(&Builder), Exception);
    EXPECT_EQ(Ends, 1);
}

TEST(AstContext, RegistryReusesTheMostRecentlyFreedSlot)
{
    TastContextBase Context;
    auto A = std::make_unique<TTestLeaf>(&Context);
    auto B = std::make_unique<TTestLeaf>(&Context);
    auto C = std::make_unique<TTestLeaf>(&Context);
    EXPECT_EQ(Context.LiveNodeCount(), 3);
    const int SlotA = A->ContextIndex(), SlotB = B->ContextIndex();
    A.reset();
    B.reset();
    EXPECT_EQ(std::make_unique<TTestLeaf>(&Context)->ContextIndex(), SlotB);
    auto D = std::make_unique<TTestLeaf>(&Context);
    auto E = std::make_unique<TTestLeaf>(&Context);
    EXPECT_EQ(D->ContextIndex(), SlotB);
    EXPECT_EQ(E->ContextIndex(), SlotA);
}

TEST(AstContext, RegistryKeepsCountAndSlotsWhileThreadsRegisterAtOnce)
{
    // Threads that make and free nodes together take the registry's lock from one another and add its
    // pages in turn: no two live nodes share a slot, the count holds every live node, and the last node
    // freed, on whichever thread, starts the registry afresh.
    constexpr int kThreads = 4;
    constexpr int kNodesEach = 6000;
    TTestContext Context;
    std::vector<std::vector<std::unique_ptr<TTestLeaf>>> Made(kThreads);
    std::vector<std::thread> Threads;
    for (int T = 0; T < kThreads; ++T)
        Threads.emplace_back([&, T] {
            auto &Mine = Made[static_cast<std::size_t>(T)];
            for (int I = 0; I < kNodesEach; ++I) {
                Mine.push_back(std::make_unique<TTestLeaf>(&Context));
                if (I % 3 == 2)
                    Mine[static_cast<std::size_t>(I - 1)].reset();
            }
        });
    for (std::thread &Thread : Threads)
        Thread.join();
    std::set<int> Slots;
    int Live = 0;
    for (const auto &Mine : Made)
        for (const auto &Node : Mine)
            if (Node) {
                ++Live;
                Slots.insert(Node->ContextIndex());
            }
    EXPECT_EQ(static_cast<int>(Slots.size()), Live);
    EXPECT_EQ(Context.LiveNodeCount(), Live);

    Threads.clear();
    for (int T = 0; T < kThreads; ++T)
        Threads.emplace_back([&, T] { Made[static_cast<std::size_t>(T)].clear(); });
    for (std::thread &Thread : Threads)
        Thread.join();
    EXPECT_EQ(Context.LiveNodeCount(), 0);
    TTestLeaf First(&Context);
    EXPECT_EQ(First.ContextIndex(), 0);
}

TEST(AstContext, RegistryHoldsManyNodesAndStartsAfreshOnceEmpty)
{
    // Past several of the registry's pages: every node has its own slot, the most recently freed is
    // reused first, a change of dialect reaches every live node once, and once the last node is gone
    // the registry starts again from its first slot (a huge tree's registry is not kept).
    constexpr int kNodes = 10000;
    auto Context = std::make_unique<TTestContext>();
    std::vector<std::unique_ptr<TTestToldLeaf>> Nodes;
    std::set<int> Slots;
    for (int I = 0; I < kNodes; ++I) {
        Nodes.push_back(std::make_unique<TTestToldLeaf>(Context.get()));
        Slots.insert(Nodes.back()->ContextIndex());
    }
    EXPECT_EQ(static_cast<int>(Slots.size()), kNodes);
    EXPECT_EQ(Context->LiveNodeCount(), kNodes);
    for (int I = 0; I < kNodes; I += 2)
        Nodes[static_cast<std::size_t>(I)].reset();
    EXPECT_EQ(Context->LiveNodeCount(), kNodes / 2);
    const int LastFreed = kNodes - 2;
    auto Again = std::make_unique<TTestLeaf>(Context.get());
    EXPECT_EQ(Again->ContextIndex(), LastFreed);
    Again.reset();

    Context->NotifyNodesSyntaxProviderChanged();
    for (const auto &Node : Nodes) {
        if (Node) {
            ASSERT_EQ(Node->Told, 1);
        }
    }

    Nodes.clear();
    EXPECT_EQ(Context->LiveNodeCount(), 0);
    auto First = std::make_unique<TTestLeaf>(Context.get());
    EXPECT_EQ(First->ContextIndex(), 0);
    EXPECT_EQ(Context->LiveNodeCount(), 1);

    // Nodes on several pages outlive the context: each is detached.
    for (int I = 0; I < kNodes; ++I)
        Nodes.push_back(std::make_unique<TTestToldLeaf>(Context.get()));
    Context.reset();
    EXPECT_EQ(First->Context(), nullptr);
    for (const auto &Node : Nodes)
        ASSERT_EQ(Node->ContextIndex(), -1);
}

TEST(AstContext, NodesKnowTheirOwnContextAmongManyAndNeverTheOneAfterIt)
{
    // Contexts made and freed in turn while others live: each node answers its own context, and a node
    // that outlived its context answers none, also once a new context came in its place. A node without
    // a registry slot is not visited when its context goes: the context's number waits for it, and is
    // given again once it is gone.
    for (const bool Register : {true, false}) {
        SCOPED_TRACE(Register ? "nodes with registry slots" : "nodes without");
        std::vector<std::unique_ptr<TTestContext>> Contexts;
        std::vector<std::unique_ptr<TTestLeaf>> Leaves;
        for (int I = 0; I < 40; ++I) {
            Contexts.push_back(std::make_unique<TTestContext>(Register));
            Leaves.push_back(TTestLeaf::Make(Contexts.back().get(), QString::number(I)));
        }
        std::vector<std::unique_ptr<TTestLeaf>> Orphans;
        std::set<uint32_t> OrphanNumbers;
        for (int I = 0; I < 40; I += 3) {
            OrphanNumbers.insert(Contexts[static_cast<std::size_t>(I)]->Number());
            Contexts[static_cast<std::size_t>(I)].reset();
            Orphans.push_back(std::move(Leaves[static_cast<std::size_t>(I)]));
        }
        std::vector<std::unique_ptr<TTestContext>> Newcomers;
        std::vector<std::unique_ptr<TTestLeaf>> NewLeaves;
        for (int I = 0; I < 20; ++I) {
            Newcomers.push_back(std::make_unique<TTestContext>(Register));
            NewLeaves.push_back(TTestLeaf::Make(Newcomers.back().get(), QStringLiteral("n")));
        }
        for (std::size_t I = 0; I < Leaves.size(); ++I) {
            if (Leaves[I]) {
                EXPECT_EQ(Leaves[I]->Context(), Contexts[I].get()) << I;
            }
        }
        for (std::size_t I = 0; I < NewLeaves.size(); ++I)
            EXPECT_EQ(NewLeaves[I]->Context(), Newcomers[I].get()) << I;
        for (const auto &Orphan : Orphans) {
            EXPECT_EQ(Orphan->Context(), nullptr);
            Orphan->SetTag(&Orphans); // a detached node still takes its extras
            EXPECT_EQ(Render(Orphan.get()), Orphan->Value);
        }
        Orphans.clear();
        for (const auto &Context : Newcomers)
            EXPECT_EQ(Context->LiveNodeCount(), 1);
        if (!Register) {
            // The waiting numbers are given again.
            std::set<uint32_t> Again;
            for (std::size_t I = 0; I < OrphanNumbers.size(); ++I) {
                Newcomers.push_back(std::make_unique<TTestContext>(Register));
                Again.insert(Newcomers.back()->Number());
            }
            EXPECT_EQ(Again, OrphanNumbers);
        }
    }
}

TEST(AstContext, NodesOutlivingTheirContextAreDetachedAndStillUsable)
{
    for (const bool Register : {true, false}) {
        SCOPED_TRACE(Register ? "nodes with registry slots" : "nodes without");
        auto Context = std::make_unique<TTestContext>(Register);
        Context->WithExtender = true;
        auto Tree = MakeTriple(Context.get());
        ASSERT_NE(static_cast<TTestLeaf *>(Tree->Left.get())->Extender(), nullptr);
        Context.reset();

        EXPECT_EQ(Tree->Context(), nullptr);
        EXPECT_EQ(Tree->Left->Context(), nullptr);
        EXPECT_EQ(Tree->ContextIndex(), Register ? -1 : TastContextBase::kUnregistered);
        // The leaf that took its extender took a slot with it.
        EXPECT_EQ(Tree->Left->ContextIndex(), -1);
        EXPECT_EQ(Render(Tree.get()), "(<a> b)");
        TastContextBase Fresh;
        auto Copy = astClone(*Tree, &Fresh);
        EXPECT_EQ(Copy->Left->Context(), &Fresh);
        Tree.reset(); // freeing detached nodes touches no context
        EXPECT_EQ(Fresh.LiveNodeCount(), 4);
    }
}

namespace {
struct TPathParam : TastVisitParam
{
    explicit TPathParam(int *Live) : Live(Live) { ++*Live; }
    ~TPathParam() override { --*Live; }
    int *Live;
};

class TRecordingVisitor : public TastNodeVisitor
{
public:
    QStringList Log;
    int LiveParams = 0;
    QString ThrowAt;

protected:
    std::unique_ptr<TastVisitParam> EnterNode(TastNodeBase *Node, TastNodeBase *, TastVisitParam *) override
    {
        Log << "enter " + Leaf(Node);
        if (Leaf(Node) == ThrowAt)
            throw Exception("stop");
        return std::make_unique<TPathParam>(&LiveParams);
    }
    void LeaveNode(TastNodeBase *Node, TastVisitParam *, TastNodeBase *, TastVisitParam *) override
    {
        Log << "leave " + Leaf(Node);
    }
};
} // namespace

TEST(AstVisitor, VisitsDepthFirstAndCleansUpWhenAChildRaises)
{
    TastContextBase Context;
    auto Root = std::make_unique<TTestPair>(&Context);
    auto Inner = std::make_unique<TTestPair>(&Context);
    Inner->Left.reset(TTestLeaf::Make(&Context, QStringLiteral("a")));
    Inner->Right.reset(TTestLeaf::Make(&Context, QStringLiteral("b")));
    Root->Left.reset(std::move(Inner));
    Root->Right.reset(TTestLeaf::Make(&Context, QStringLiteral("c")));

    TRecordingVisitor Visitor;
    Visitor.Visit(Root.get(), nullptr);
    EXPECT_EQ(Visitor.Log, QStringList({"enter ?", "enter ?", "enter a", "leave a", "enter b", "leave b",
                                        "leave ?", "enter c", "leave c", "leave ?"}));
    EXPECT_EQ(Visitor.LiveParams, 0);

    TRecordingVisitor Failing;
    Failing.ThrowAt = QStringLiteral("b");
    EXPECT_THROW(Failing.Visit(Root.get(), nullptr), Exception);
    EXPECT_EQ(Failing.Log,
              QStringList({"enter ?", "enter ?", "enter a", "leave a", "enter b", "leave ?", "leave ?"}));
    EXPECT_EQ(Failing.LiveParams, 0);
}

TEST(AstNode, ForEachDescendantAndUnbindAllReachEveryNode)
{
    static int Unbound = 0;
    class TCounting : public TTestLeaf
    {
    public:
        using TTestLeaf::TTestLeaf;
        void Unbind() override { ++Unbound; }
    };
    TastContextBase Context;
    TTestPair Root(&Context);
    Root.Left.reset(std::make_unique<TCounting>(&Context));
    Root.Right.reset(std::make_unique<TCounting>(&Context));
    int Count = 0;
    Root.ForEachDescendant([](void *Data, TastNodeBase *) { ++*static_cast<int *>(Data); }, &Count);
    EXPECT_EQ(Count, 2);
    Root.UnbindAll(true);
    EXPECT_EQ(Unbound, 2);
}

namespace {
// Stands in for the sub-select statement class: any node of this class (or derived) is replaced.
class TTestSubSelect : public TTestLeaf
{
    AST_CLASS(TTestSubSelect, TTestLeaf)
public:
    using TTestLeaf::TTestLeaf;
};

struct TTestLoader : TastSubSelectLoader
{
    std::vector<std::unique_ptr<TastNodeBase>> Statements; // the loader keeps what the proxies replaced
};

std::unique_ptr<TastNode> MakeProxy(TastContextBase *Context, TastSubSelectLoader *Loader, TastNodeBase *,
                                    std::unique_ptr<TastNodeBase> Statement)
{
    auto Proxy = TTestLeaf::Make(Context, "proxy:" + Leaf(Statement.get()));
    static_cast<TTestLoader *>(Loader)->Statements.push_back(std::move(Statement));
    return Proxy;
}
} // namespace

AST_DEFINE_CLASS(TTestSubSelect)

TEST(AstNode, ReplaceSubSelectsDeepHandsStatementsToTheProxies)
{
    TastContextBase Context;
    TTestListWithTail Root(&Context);
    auto First = std::make_unique<TTestSubSelect>(&Context);
    First->Value = QStringLiteral("s1");
    Root.Add(std::move(First));
    auto Pair = std::make_unique<TTestPair>(&Context);
    auto Inner = std::make_unique<TTestSubSelect>(&Context);
    Inner->Value = QStringLiteral("s2");
    Pair->Left.reset(std::move(Inner));
    Pair->Right.reset(TTestLeaf::Make(&Context, QStringLiteral("plain")));
    Root.Add(std::move(Pair));

    TTestLoader Loader;
    Root.ReplaceSubSelectsDeep(&Loader, TastProxyClass{&TTestSubSelect::StaticClass(), &MakeProxy});
    EXPECT_EQ(Leaf(Root.GetItem(0)), "proxy:s1");
    auto *Replaced = static_cast<TTestPair *>(Root.GetItem(1));
    EXPECT_EQ(Leaf(Replaced->Left), "proxy:s2");
    EXPECT_EQ(Leaf(Replaced->Right), "plain");
    ASSERT_EQ(Loader.Statements.size(), 2u);
    EXPECT_EQ(Leaf(Loader.Statements[1].get()), "s2");
}

namespace {
// A name bound to a source: it reports the source it refers to.
class TTestRef : public TTestLeaf
{
public:
    TTestRef(TastContextBase *Context, TSQLFromSource *Source) : TTestLeaf(Context), Source(Source) {}
    void GetSourceReferences(TastSourceList &List) override { List.append(Source); }
    bool ReplaceSourceReference(TSQLFromSource *Old, TSQLFromSource *New) override
    {
        if (Source != Old)
            return false;
        Source = New;
        return true;
    }
    TSQLFromSource *Source;
};

// An expression keeps its children when a source goes.
class TTestKeepingPair : public TTestPair
{
public:
    using TTestPair::TTestPair;
    void RemoveSourceReferences(TSQLFromSource *) override {}
};

TSQLFromSource *FakeSource(int N)
{
    static int Tokens[4];
    return reinterpret_cast<TSQLFromSource *>(&Tokens[N]);
}
} // namespace

TEST(AstNode, SourceReferencesAreCollectedReplacedAndRemoved)
{
    TastContextBase Context;
    TTestPair Root(&Context);
    Root.Left.reset(std::make_unique<TTestRef>(&Context, FakeSource(0)));
    auto Expression = std::make_unique<TTestKeepingPair>(&Context);
    Expression->Left.reset(std::make_unique<TTestRef>(&Context, FakeSource(1)));
    Root.Right.reset(std::move(Expression));

    TastSourceList Refs;
    Root.CollectSourceReferences(Refs);
    EXPECT_EQ(Refs, TastSourceList({FakeSource(0), FakeSource(1)}));

    EXPECT_TRUE(Root.ReplaceSourceReferenceDeep(FakeSource(0), FakeSource(2)));
    EXPECT_FALSE(Root.ReplaceSourceReferenceDeep(FakeSource(3), FakeSource(2)));

    // Referenced directly: the child goes and the tree no longer refers to the source.
    EXPECT_TRUE(Root.RemoveSourceReferencesDeep(FakeSource(2)));
    EXPECT_EQ(Root.Left.get(), nullptr);
    // A plain node frees a child whose subtree still refers to the source, expressions included.
    EXPECT_TRUE(Root.RemoveSourceReferencesDeep(FakeSource(1)));
    EXPECT_EQ(Root.Right.get(), nullptr);

    // Referenced only inside an expression: the expression keeps it, so the answer is False.
    TTestKeepingPair Condition(&Context);
    auto Operand = std::make_unique<TTestKeepingPair>(&Context);
    Operand->Left.reset(std::make_unique<TTestRef>(&Context, FakeSource(1)));
    Condition.Left.reset(std::move(Operand));
    EXPECT_FALSE(Condition.RemoveSourceReferencesDeep(FakeSource(1)));
    EXPECT_NE(Condition.Left.get(), nullptr);
}

TEST(AstNode, WalksTakeEveryNodeOnceAndChildrenInTheirOrder)
{
    // Leaves that log their value when a walk calls on them; the tree mixes list items, a list's own
    // field after its items, and fields, two levels deep.
    static QStringList Log;
    class TLogging : public TTestLeaf
    {
    public:
        using TTestLeaf::TTestLeaf;
        void Unbind() override { Log << Value; }
        int CollectStats() override
        {
            Log << Value;
            return 0;
        }
        void RemoveSourceReferences(TSQLFromSource *) override { Log << Value; }
    };
    TastContextBase Context;
    auto Make = [&Context](const char *Value) {
        auto L = std::make_unique<TLogging>(&Context);
        L->Value = QString::fromLatin1(Value);
        return L;
    };
    TTestListWithTail Root(&Context);
    auto Pair = std::make_unique<TTestPair>(&Context);
    Pair->Left.reset(Make("a"));
    auto Inner = std::make_unique<TTestListWithTail>(&Context);
    Inner->Add(Make("b"));
    Inner->Add(Make("c"));
    Inner->Tail.reset(Make("d"));
    Pair->Right.reset(std::move(Inner));
    Root.Add(std::move(Pair));
    Root.Add(Make("e"));
    Root.Tail.reset(Make("f"));

    const QStringList Leaves({"a", "b", "c", "d", "e", "f"});
    const struct
    {
        const char *Walk;
        std::function<void()> Run;
        QStringList Expected;
    } Cases[] = {
        {"ForEachDescendant",
         [&Root] { Root.ForEachDescendant([](void *, TastNodeBase *N) { Log << Leaf(N); }, nullptr); },
         {"?", "a", "?", "b", "c", "d", "e", "f"}},
        {"UnbindAll", [&Root] { Root.UnbindAll(true); }, Leaves},
        {"CalcStats", [&Root] { Root.CalcStats(); }, Leaves},
        {"RemoveSourceReferencesDeep", [&Root] { Root.RemoveSourceReferencesDeep(FakeSource(0)); }, Leaves},
    };
    for (const auto &Case : Cases) {
        Log.clear();
        Case.Run();
        EXPECT_EQ(Log, Case.Expected) << Case.Walk;
    }
}

TEST(AstNode, CollectionCloneKeepsItsItemClassAndSetItemClassConvertsItems)
{
    TastContextBase Context;
    TastNodeWithCollection Collection(&Context, TTestLeaf::StaticClass());
    static_cast<TTestLeaf *>(Collection.AddItem())->Value = QStringLiteral("x");
    static_cast<TTestLeaf *>(Collection.Add())->Value = QStringLiteral("y");
    auto Copy = astClone(Collection, &Context);
    EXPECT_EQ(&Copy->ItemClass(), &TTestLeaf::StaticClass());
    ASSERT_EQ(Copy->GetCount(), 2);
    EXPECT_EQ(Leaf(Copy->GetItem(1)), "y");

    Copy->SetItemClass(TTestSubSelect::StaticClass());
    EXPECT_NE(dynamic_cast<TTestSubSelect *>(Copy->GetItem(0)), nullptr);
    EXPECT_EQ(Leaf(Copy->GetItem(0)), "x");
}

TEST(AstNode, FixupRunsTheInstalledBinderWithEmptyScopes)
{
    TastBindingRunner Previous = astBindingRunner();
    static int Calls;
    static qsizetype ScopeSizes;
    Calls = 0;
    astSetBindingRunner([](TastNodeBase *, TastCTEList &CTEs, TastSourceList &Outer, dac::Connection *) {
        ++Calls;
        ScopeSizes = CTEs.size() + Outer.size();
    });
    TastContextBase Context;
    TTestLeaf Leaf(&Context);
    Leaf.Fixup(nullptr);
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(ScopeSizes, 0);
    astSetBindingRunner(nullptr);
    EXPECT_THROW(Leaf.Fixup(nullptr), Exception);
    astSetBindingRunner(Previous);
}

TEST(AstNode, CloneIntoAnotherDialectTakesThatDialectsExtender)
{
    TTestContext Plain, Dialect;
    Dialect.WithExtender = true;
    auto Source = TTestLeaf::Make(&Plain, QStringLiteral("v"));
    auto InDialect = astClone(*Source, &Dialect);
    EXPECT_EQ(Render(InDialect.get()), "<v>");
    auto BackToPlain = astClone(*InDialect, &Plain);
    EXPECT_EQ(BackToPlain->Extender(), nullptr);
    EXPECT_EQ(Render(BackToPlain.get()), "v");
}

TEST(AstNode, ListAssignedFromItsOwnItemReadsItWhole)
{
    TastContextBase Context;
    const int Before = TTestLeaf::Alive;
    {
        TastNodeWithList Outer(&Context);
        auto Inner = std::make_unique<TastNodeWithList>(&Context);
        Inner->Add(TTestLeaf::Make(&Context, QStringLiteral("p")));
        Inner->Add(TTestLeaf::Make(&Context, QStringLiteral("q")));
        Outer.Add(std::move(Inner));
        Outer.Add(TTestLeaf::Make(&Context, QStringLiteral("r")));
        Outer.Assign(Outer.GetItem(0));
        EXPECT_EQ(Render(&Outer), "pq");

        // A source further down, below an earlier sibling's subtree: found there and read whole.
        auto Deep = std::make_unique<TTestPair>(&Context);
        Deep->Left.reset(TTestLeaf::Make(&Context, QStringLiteral("s")));
        Deep->Right.reset(TTestLeaf::Make(&Context, QStringLiteral("u")));
        auto Middle = std::make_unique<TastNodeWithList>(&Context);
        Middle->Add(TTestLeaf::Make(&Context, QStringLiteral("m")));
        Middle->Add(std::move(Deep));
        TTestPair *Source = static_cast<TTestPair *>(Middle->GetItem(1));
        Outer.Add(std::move(Middle));
        Outer.Add(TTestLeaf::Make(&Context, QStringLiteral("v")));
        TTestPair Target(&Context);
        Target.Left.reset(std::make_unique<TTestPair>(&Context));
        static_cast<TTestPair *>(Target.Left.get())->Right.reset(Outer.ExtractAt(2));
        static_cast<TTestPair *>(Target.Left.get())
            ->Left.reset(TTestLeaf::Make(&Context, QStringLiteral("w")));
        Target.Assign(Source);
        EXPECT_EQ(Render(&Target), "(s u)");

        TTestLeaf Token(&Context);
        Token.Value = QStringLiteral("t");
        TTestPair Holder(&Context);
        Holder.Left.reset(TTestLeaf::Make(&Context, QStringLiteral("kept")));
        Token.Assign(Holder.Left.get()); // an unrelated node: nothing is retired
        EXPECT_EQ(Token.Value, "kept");
    }
    EXPECT_EQ(TTestLeaf::Alive, Before);
}
