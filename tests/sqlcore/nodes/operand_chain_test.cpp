// A chain of operands (a + b - c nests to the left) is written, copied and freed in a loop rather than
// one call inside the other; these cases check that the loop keeps what the nested calls did.
#include "nodes_fixture.h"
#include "sqlcore/ast/vqWritingStop.h"
#include "sqlcore/nodes/sqlCasts.h"

#include <stdexcept>

namespace {

class OperandChainTest : public NodesTest
{
protected:
    // (a + b) - c, each of the five expressions tagged with its label.
    std::unique_ptr<TSQLExpressionItem> Chain()
    {
        auto A = Col("a"), B = Col("b"), Cc = Col("c");
        A->SetTag(const_cast<char *>("a"));
        B->SetTag(const_cast<char *>("b"));
        Cc->SetTag(const_cast<char *>("c"));
        auto Plus = TSQLExpressionOperatorBinary::CreateWithOperands(C, std::move(A), "+", std::move(B));
        Plus->SetTag(const_cast<char *>("+"));
        auto Minus = TSQLExpressionOperatorBinary::CreateWithOperands(C, std::move(Plus), "-", std::move(Cc));
        Minus->SetTag(const_cast<char *>("-"));
        return Minus;
    }
};

// The node events of the tagged nodes, as "B<label>" and "E<label>"; the begin event of the node labelled
// At raises or stops the writing.
struct TEventLog
{
    QStringList Events;
    const char *At = nullptr;
    bool Stop = false;
    void Attach(TSQLBuilder &Builder)
    {
        Builder.OnBeginBuildSQLForNode = [this, &Builder](TObject *, TastNode *Node) {
            if (!Node->Tag())
                return;
            Events << QStringLiteral("B") + static_cast<const char *>(Node->Tag());
            if (!At || QString(static_cast<const char *>(Node->Tag())) != At)
                return;
            if (!Stop)
                throw std::runtime_error("stop");
            vqStopWriting(&Builder);
        };
        Builder.OnEndBuildSQLForNode = [this](TObject *, TastNode *Node) {
            if (Node->Tag())
                Events << QStringLiteral("E") + static_cast<const char *>(Node->Tag());
        };
    }
};

} // namespace

TEST_F(OperandChainTest, NodeEventsNestAsTheTreeDoes)
{
    auto E = Chain();
    TSQLBuilderFast Builder;
    TEventLog Log;
    Log.Attach(Builder);
    EXPECT_EQ(E->GetSQL(&Builder), "a + b - c");
    EXPECT_EQ(Log.Events.join(' '), "B- B+ Ba Ea Bb Eb E+ Bc Ec E-");

    // A node whose writing raises, or whose begin event stops the writing, gets no EndNode of its own and
    // no node after it is begun; every node around it ends. A stopped text holds what the nodes around it
    // wrote.
    struct TCase
    {
        const char *At;
        bool Stop;
        const char *Events;
        const char *Text;
    };
    const TCase Cases[] = {
        {"b", false, "B- B+ Ba Ea Bb E+ E-", nullptr},
        {"b", true, "B- B+ Ba Ea Bb E+ E-", "a +"},
        {"+", false, "B- B+ E-", nullptr},
        {"+", true, "B- B+ E-", ""},
        {"c", true, "B- B+ Ba Ea Bb Eb E+ Bc E-", "a + b -"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(std::string(Case.At) + (Case.Stop ? " stops" : " raises"));
        Log.Events.clear();
        Log.At = Case.At;
        Log.Stop = Case.Stop;
        if (Case.Stop) {
            EXPECT_EQ(E->GetSQL(&Builder), Case.Text);
            EXPECT_TRUE(vqWritingStopped(&Builder));
        } else {
            EXPECT_THROW(E->GetSQL(&Builder), std::runtime_error);
        }
        EXPECT_EQ(Log.Events.join(' '), Case.Events);
        // The next text is written whole.
        Log.At = nullptr;
        EXPECT_EQ(E->GetSQL(&Builder), "a + b - c");
        EXPECT_FALSE(vqWritingStopped(&Builder));
    }
}

TEST_F(OperandChainTest, OperatorsWrittenAfterTheirOperandChainTogether)
{
    // x.f::int ! + 1: field selection, cast operator, postfix and binary operators in one chain.
    auto Field = TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionFieldSelection>(C, Col("x"));
    Field->FieldName.reset(TastTokenIdentifier::CreateWithName(C, "f", false));
    auto Cast =
        TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionCastOperator>(C, std::move(Field));
    auto Type = std::make_unique<TSQLTypeUser>(C);
    Type->TypeName.reset(std::make_unique<TSQLQualifiedName>(C));
    Type->TypeName->AppendName("int", false);
    Cast->Type.reset(std::move(Type));
    auto Postfix = TSQLExpressionOperator::CreateWithTextAndOperand<TSQLExpressionOperatorPostfix>(
        C, std::move(Cast), "!");
    auto Sum = TSQLExpressionOperatorBinary::CreateWithOperands(C, std::move(Postfix), "+", Num("1"));
    EXPECT_EQ(Fast(Sum.get()), "x.f::int! + 1");
    auto Copy = astClone(*Sum, C);
    EXPECT_EQ(Fast(Copy.get()), "x.f::int! + 1");
}

TEST_F(OperandChainTest, CopiesKeepEveryLinkAndItsContext)
{
    auto E = Chain();
    TestContext Other;
    auto Copy = astClone(*E, &Other);
    EXPECT_EQ(Fast(Copy.get()), "a + b - c");
    TastNodeList All{Copy.get()};
    Copy->GetAllChildren(All);
    for (TastNodeBase *N : All)
        EXPECT_EQ(N->Context(), &Other) << N->ClassName().toStdString();
    auto *Plus = static_cast<TSQLExpressionOperatorBinary *>(Copy.get())->Operand.get();
    ASSERT_TRUE(Plus);
    EXPECT_EQ(QString(static_cast<const char *>(Plus->Tag())), "+");

    // An Assign from a part of the node itself: the node becomes a copy of that part.
    auto *Inner = static_cast<TSQLExpressionOperatorBinary *>(E.get())->Operand.get();
    E->Assign(Inner);
    EXPECT_EQ(Fast(E.get()), "a + b");
    EXPECT_EQ(QString(static_cast<const char *>(E->Tag())), "+");
}
