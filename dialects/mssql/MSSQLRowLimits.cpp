/*
 * Reads the row window of a statement and makes copies that carry a new one. Reading tries the
 * possible places in a fixed order and stops at the first that holds a limit. Rewriting checks the
 * numbers and the server version, clones the statement, wraps it when it is not a single SELECT
 * block, clears the old limits and then adds the window in the form the version takes. The copy is
 * unbound while its structure changes and fixed up at the end.
 */
#include "dialects/mssql/MSSQLRowLimits.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/generic/GenericRowNumbering.h"
#include "dialects/mssql/MSSQLNodes.h"
#include "dialects/mssql/vqMSSQLSynProvider.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqNameBinding.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <limits>

namespace {

// A decimal integer of digits only within the bigint range that TOP, OFFSET and FETCH take.
std::int64_t Number(const QString &Text)
{
    return static_cast<std::int64_t>(RowLimitNumber(Text, std::numeric_limits<std::int64_t>::max()));
}

QString TextOf(TastNode *Node, TSQLBuilder *Builder)
{
    return Node ? Node->GetSQL(Builder) : QString();
}

// The window parts of a statement or of a SELECT block: OFFSET and FETCH.
bool ReadWindow(TastNode *OffsetPart, TSQLFetchFirstClause *Fetch, TSQLBuilder *Builder, QString &Offset,
                QString &Count)
{
    // True tells the caller to stop looking. The text of an absent part is left as it came in,
    // which is why the caller clears both texts first.
    if (!OffsetPart && !Fetch)
        return false;
    if (auto *offset = dynamic_cast<TSQLResultOffsetClause *>(OffsetPart))
        Offset = TextOf(offset->Expression.get(), Builder);
    if (Fetch)
        Count = TextOf(Fetch->Count.get(), Builder);
    return true;
}

} // namespace

bool MSSQLGetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count)
{
    Offset.clear();
    Count.clear();
    if (!Statement)
        return false;
    TSQLBuilder *Builder = Statement->Context()->DefaultSQLBuilder();
    if (ReadWindow(Statement->ResultOffset.get(), Statement->FetchFirst.get(), Builder, Offset, Count))
        return true;
    // With several blocks, as in a union, a limit inside one block does not hold for the whole
    // statement, so none is reported.
    if (Statement->GetCount() != 1)
        return false;
    auto *block = dynamic_cast<TSQLSubQuerySelectExpression *>(Statement->GetItem(0));
    if (!block)
        return false;
    if (ReadWindow(block->TrailingClause.get(), block->FetchFirst.get(), Builder, Offset, Count))
        return true;
    // TOP is looked at last and has no offset: "Select Top 10 a From t" gives an empty Offset and
    // "10" as Count.
    const auto *extender = dynamic_cast<const TMSSQLSubQuerySelectExpressionExtender *>(block->Extender());
    if (!extender || !extender->Top)
        return false;
    Count = TextOf(extender->Top->Count.get(), Builder);
    return true;
}

std::unique_ptr<TSQLSubSelectStatement> MSSQLTransformQueryLimits(const TvqMSSQLSyntaxProvider &Provider,
                                                                  const TSQLSubSelectStatement *Statement,
                                                                  const QString &Offset, const QString &Count)
{
    if (!Statement)
        return nullptr;
    const bool hasOffset = !Offset.isEmpty();
    const bool hasCount = !Count.isEmpty();
    // An absent text counts as 0 here, so hasOffset and hasCount, not the numbers, decide later
    // which clauses are written.
    const std::int64_t offset = hasOffset ? Number(Offset) : 0;
    const std::int64_t count = hasCount ? Number(Count) : 0;
    const TvqQBServerVersionMSSQL version = Provider.ServerVersion();
    const bool numberRows = version == svMSSQL2005 || version == svMSSQL2008;
    if (hasOffset && (version == svMSSQL7 || version == svMSSQL2000))
        throw Exception(QStringLiteral("This server version cannot skip rows of a query"));
    // The last row number wanted is offset + count. Comparing with the maximum minus offset keeps
    // the test itself from overflowing: with offset 10, a count of 9223372036854775800 exceeds
    // 9223372036854775797 and is refused.
    if (hasOffset && hasCount && numberRows && count > std::numeric_limits<std::int64_t>::max() - offset)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(Count));

    std::unique_ptr<TSQLSubSelectStatement> copy = astClone(*Statement, Statement->Context());
    copy->UnbindAll(true);
    TvqBaseSQLContext *context = RequireSQLContext(copy.get());
    // A union, or a single item that is no plain SELECT block, becomes a derived table, so that
    // one outer block can take the limit for the whole result. Five rows of a union are then an
    // outer "Select Top 5" over it. The copy is fixed up early here because its select list is
    // expanded before the wrapping.
    if (copy->GetCount() != 1 || !dynamic_cast<TSQLSubQuerySelectExpression *>(copy->GetItem(0))) {
        RegisterNameBinding();
        copy->Fixup(nullptr);
        TvqBaseSyntaxProvider::ExpandSelectList(copy->GetFirstSelectExpression());
        copy = TvqBaseSyntaxProvider::WrapInSubQuery(std::move(copy));
    }
    // The new window replaces every limit the statement had, so none of them is left to combine with it.
    copy->ResultOffset.reset();
    copy->FetchFirst.reset();
    // Block and extender are looked up only now, since wrapping can put a new first block in
    // place.
    TSQLSubQuerySelectExpression *block = copy->GetFirstSelectExpression();
    auto *extender =
        block ? dynamic_cast<TMSSQLSubQuerySelectExpressionExtender *>(block->Extender()) : nullptr;
    if (block) {
        if (extender)
            extender->Top.reset();
        block->TrailingClause.reset();
        block->FetchFirst.reset();
    }

    // ROW_NUMBER() needs an ORDER BY and does not take a plain constant there. @@version has the
    // same value for every row, so it meets the syntax without preferring any order. Offset 20
    // with count 10 stands for rows 21 to 30.
    if (hasOffset && numberRows) {
        copy = NumberRowsWindow(std::move(copy), offset, Count, QStringLiteral("order by @@version"));
    } else if (hasOffset) {
        auto offsetPart = std::make_unique<TSQLResultOffsetClause>(context);
        // The clause is built from the checked number, not from the caller's text.
        offsetPart->Expression.reset(context->ParseExpression(QString::number(offset)));
        copy->ResultOffset.reset(std::move(offsetPart));
        // OFFSET may stand alone and then returns all the remaining rows, so FETCH is added only
        // for a given count.
        if (hasCount) {
            auto fetch = std::make_unique<TSQLFetchFirstClause>(context);
            fetch->Count.reset(context->ParseExpression(QString::number(count)));
            copy->FetchFirst.reset(std::move(fetch));
        }
        // Transact-SQL has OFFSET only as part of an ORDER BY. Either the statement or its block
        // can hold one, so both are checked before another is added.
        if (!copy->OrderBy && !(block && block->OrderBy)) {
            auto order = std::make_unique<TSQLOrderByClause>(context);
            auto item = std::make_unique<TSQLOrderByItem>(context);
            item->Expression.reset(context->ParseExpression(QStringLiteral("'a'")));
            order->Add(std::move(item));
            copy->OrderBy.reset(std::move(order));
        }
    } else if (hasCount) {
        // A count alone goes to TOP, because Transact-SQL has no FETCH without OFFSET. TOP is kept
        // in the extender; without one the limit has no place, and raising keeps an unlimited
        // statement from being returned.
        if (!extender)
            throw Exception(QStringLiteral("The statement has no TOP of this dialect"));
        auto top = std::make_unique<TSQLSubQueryTopRows>(context);
        top->Count.reset(context->ParseExpression(QString::number(count)));
        extender->Top.reset(std::move(top));
    }
    // The names are bound again only after the last change. With neither Offset nor Count, no
    // branch above runs and the copy comes back with its limits cleared.
    RegisterNameBinding();
    copy->Fixup(nullptr);
    return copy;
}
