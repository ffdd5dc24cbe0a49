// Hand-built trees for the node tests: a context with switchable dialect answers and short builders.
#pragma once

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderPiped.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlNodeDialect.h"
#include "sqlcore/nodes/sqlPredicates.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"

#include <gtest/gtest.h>
#include <ostream>

// Readable texts in assertion messages.
inline void PrintTo(const QString &Text, std::ostream *Out)
{
    // Text is const and replace() edits in place, so the escaping works on a copy.
    QString Shown = Text;
    // A text of a, CR, LF, b prints as a\r\nb on one line, so two texts that differ only in their
    // line ends can be told apart in a failure message.
    Shown.replace("\r", "\\r").replace("\n", "\\n");
    *Out << '"' << Shown.toStdString() << '"';
}

// A context without syntax provider (identifiers are written raw) whose dialect answers can be set.
class TestContext : public TastContextBase, public TSQLNodeDialect
{
public:
    // The overrides below read these fields at the time of the call, so a changed value counts
    // from the next query on, also for trees already built.
    bool AsRequiredInObjectAlias = false;
    bool BracketsInComplexJoins = false;
    bool NeedParentheses = true;
    QStringList Comparisons{"=", ">", ">=", "<", "<=", "<>"};
    // Empty by default: no function name is reported as built in until a test fills the list.
    QStringList Builtins;

    bool AsKeywordRequiredInObjectAlias() const override { return AsRequiredInObjectAlias; }
    bool GetBracketsInComplexJoinMandatory() const override { return BracketsInComplexJoins; }
    bool ProcedureNeedsParentheses() const override { return NeedParentheses; }
    QStringList GetComparisonOperators() const override { return Comparisons; }
    QStringList GetBuiltinFunctionNames() const override { return Builtins; }
};

class NodesTest : public ::testing::Test
{
protected:
    TestContext Ctx;
    // The builders below create their nodes in the context C points to, not in Ctx directly. A
    // derived fixture can point C at another context, build a tree there and then set it back to
    // &Ctx.
    TastContextBase *C = &Ctx;

    // Text with a fresh default (multi-line) builder and with a fast (one-line) builder.
    QString Text(TastNode *Node)
    {
        // The builder lives for one call only, so no state of an earlier writing reaches the next
        // text.
        TSQLBuilder Builder;
        return Node->GetSQL(&Builder);
    }
    QString Fast(TastNode *Node)
    {
        TSQLBuilderFast Builder;
        return Node->GetSQL(&Builder);
    }
    QString Piped(TastNode *Node, int Margin = 80)
    {
        TSQLBuilderPiped Builder;
        // The margin has to be set before GetSQL, which does the writing.
        Builder.SetRightMargin(Margin);
        return Node->GetSQL(&Builder);
    }

    // "a" or "t.a": a column reference from dotted text.
    std::unique_ptr<TSQLExpressionColumn> Col(const QString &Dotted)
    {
        auto Column = std::make_unique<TSQLObjectColumn>(C);
        // The parts are appended from left to right: "t.a" gives the name t and then a, while "a"
        // has no dot and gives a single part.
        for (const QString &Part : Dotted.split('.'))
            Column->AppendName(Part, false);
        auto E = std::make_unique<TSQLExpressionColumn>(C);
        E->Column.reset(std::move(Column));
        return E;
    }
    std::unique_ptr<TSQLExpressionConstant> Num(const QString &Text)
    {
        auto E = std::make_unique<TSQLExpressionConstant>(C);
        E->AddNumber(Text);
        return E;
    }
    // Builds the same node class as Num, but adds the text as a keyword instead of a number.
    std::unique_ptr<TSQLExpressionConstant> Kwd(const QString &Text)
    {
        auto E = std::make_unique<TSQLExpressionConstant>(C);
        E->AddKeyword(Text);
        return E;
    }
    // Takes over both operands; the caller's pointers are null afterwards. Op is passed on as it
    // stands.
    std::unique_ptr<TSQLExpressionItem> Cmp(std::unique_ptr<TSQLExpressionItem> L, const QString &Op,
                                            std::unique_ptr<TSQLExpressionItem> R)
    {
        return TSQLExpressionOperatorBinary::CreateWithOperands(C, std::move(L), Op, std::move(R));
    }
    // "name = value" with a column and a number.
    std::unique_ptr<TSQLExpressionItem> Eq(const QString &Name, const QString &Value)
    {
        return Cmp(Col(Name), "=", Num(Value));
    }
    // T appears only in the body, so it can't be deduced and callers must name it, as in
    // List<TSQLExpressionAnd>(...). The items keep their order in the vector.
    template <class T>
    std::unique_ptr<TSQLExpressionItem> List(std::vector<std::unique_ptr<TSQLExpressionItem>> Items)
    {
        auto L = std::make_unique<T>(C);
        for (auto &Item : Items)
            L->Add(std::move(Item));
        return L;
    }
    std::unique_ptr<TSQLExpressionItem> And(std::unique_ptr<TSQLExpressionItem> A,
                                            std::unique_ptr<TSQLExpressionItem> B)
    {
        // Filled by push_back because a braced initializer list would have to copy its elements,
        // and a unique_ptr can't be copied.
        std::vector<std::unique_ptr<TSQLExpressionItem>> V;
        V.push_back(std::move(A));
        V.push_back(std::move(B));
        return List<TSQLExpressionAnd>(std::move(V));
    }
    std::unique_ptr<TSQLExpressionItem> Or(std::unique_ptr<TSQLExpressionItem> A,
                                           std::unique_ptr<TSQLExpressionItem> B)
    {
        std::vector<std::unique_ptr<TSQLExpressionItem>> V;
        V.push_back(std::move(A));
        V.push_back(std::move(B));
        return List<TSQLExpressionOr>(std::move(V));
    }
    // Puts an explicit brackets node around E; And and Or add none to the tree themselves.
    std::unique_ptr<TSQLExpressionItem> Br(std::unique_ptr<TSQLExpressionItem> E)
    {
        return TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionBrackets>(C, std::move(E));
    }
    std::unique_ptr<TSQLExpressionItem> Not(std::unique_ptr<TSQLExpressionItem> E)
    {
        return TSQLExpressionExpressionItem::CreateWithOperand<TSQLExpressionNot>(C, std::move(E));
    }

    std::unique_ptr<TSQLFromObject> Table(const QString &Dotted, const QString &Alias = {})
    {
        auto Source = std::make_unique<TSQLFromObject>(C);
        auto Name = std::make_unique<TSQLDatabaseObject>(C);
        for (const QString &Part : Dotted.split('.'))
            Name->AppendName(Part, false);
        Source->ObjectName.reset(std::move(Name));
        // Without an alias the Alias link stays unset, rather than holding an alias node with an
        // empty name.
        if (!Alias.isEmpty()) {
            auto A = std::make_unique<TSQLAliasObjectAlias>(C);
            A->Name.reset(TastTokenIdentifier::CreateWithName(C, Alias, false));
            Source->Alias.reset(std::move(A));
        }
        return Source;
    }

    // "Select <columns> From <table>" as one SELECT block.
    std::unique_ptr<TSQLSubQuerySelectExpression> Block(const QStringList &Columns, const QString &TableName)
    {
        auto B = std::make_unique<TSQLSubQuerySelectExpression>(C);
        // Created even when Columns is empty, so a test can call Block({}, "emp") and add its own
        // select items afterwards.
        B->SelectItems.reset(std::make_unique<TSQLSelectItems>(C));
        for (const QString &Column : Columns) {
            // Only the exact text "*" becomes an all-columns item. Any other text goes through
            // Col, so "t.b" becomes a two-part column reference.
            if (Column == "*") {
                B->SelectItems->Add(std::make_unique<TSQLSelectItemAllColumns>(C));
                continue;
            }
            auto Item = std::make_unique<TSQLSelectItemExpression>(C);
            Item->Expression.reset(Col(Column));
            B->SelectItems->Add(std::move(Item));
        }
        // An empty table name leaves From unset; a test that wants several sources sets its own
        // FROM clause then.
        if (!TableName.isEmpty()) {
            B->From.reset(std::make_unique<TSQLFromClause>(C));
            B->From->Add(Table(TableName));
        }
        return B;
    }
};
