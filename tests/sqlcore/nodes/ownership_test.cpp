// Bindings and ownership across copies, unbinding and self-assignment: names that outlive their
// sources, FROM names that stay bound to their own source, Assign from one of a list's own items, and
// the typed scope lists handed to the binder.
#include "nodes_fixture.h"
#include "sqlcore/nodes/sqlFunctions.h"

#include <functional>
#include <set>
#include <thread>

namespace {

class OwnershipTest : public NodesTest
{
};

// A name bound to a FROM source shares the binding with its copies; once the source's tree is freed,
// a lone copy must read as unbound instead of following the freed pointer.
TEST_F(OwnershipTest, ACopyOfABoundObjectNameOutlivesTheSourcesTree)
{
    std::unique_ptr<TSQLSelectItemAllTableColumns> Copy;
    {
        auto B = Block({}, "emp");
        auto Star = std::make_unique<TSQLSelectItemAllTableColumns>(C);
        Star->ObjectName.reset(std::make_unique<TSQLDatabaseObject>(C));
        Star->ObjectName->AppendName("emp", false);
        Star->ObjectName->SetSource(B->From->GetItem(0));
        Copy = astClone(*Star, C);
        EXPECT_EQ(Copy->ObjectName->Source(), B->From->GetItem(0));
        EXPECT_EQ(Fast(Copy.get()), "emp.*");
    }
    EXPECT_EQ(Copy->ObjectName->Source(), nullptr);
    TastSourceList Refs;
    Copy->CollectSourceReferences(Refs);
    EXPECT_TRUE(Refs.isEmpty());
    EXPECT_EQ(Fast(Copy.get()), "emp.*");
    Copy->UnbindAll(true);
    EXPECT_EQ(Fast(Copy.get()), "emp.*");
}

// Unbinding a tree drops the bindings of the names that refer to sources, but a FROM object's or
// table function's own name stays bound to its source.
TEST_F(OwnershipTest, UnbindAllKeepsTheFromSourcesOwnNameBound)
{
    auto B = Block({}, "");
    B->From.reset(std::make_unique<TSQLFromClause>(C));
    B->From->Add(Table("emp", "e"));
    auto Function = std::make_unique<TSQLFromFunction>(C);
    Function->Name.reset(std::make_unique<TSQLDatabaseObject>(C));
    Function->Name->AppendName("f", false);
    B->From->Add(std::move(Function));
    auto *Object = static_cast<TSQLFromObject *>(B->From->GetItem(0));
    auto *Func = static_cast<TSQLFromFunction *>(B->From->GetItem(1));
    Object->ObjectName->SetSource(Object);
    Func->Name->SetSource(Func);
    auto Item = std::make_unique<TSQLSelectItemExpression>(C);
    Item->Expression.reset(Col("name"));
    auto *Column = static_cast<TSQLExpressionColumn *>(Item->Expression.get())->Column.get();
    Column->SetSource(Object);
    B->SelectItems->Add(std::move(Item));
    EXPECT_EQ(Fast(B.get()), "Select e.name From emp e, f()");

    struct TCase
    {
        const char *Name;
        TastNodeBase *Root;
        bool IncludeSelf;
    };
    const TCase Cases[] = {
        {"the whole block", B.get(), true},
        {"the FROM object itself", Object, true},
        {"the table function itself", Func, true},
        {"below the FROM clause", B->From.get(), false},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Case.Root->UnbindAll(Case.IncludeSelf);
        EXPECT_EQ(Object->ObjectName->Source(), Object);
        EXPECT_EQ(Func->Name->Source(), Func);
        if (Case.Root == B.get()) {
            EXPECT_EQ(Column->Source(), nullptr);
        }
    }
    EXPECT_EQ(Fast(B.get()), "Select e.name From emp e, f()");

    // A name of the same source found elsewhere is still unbound.
    auto Star = std::make_unique<TSQLSelectItemAllTableColumns>(C);
    Star->ObjectName.reset(std::make_unique<TSQLDatabaseObject>(C));
    Star->ObjectName->SetSource(Object);
    Star->UnbindAll(true);
    EXPECT_EQ(Star->ObjectName->Source(), nullptr);
    EXPECT_EQ(Fast(Star.get()), "e.*");
}

// Classes that note whether the node they are assigned from is still alive when their own Assign
// reads it, after every inherited step has run.
std::set<const void *> GLive;
bool GSourceAliveAtEnd = false;

#define TRACKED_CLASS(Cls, Base)                                                                             \
    class Cls : public Base                                                                                  \
    {                                                                                                        \
        AST_CLASS(Cls, Base)                                                                                 \
    public:                                                                                                  \
        explicit Cls(TastContextBase *Context) : Base(Context) { GLive.insert(this); }                       \
        ~Cls() override { GLive.erase(this); }                                                               \
        void Assign(const TPersistent *Source) override                                                      \
        {                                                                                                    \
            inherited::Assign(Source);                                                                       \
            if (dynamic_cast<const Cls *>(Source))                                                           \
                GSourceAliveAtEnd = GLive.count(Source) > 0;                                                 \
        }                                                                                                    \
    };

TRACKED_CLASS(TTrackedAnd, TSQLExpressionAnd)
TRACKED_CLASS(TTrackedGroup, TSQLFromGroup)
TRACKED_CLASS(TTrackedUnion, TSQLSubQueryExpressions)

} // namespace

AST_DEFINE_CLASS(TTrackedAnd)
AST_DEFINE_CLASS(TTrackedGroup)
AST_DEFINE_CLASS(TTrackedUnion)

// A node assigned from one of its own list items (a node replaced by one of its parts) must read
// that item whole, to the end of every Assign override, before the old items are freed.
TEST_F(OwnershipTest, AssignFromAnOwnItemReadsItWhole)
{
    struct TCase
    {
        const char *Name;
        std::function<std::unique_ptr<TastNode>()> Make; // an outer node whose item 0 is a tracked node
        QString Expected;                                // the outer node's text after the Assign
    };
    const std::vector<TCase> Cases = {
        {"AND list",
         [&] {
             auto Outer = std::make_unique<TTrackedAnd>(C);
             auto Inner = std::make_unique<TTrackedAnd>(C);
             Inner->Add(Eq("a", "1"));
             Inner->Add(Eq("b", "2"));
             Outer->Add(std::move(Inner));
             Outer->Add(Eq("c", "3"));
             return std::unique_ptr<TastNode>(std::move(Outer));
         },
         "a = 1 And b = 2"},
        {"FROM group",
         [&] {
             auto Outer = std::make_unique<TTrackedGroup>(C);
             auto Inner = std::make_unique<TTrackedGroup>(C);
             Inner->Add(Table("a"));
             auto Joined = Table("b");
             Joined->JoinKind.reset(std::make_unique<TSQLJoinKindInner>(C));
             Joined->JoinCondition.reset(Cmp(Col("a.x"), "=", Col("b.x")));
             Inner->Add(std::move(Joined));
             Outer->Add(std::move(Inner));
             Outer->Add(Table("c"));
             return std::unique_ptr<TastNode>(std::move(Outer));
         },
         "a Inner Join b On a.x = b.x"},
        {"union group",
         [&] {
             auto Outer = std::make_unique<TTrackedUnion>(C);
             auto Inner = std::make_unique<TTrackedUnion>(C);
             Inner->Add(Block({"x"}, "p"));
             auto Second = Block({"x"}, "q");
             Second->UnionOperator = "Union";
             Inner->Add(std::move(Second));
             Outer->Add(std::move(Inner));
             auto Third = Block({"y"}, "r");
             Third->UnionOperator = "Except";
             Outer->Add(std::move(Third));
             return std::unique_ptr<TastNode>(std::move(Outer));
         },
         "Select x From p Union Select x From q"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::size_t LiveBefore = GLive.size();
        {
            std::unique_ptr<TastNode> Outer = Case.Make();
            TastNodeList Children;
            Outer->GetChildren(Children);
            auto *Item = Children.value(0);
            ASSERT_NE(Item, nullptr);
            GSourceAliveAtEnd = false;
            Outer->Assign(Item);
            EXPECT_TRUE(GSourceAliveAtEnd);
            EXPECT_EQ(Fast(Outer.get()), Case.Expected);
        }
        EXPECT_EQ(GLive.size(), LiveBefore);
    }
}

// The binder receives the visible CTEs as the CTE items they are, in order.
TEST_F(OwnershipTest, VisibleCTEsReachTheBinderAsCTEItems)
{
    const TastBindingRunner Previous = astBindingRunner();
    static TastCTEList Seen;
    static TastSourceList SeenOuter;
    Seen.clear();
    SeenOuter.clear();

    TSQLWithClauseItem First(C), Second(C);
    auto Source = Table("t");
    auto Expression = Eq("a", "1");

    astSetBindingRunner([](TastNodeBase *, TastCTEList &CTEs, TastSourceList &Outer, dac::Connection *) {
        Seen = CTEs;
        SeenOuter = Outer;
    });
    TastCTEList CTEs{&First, &Second};
    TastSourceList Outer{Source.get()};
    Expression->PrepareAndFixup(CTEs, Outer, nullptr);
    EXPECT_EQ(Seen, TastCTEList({&First, &Second}));
    EXPECT_EQ(SeenOuter, TastSourceList({Source.get()}));

    astSetBindingRunner(Previous);
}

namespace {

// A statement's nodes leave the registry together when the statement is freed, and the registry must end
// as it would had each node gone alone: the same count, and the same slots handed out again in the same
// order (most recently freed first), whatever the tree holds and wherever it is freed.
class FreeingStatementsTest : public NodesTest
{
protected:
    // "Select a, t.b From emp e Where x = 1", with a derived table "(Select c From d)" when Nested.
    std::unique_ptr<TSQLSelectStatement> Statement(TastContextBase *Context, bool Nested)
    {
        C = Context;
        auto B = Block({"a", "t.b"}, "emp");
        B->Where.reset(And(Eq("x", "1"), Not(Eq("y", "2"))));
        if (Nested) {
            auto Inner = std::make_unique<TSQLSelectStatement>(C);
            Inner->Add(Block({"c"}, "d"));
            auto Query = std::make_unique<TSQLFromQuery>(C);
            Query->Statement.reset(std::move(Inner));
            B->From->Add(std::move(Query));
        }
        auto S = std::make_unique<TSQLSelectStatement>(C);
        S->Add(std::move(B));
        C = &Ctx;
        return S;
    }
    // The slots Count new nodes take, which frees them again.
    static std::vector<int> NextSlots(TastContextBase *Context, int Count)
    {
        std::vector<std::unique_ptr<TastNodeSpace>> Nodes;
        std::vector<int> Slots;
        for (int I = 0; I < Count; ++I) {
            Nodes.push_back(std::make_unique<TastNodeSpace>(Context));
            Slots.push_back(Nodes.back()->ContextIndex());
        }
        return Slots;
    }
};

TEST_F(FreeingStatementsTest, TheRegistryEndsAsIfEveryNodeWentAlone)
{
    enum TWhere { wHere, wOtherThread, wInsideAnotherContextsStatement };
    struct TCase
    {
        const char *Name;
        bool Nested;
        // Nodes made first, every other one freed again: a free list to join, and slots on later pages.
        int Before;
        TWhere Where;
        // The nodes made first are freed after the statement, so that the last node goes with them.
        bool FreeBeforeLast;
    };
    const TCase Cases[] = {
        {"a plain statement", false, 0, wHere, false},
        {"a statement with a sub-statement", true, 0, wHere, false},
        {"over a free list", true, 40, wHere, false},
        {"partly beyond the first page", true, 4100, wHere, false},
        {"wholly beyond the first page", true, 5000, wHere, false},
        {"freed on another thread", true, 40, wOtherThread, false},
        {"inside another context's statement", true, 40, wInsideAnotherContextsStatement, false},
        {"the last nodes going", true, 5000, wHere, true},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Alone is freed one node after another: inside a statement of a third context, whose run takes
        // none of them.
        TestContext Run, Alone, Holder;
        std::vector<std::unique_ptr<TastNodeSpace>> KeptRun, KeptAlone;
        for (int I = 0; I < Case.Before; ++I) {
            KeptRun.push_back(std::make_unique<TastNodeSpace>(&Run));
            KeptAlone.push_back(std::make_unique<TastNodeSpace>(&Alone));
        }
        for (int I = 0; I < Case.Before; I += 2) {
            KeptRun[static_cast<std::size_t>(I)].reset();
            KeptAlone[static_cast<std::size_t>(I)].reset();
        }
        auto Freed = Statement(&Run, Case.Nested);
        auto Reference = Statement(&Alone, Case.Nested);
        ASSERT_EQ(Freed->ContextIndex(), Reference->ContextIndex());
        ASSERT_EQ(Run.LiveNodeCount(), Alone.LiveNodeCount());

        auto Wrapper = std::make_unique<TSQLSelectStatement>(&Holder);
        Wrapper->Add(std::move(Reference));
        Wrapper.reset();
        switch (Case.Where) {
        case wHere:
            Freed.reset();
            break;
        case wOtherThread:
            std::thread([&] { Freed.reset(); }).join();
            break;
        case wInsideAnotherContextsStatement: {
            auto Outer = std::make_unique<TSQLSelectStatement>(&Holder);
            Outer->Add(std::move(Freed));
            Outer.reset();
            break;
        }
        }
        EXPECT_EQ(Holder.LiveNodeCount(), 0);
        if (Case.FreeBeforeLast) {
            KeptRun.clear();
            KeptAlone.clear();
            EXPECT_EQ(Run.LiveNodeCount(), 0);
        }
        EXPECT_EQ(Run.LiveNodeCount(), Alone.LiveNodeCount());
        EXPECT_EQ(NextSlots(&Run, 60), NextSlots(&Alone, 60));
        EXPECT_EQ(Run.LiveNodeCount(), Alone.LiveNodeCount());
    }
}

// A parse context's nodes take no slots and are only counted. A statement's run counts them and takes them
// off the context's count with its root; the count must end as had each node gone alone, whatever the
// tree holds (nodes that took a slot, a part taken out first) and wherever it is freed.
class UnslottedContext : public TestContext
{
public:
    UnslottedContext() { SetNodesRegister(false); }
    // Nodes of this class (and below) get an extender, and with it a slot, once asked for it.
    const TastClass *Extended = nullptr;
    const TastClass *FindExtenderClass(const TastClass &NodeClass) const override
    {
        return Extended && NodeClass.InheritsFrom(*Extended) ? &TastExtender::StaticClass() : nullptr;
    }
};

TEST_F(FreeingStatementsTest, NodesWithoutSlotsLeaveTheCountAsIfEveryNodeWentAlone)
{
    enum TWhere { wHere, wOtherThread, wInsideASlottedStatement, wInsideAnUnslottedStatement };
    struct TCase
    {
        const char *Name;
        bool Nested;
        TWhere Where;
        // The WHERE condition is taken out of the statement first, and freed after it.
        bool TakeOutWhere;
        // The columns take slots (they hold an extender).
        bool SlottedColumns;
        // Nodes made first, kept until the end.
        int Before;
    };
    const TCase Cases[] = {
        {"a plain statement", false, wHere, false, false, 0},
        {"a statement with a sub-statement", true, wHere, false, false, 3},
        {"freed on another thread", true, wOtherThread, false, false, 3},
        {"inside a statement of a context with slots", true, wInsideASlottedStatement, false, false, 3},
        {"inside a statement of another context without", true, wInsideAnUnslottedStatement, false, false, 3},
        {"its condition taken out first", true, wHere, true, false, 3},
        {"its condition taken out, freed on another thread", true, wOtherThread, true, false, 0},
        {"columns with slots among them", true, wHere, false, true, 3},
        {"columns with slots, condition taken out", true, wHere, true, true, 0},
        {"columns with slots, on another thread", true, wOtherThread, false, true, 3},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Alone's statement is freed inside a statement of a context with slots, whose run takes none of
        // its nodes: each goes alone.
        UnslottedContext Run, Alone, OtherUnslotted;
        TestContext Holder;
        std::vector<std::unique_ptr<TastNodeSpace>> Kept;
        for (int I = 0; I < Case.Before; ++I) {
            Kept.push_back(std::make_unique<TastNodeSpace>(&Run));
            Kept.push_back(std::make_unique<TastNodeSpace>(&Alone));
        }
        if (Case.SlottedColumns)
            Run.Extended = Alone.Extended = &TSQLExpressionColumn::StaticClass();
        auto Freed = Statement(&Run, Case.Nested);
        auto Reference = Statement(&Alone, Case.Nested);
        EXPECT_EQ(Freed->ContextIndex(), TastContextBase::kUnregistered);
        for (TSQLSelectStatement *S : {Freed.get(), Reference.get()}) {
            TastNodeList All;
            S->GetAllChildren(All);
            if (Case.SlottedColumns) {
                for (TastNodeBase *N : All) {
                    if (auto *Column = NodeCast<TSQLExpressionColumn>(N)) {
                        EXPECT_GE(Column->ContextIndex(), 0);
                    }
                }
            }
        }
        ASSERT_EQ(Run.LiveNodeCount(), Alone.LiveNodeCount());
        const int Made = Run.LiveNodeCount();

        std::unique_ptr<TSQLExpressionItem> TakenRun, TakenAlone;
        if (Case.TakeOutWhere) {
            TakenRun = static_cast<TSQLSubQuerySelectExpression *>(Freed->GetItem(0))->Where.release();
            TakenAlone = static_cast<TSQLSubQuerySelectExpression *>(Reference->GetItem(0))->Where.release();
        }
        auto Wrapper = std::make_unique<TSQLSelectStatement>(&Holder);
        Wrapper->Add(std::move(Reference));
        Wrapper.reset();
        switch (Case.Where) {
        case wHere:
            Freed.reset();
            break;
        case wOtherThread:
            std::thread([&] { Freed.reset(); }).join();
            break;
        case wInsideASlottedStatement:
        case wInsideAnUnslottedStatement: {
            auto Outer = std::make_unique<TSQLSelectStatement>(Case.Where == wInsideASlottedStatement
                                                                   ? static_cast<TastContextBase *>(&Holder)
                                                                   : &OtherUnslotted);
            Outer->Add(std::move(Freed));
            Outer.reset();
            break;
        }
        }
        EXPECT_EQ(Holder.LiveNodeCount(), 0);
        EXPECT_EQ(OtherUnslotted.LiveNodeCount(), 0);
        EXPECT_EQ(Run.LiveNodeCount(), Alone.LiveNodeCount());
        if (Case.TakeOutWhere)
            EXPECT_GT(Run.LiveNodeCount(), Case.Before);
        else
            EXPECT_EQ(Run.LiveNodeCount(), Case.Before);
        EXPECT_LT(Run.LiveNodeCount(), Made);
        TakenRun.reset();
        TakenAlone.reset();
        EXPECT_EQ(Run.LiveNodeCount(), Case.Before);
        EXPECT_EQ(Alone.LiveNodeCount(), Case.Before);
        Kept.clear();
        EXPECT_EQ(Run.LiveNodeCount(), 0);
    }
}

} // namespace
