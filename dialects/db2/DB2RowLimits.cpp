/*
 * Reads a row limit off a parsed statement and builds a copy of a statement with a new one. The
 * rewrite checks both numbers, clones, brings the copy down to a single SELECT block, strips that
 * block's old limit, adds the new window and binds the names again, so the caller's statement
 * stays as it was.
 */
#include "dialects/db2/DB2RowLimits.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/generic/GenericRowNumbering.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqNameBinding.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <limits>

// Both outputs are cleared first, so a false return leaves them empty whatever they held before.
bool DB2GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count)
{
    Offset.clear();
    Count.clear();
    if (!Statement || Statement->GetCount() != 1)
        return false;
    const auto *block = dynamic_cast<const TSQLSubQuerySelectExpression *>(Statement->GetItem(0));
    if (!block || !block->FetchFirst || !block->FetchFirst->Count)
        return false;
    Count = block->FetchFirst->Count->GetSQL(Statement->Context()->DefaultSQLBuilder());
    return true;
}

std::unique_ptr<TSQLSubSelectStatement> DB2TransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                const QString &Offset, const QString &Count)
{
    if (!Statement)
        return nullptr;
    constexpr std::uint64_t max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const bool hasOffset = !Offset.isEmpty();
    const bool hasCount = !Count.isEmpty();
    const std::uint64_t offset = hasOffset ? RowLimitNumber(Offset, max) : 0;
    const std::uint64_t count = hasCount ? RowLimitNumber(Count, max) : 0;
    // The last row number, offset + count, must fit a signed 64-bit integer. With offset
    // 9223372036854775800 a count of 7 just fits and 8 throws.
    if (hasOffset && hasCount && count > max - offset)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(Count));

    std::unique_ptr<TSQLSubSelectStatement> copy = astClone(*Statement, Statement->Context());
    copy->UnbindAll(true);
    TvqBaseSQLContext *context = RequireSQLContext(copy.get());
    // A set operation, for example, has no single block to carry the limit. Names are bound before
    // the select list is expanded, and the expansion comes before the wrapping.
    if (copy->GetCount() != 1 || !dynamic_cast<TSQLSubQuerySelectExpression *>(copy->GetItem(0))) {
        RegisterNameBinding();
        copy->Fixup(nullptr);
        TvqBaseSyntaxProvider::ExpandSelectList(copy->GetFirstSelectExpression());
        copy = TvqBaseSyntaxProvider::WrapInSubQuery(std::move(copy));
    }
    // The new window replaces the block's own limit. A block's ORDER BY stands only before its FETCH
    // FIRST, so without one it becomes the statement's.
    if (auto *block = dynamic_cast<TSQLSubQuerySelectExpression *>(copy->GetItem(0))) {
        // If both levels have an ORDER BY, the statement's is kept and the block's is dropped.
        block->FetchFirst.reset();
        if (block->OrderBy && !copy->OrderBy)
            copy->OrderBy.reset(block->OrderBy.release());
        block->OrderBy.reset();
    }
    // Presence of the text decides, not its value: an Offset of "0" still takes the numbering
    // path. With both texts empty, the copy just loses its old limit.
    if (hasOffset) {
        copy = NumberRowsWindow(std::move(copy), static_cast<std::int64_t>(offset),
                                hasCount ? QString::number(count) : QString(), QString());
    } else if (hasCount) {
        auto *block = dynamic_cast<TSQLSubQuerySelectExpression *>(copy->GetItem(0));
        // The checked number is parsed, not the caller's own text.
        std::unique_ptr<TSQLExpressionItem> number = context->ParseExpression(QString::number(count));
        if (!block || !number)
            throw Exception(QStringLiteral("The statement's rows cannot be limited"));
        auto fetch = std::make_unique<TSQLFetchFirstClause>(context);
        fetch->Count.reset(std::move(number));
        block->FetchFirst.reset(std::move(fetch));
        // The first rows in the statement's order: its ORDER BY goes before the FETCH FIRST, since one
        // after it would sort only the rows already taken.
        if (copy->OrderBy)
            block->OrderBy.reset(copy->OrderBy.release());
    }
    // Wrapping has already bound names to an earlier shape of the tree, so bindings are dropped
    // and made again on the final one.
    copy->UnbindAll(true);
    RegisterNameBinding();
    copy->Fixup(nullptr);
    return copy;
}
