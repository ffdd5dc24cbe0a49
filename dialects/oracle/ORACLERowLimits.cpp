// The row window of an Oracle query: ROWNUM counts the rows a query block returns before its ORDER BY is
// applied, so an ordered query is counted outside it, and an offset is skipped one level further out by
// the number the rows got inside (a "RowNum > n" in the counting block would return no row at all).
#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/oracle/vqOracleSynProvider.h"
#include "sqlcore/ast/astNode.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqNameBinding.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <limits>

namespace {

// The name of the row number an offset is skipped by.
const char *const kRowNumberColumn = "RNColumn";

TvqBaseSQLContext *SQLContext(const TastNode *Node)
{
    auto *context = dynamic_cast<TvqBaseSQLContext *>(Node->Context());
    if (!context)
        throw Exception(QStringLiteral("The statement has no SQL context"));
    return context;
}

void Rebind(TSQLSubSelectStatement *Statement)
{
    Statement->UnbindAll(true);
    RegisterNameBinding();
    Statement->Fixup(nullptr);
}

std::unique_ptr<TSQLSubSelectStatement> ParseWindow(TvqBaseSQLContext *Context, const QString &Text)
{
    std::unique_ptr<TSQLSubSelectStatement> statement = Context->ParseSelectStatement(Text);
    if (!statement || !statement->GetFirstSelectExpression())
        throw Exception(QStringLiteral("The statement's rows cannot be counted"));
    return statement;
}

} // namespace

std::unique_ptr<TSQLSubSelectStatement>
TvqOracleSyntaxProvider::TransformQueryLimits(const TSQLSubSelectStatement *Statement, const QString &Offset,
                                              const QString &Count) const
{
    if (!Statement)
        return nullptr;
    const bool hasOffset = !Offset.isEmpty();
    const bool hasCount = !Count.isEmpty();
    constexpr std::uint64_t max = std::numeric_limits<std::int64_t>::max();
    const std::uint64_t offset = hasOffset ? RowLimitNumber(Offset, max) : 0;
    const std::uint64_t count = hasCount ? RowLimitNumber(Count, max) : 0;
    if (count > max - offset)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(Count));

    std::unique_ptr<TSQLSubSelectStatement> copy = astClone(*Statement, Statement->Context());
    copy->UnbindAll(true);
    TvqBaseSQLContext *context = SQLContext(copy.get());
    if (!hasOffset && !hasCount) {
        Rebind(copy.get());
        return copy;
    }
    auto *block =
        copy->GetCount() == 1 ? dynamic_cast<TSQLSubQuerySelectExpression *>(copy->GetItem(0)) : nullptr;
    const bool ordered = copy->OrderBy || (block && block->OrderBy);
    if (!hasOffset && block && !ordered) {
        // An unordered block counts its own rows.
        auto condition = std::make_unique<TSQLExpressionAnd>(context);
        condition->Add(context->ParseSearchCondition(QStringLiteral("RowNum <= %1").arg(count)));
        if (block->Where)
            condition->Add(block->Where.release());
        block->Where.reset(std::move(condition));
        Rebind(copy.get());
        return copy;
    }
    const QString query = copy->GetSQL(context->DefaultSQLBuilder());
    if (!hasOffset) {
        std::unique_ptr<TSQLSubSelectStatement> outer = ParseWindow(
            context, QStringLiteral("SELECT * FROM (%1) WHERE RowNum <= %2").arg(query).arg(count));
        Rebind(outer.get());
        return outer;
    }
    QString numbered =
        QStringLiteral("SELECT q.*, RowNum %1 FROM (%2) q").arg(QLatin1String(kRowNumberColumn), query);
    if (hasCount)
        numbered += QStringLiteral(" WHERE RowNum <= %1").arg(offset + count);
    std::unique_ptr<TSQLSubSelectStatement> outer =
        ParseWindow(context, QStringLiteral("SELECT * FROM (%1) WHERE %2 > %3")
                                 .arg(numbered, QLatin1String(kRowNumberColumn))
                                 .arg(offset));
    Rebind(outer.get());
    // Where the columns are known, the row number is left out of the result again.
    TSQLSubQuerySelectExpression *outerBlock = outer->GetFirstSelectExpression();
    TvqBaseSyntaxProvider::ExpandSelectList(outerBlock);
    if (outerBlock->SelectItems && outerBlock->SelectItems->GetCount() > 1) {
        auto *last = dynamic_cast<TSQLSelectItemExpression *>(
            outerBlock->SelectItems->GetItem(outerBlock->SelectItems->GetCount() - 1));
        if (last && last->GetSQL(context->DefaultSQLBuilder()).contains(QLatin1String(kRowNumberColumn)))
            outerBlock->SelectItems->Delete(outerBlock->SelectItems->GetCount() - 1);
    }
    return outer;
}
