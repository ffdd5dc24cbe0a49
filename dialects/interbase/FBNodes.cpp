/*
 * Turns the Firebird-only parts of a SELECT back into SQL text. Each extender's BuildNodeSQL takes
 * over the writing of the node it hangs on, passes its own clauses to the shared InterBase-family
 * writers, and hands a node of another class back to that node's DoBuildSQL. EmptyWritesAsNode
 * answers beforehand whether an extender without clauses would change the output. The bracket test
 * for FIRST and SKIP values keeps the written text readable by the Firebird grammar.
 */
#include "dialects/interbase/FBNodes.h"

#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/ast/vqWritingStop.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlValues.h"

using namespace Qt::StringLiterals;

AST_DEFINE_CLASS(TFirebirdSQLForUpdateClause)
AST_DEFINE_CLASS(TFirebirdSQLSelectStatementExtender, AST_FIELD(Rows), AST_FIELD(ForUpdate))
AST_DEFINE_CLASS(TFirebirdSQLSubQuerySelectExpressionExtender, AST_FIELD(TransactionName),
                 AST_FIELD(FirstSkip), AST_FIELD(Plan))

namespace {

void Kw(TSQLBuilder *Builder, const char *Text)
{
    Builder->WriteKeyword(StaticText(Text));
}

// Overload for text that is already a QString, such as a _s literal; the other one wraps a C
// string first.
void Kw(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteKeyword(Text);
}

void SpaceKw(TSQLBuilder *Builder, const char *Text)
{
    Builder->Space(3);
    Kw(Builder, Text);
}

// Writes one value after FIRST or SKIP, in brackets unless the grammar takes it bare there.
// Without them, "First a + b" would be read as the limit a, with "+ b" left over for the select
// items.
void RowLimitValue(TSQLExpressionItem *Value, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Builder->Space(3);
    const bool bracket = !FirebirdIsRowLimitPrimary(Value);
    if (bracket)
        Builder->WriteSymbol(QStringLiteral("("));
    Value->BuildSQL(Builder, Format);
    if (bracket)
        Builder->WriteSymbol(QStringLiteral(")"));
}

// "First n [Skip m]", or "First" alone as the shared clause writes it without a count.
void BuildFirstSkip(TSQLSubQueryFirstSkipClause *Clause, TSQLBuilder *Builder,
                    TSQLBuilderSelectFormat *Format)
{
    if (!Clause->First) {
        Clause->BuildSQL(Builder, Format);
        return;
    }
    // A false result ends the writing here without EndNode, which pairs only with a begin that
    // succeeded.
    if (!vqBeginNode(Builder, Clause))
        return;
    Kw(Builder, u"First"_s);
    RowLimitValue(Clause->First.get(), Builder, Format);
    // Skip is reached only when First is set, matching the grammar, where SKIP can only follow a
    // FIRST value.
    if (Clause->Skip) {
        SpaceKw(Builder, "Skip");
        RowLimitValue(Clause->Skip.get(), Builder, Format);
    }
    Builder->EndNode(Clause);
}

} // namespace

bool FirebirdIsRowLimitPrimary(const TSQLExpressionItem *Value)
{
    // These classes must stay in step with the RowLimitPrimary rule: one listed here that the rule
    // cannot read would be written as text that no longer parses, while one left out merely gains
    // brackets.
    return NodeCast<TSQLExpressionConstant>(Value) || NodeCast<TSQLExpressionColumn>(Value) ||
           NodeCast<TSQLExpressionParameter>(Value) || NodeCast<TSQLExpressionFunction>(Value) ||
           NodeCast<TSQLExpressionAggregate>(Value) || NodeCast<TSQLExpressionCaseFunction>(Value) ||
           NodeCast<TSQLExpressionSelect>(Value) || NodeCast<TSQLExpressionBrackets>(Value) ||
           NodeCast<TSQLExpressionCast>(Value) || NodeCast<TSQLExpressionNodesList>(Value);
}

void TFirebirdSQLForUpdateClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildForUpdateClause(*this, Builder, Format);
}

void TFirebirdSQLSelectStatementExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                       TSQLBuilderSelectFormat *Format)
{
    auto *statement = NodeCast<TSQLSubSelectStatement>(Node);
    if (!statement) {
        Node->DoBuildSQL(Builder, Format);
        return;
    }
    statement->BuildWithSQL(Builder, Format);
    BuildIBFamilyStatement(*statement, Rows.get(), ForUpdate.get(), Builder, Format);
}

bool TFirebirdSQLSelectStatementExtender::EmptyWritesAsNode(const TastNode &Node)
{
    // The registration covers both statement classes, which write themselves alike.
    const TastClass &Class = Node.ClassType();
    // Exact classes are compared, so a class derived further is refused, as it may write itself
    // differently.
    if (&Class != &TSQLSubSelectStatement::StaticClass() && &Class != &TSQLSelectStatement::StaticClass())
        return false;
    const auto &statement = static_cast<const TSQLSubSelectStatement &>(Node);
    return !statement.ResultOffset && !statement.FetchFirst;
}

bool TFirebirdSQLSubQuerySelectExpressionExtender::EmptyWritesAsNode(const TastNode &Node)
{
    return IBFamilyBlockWritesAsNode(Node);
}

void TFirebirdSQLSubQuerySelectExpressionExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                                TSQLBuilderSelectFormat *Format)
{
    auto *block = NodeCast<TSQLSubQuerySelectExpression>(Node);
    if (!block) {
        Node->DoBuildSQL(Builder, Format);
        return;
    }
    BuildIBFamilyBlock(
        *block, TransactionName.get(),
        [&] {
            // The family writer calls this at the place for FIRST/SKIP; the space belongs inside
            // the test so that a block without limits gets no extra one.
            if (FirstSkip) {
                Builder->Space(3);
                BuildFirstSkip(FirstSkip.get(), Builder, Format);
            }
        },
        Plan.get(), Builder, Format);
}
