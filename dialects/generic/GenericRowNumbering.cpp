/*
 * Turns a SELECT into one that returns only a numbered range of its rows. The statement is bound
 * and expanded, gets a numbering column at the end of its select list and is wrapped; the outer
 * block is then filtered, bound and expanded in turn. Ownership passes from the argument through
 * the wrapper to the result, and a piece that cannot be built raises an exception.
 */
#include "dialects/generic/GenericRowNumbering.h"

#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqNameBinding.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

TvqBaseSQLContext *RequireSQLContext(TastNode *Node)
{
    // The cast gives null for a missing context and for one of another type, so one test covers
    // both.
    auto *context = dynamic_cast<TvqBaseSQLContext *>(Node->Context());
    if (!context)
        throw Exception(QStringLiteral("The statement has no SQL context"));
    return context;
}

void RebindAndExpand(TSQLSubSelectStatement *Statement)
{
    Statement->UnbindAll(true);
    RegisterNameBinding();
    Statement->Fixup(nullptr);
    // A statement without a SELECT block is only rebound; the caller has to test for the block
    // itself.
    if (TSQLSubQuerySelectExpression *block = Statement->GetFirstSelectExpression())
        TvqBaseSyntaxProvider::ExpandSelectList(block);
}

std::unique_ptr<TSQLSubSelectStatement> NumberRowsWindow(std::unique_ptr<TSQLSubSelectStatement> Statement,
                                                         std::int64_t Offset, const QString &Count,
                                                         const QString &DefaultOrder)
{
    // Fetched before the statement is moved into the wrapper, because the condition is parsed with
    // it afterwards.
    TvqBaseSQLContext *context = RequireSQLContext(Statement.get());
    RebindAndExpand(Statement.get());
    TSQLSubQuerySelectExpression *block = Statement->GetFirstSelectExpression();
    TastNode *orderBy = Statement->OrderBy.get();
    if (!orderBy && block)
        orderBy = block->OrderBy.get();
    // The clause writes its items only; the keywords are the statement's.
    const QString order =
        orderBy ? QStringLiteral("order by ") + orderBy->GetSQL(context->DefaultSQLBuilder()) : DefaultOrder;
    std::unique_ptr<TastNode> item =
        context->ParseSelectItem(QStringLiteral("ROW_NUMBER() OVER (%1) as RNColumn").arg(order));
    if (!block || !block->SelectItems || !item)
        throw Exception(QStringLiteral("The statement's rows cannot be numbered"));
    // Added last: the removal at the end relies on this position.
    block->SelectItems->Add(std::move(item));
    std::unique_ptr<TSQLSubSelectStatement> outer =
        TvqBaseSyntaxProvider::WrapInSubQuery(std::move(Statement));
    // Offset 20 and Count "10" give (RNColumn > 20) and (RNColumn <= 20 + 10), rows 21 to 30. The
    // sum stays in the SQL text.
    QString condition = QStringLiteral("(RNColumn > %1)").arg(Offset);
    if (!Count.isEmpty())
        condition += QStringLiteral(" and (RNColumn <= %1 + %2)").arg(Offset).arg(Count);
    std::unique_ptr<TSQLExpressionItem> where = context->ParseSearchCondition(condition);
    TSQLSubQuerySelectExpression *outerBlock = outer->GetFirstSelectExpression();
    if (!where || !outerBlock)
        throw Exception(QStringLiteral("The statement's rows cannot be numbered"));
    outerBlock->Where.reset(std::move(where));
    RebindAndExpand(outer.get());
    // With columns a, b and RNColumn the item at index 2 goes. A list of one item is left alone,
    // as it would become empty.
    if (outerBlock->SelectItems && outerBlock->SelectItems->GetCount() > 1)
        outerBlock->SelectItems->Delete(outerBlock->SelectItems->GetCount() - 1);
    return outer;
}
