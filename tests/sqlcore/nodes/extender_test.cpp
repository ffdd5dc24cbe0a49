// A dialect extender writes a SELECT block through its public building steps, with a clause of its own.
#include "nodes_fixture.h"
#include "sqlcore/nodes/sqlRowLimits.h"

namespace {

// Places a TOP clause, held by the extender, between SELECT's mode and its items.
class TopExtender : public TastExtender
{
    AST_CLASS(TopExtender, TastExtender)
public:
    using TastExtender::TastExtender;
    TastField<TSQLSubQueryTopRows> Top;

    // Writes the block in place of its usual layout by calling its steps in clause order. A clause
    // whose step isn't called here is not written by this method.
    void BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override
    {
        // The cast is unchecked and relies on FindExtenderClass, which hands out this class just
        // for nodes that inherit from the select expression.
        auto *Block = static_cast<TSQLSubQuerySelectExpression *>(Node);
        Builder->WriteKeyword("Select");
        Builder->Indent(Format->IndentInPart());
        Block->BuildSelectModeSQL(Builder, Format);
        // An unset Top writes nothing, not even the separating space.
        if (Top) {
            Builder->Space(3);
            Top->BuildSQL(Builder, Format);
        }
        Block->BuildSelectItemsSQL(Builder, Format);
        Builder->Unindent();
        Block->BuildFromSQL(Builder, Format);
        Block->BuildWhereSQL(Builder, Format);
        Block->BuildOrderBySQL(Builder, Format);
    }
};
// Top is listed as a field of the class; the test below expects a cloned block to carry it along
// in the copy's own extender.
AST_DEFINE_CLASS(TopExtender, AST_FIELD(Top))

class TopDialectContext : public TestContext
{
public:
    const TastClass *FindExtenderClass(const TastClass &NodeClass) const override
    {
        return NodeClass.InheritsFrom(TSQLSubQuerySelectExpression::StaticClass())
                   ? &TopExtender::StaticClass()
                   : nullptr;
    }
};

class ExtenderTest : public NodesTest
{
protected:
    TopDialectContext Dialect;
    // Runs before the test body, so the nodes it creates belong to the dialect that supplies the
    // extender.
    void SetUp() override { C = &Dialect; }
};

TEST_F(ExtenderTest, ExtenderPlacesItsOwnClauseAndSurvivesCloning)
{
    auto B = Block({"a", "b"}, "t");
    B->SelectMode.reset(std::make_unique<TSQLSubQuerySelectModeDistinct>(C));
    auto *Ext = dynamic_cast<TopExtender *>(B->Extender());
    ASSERT_NE(Ext, nullptr);
    auto Top = std::make_unique<TSQLSubQueryTopRows>(C);
    Top->Count.reset(Num("10"));
    Ext->Top.reset(std::move(Top));
    EXPECT_EQ(Fast(B.get()), "Select Distinct Top 10 a, b From t");
    EXPECT_EQ(Text(B.get()), "Select Distinct Top 10 a,\r\n  b\r\nFrom t");

    auto Copy = astClone(*B, C);
    EXPECT_EQ(Fast(Copy.get()), "Select Distinct Top 10 a, b From t");
    // Two blocks sharing one extender would also share its Top, so changing one would change the
    // other.
    EXPECT_NE(Copy->Extender(), B->Extender());
}

} // namespace
