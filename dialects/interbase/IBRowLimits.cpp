/*
 * Translates between a ROWS clause, whose bounds count from 1 and are both included, and an offset
 * with a row count. Reading takes the clause from the statement's extender and answers false for
 * forms that no such window expresses. Rewriting leaves the given statement alone and replaces or
 * removes the clause on a clone.
 */
#include "dialects/interbase/IBRowLimits.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/generic/GenericRowNumbering.h"
#include "dialects/interbase/IBNodes.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqNameBinding.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <limits>

namespace {

// Null when the statement has no extender or one of another class.
TIBSQLSelectStatementExtender *StatementExtender(const TSQLSubSelectStatement &Statement)
{
    return dynamic_cast<TIBSQLSelectStatementExtender *>(Statement.Extender());
}

// The value of a bound written as a whole number, or -1.
qint64 WholeNumber(TSQLExpressionItem *Bound)
{
    auto *constant = dynamic_cast<TSQLExpressionConstant *>(Bound);
    if (!constant)
        return -1;
    bool ok = false;
    // Text such as 1.5, or a number beyond 64 bits, fails the conversion and ends as -1, which the
    // caller's range tests reject.
    const qint64 value = constant->GetSQL(constant->Context()->DefaultSQLBuilder()).toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

// Builds the sum as an expression, not its result: 20 and 1 give "20 + 1".
std::unique_ptr<TSQLExpressionItem> Plus(TvqBaseSQLContext &Context, std::uint64_t Left, std::uint64_t Right)
{
    return TSQLExpressionOperatorBinary::CreateWithOperands(
        &Context, Context.ParseExpression(QString::number(Left)), TSQLOperator::CreateWithText(&Context, "+"),
        Context.ParseExpression(QString::number(Right)));
}

} // namespace

bool InterBaseGetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count)
{
    // Cleared before the first test, so a false result leaves both strings empty.
    Offset.clear();
    Count.clear();
    if (!Statement)
        return false;
    const TIBSQLSelectStatementExtender *extender = StatementExtender(*Statement);
    const TSQLSubQueryRowsClause *rows = extender ? extender->Rows.get() : nullptr;
    if (!rows || rows->Percent || !rows->First)
        return false;
    TSQLBuilder *builder = Statement->Context()->DefaultSQLBuilder();
    // A single bound is itself the row count, so any expression will do and is returned as its
    // text; Offset stays empty.
    if (!rows->Second) {
        Count = rows->First->GetSQL(builder);
        return true;
    }
    // ROWS m TO n is the rows m through n; BY samples every n-th row, which no window describes.
    const qint64 first = WholeNumber(rows->First.get());
    const qint64 last = WholeNumber(rows->Second.get());
    if (rows->SecondKeyword == TSQLSubQueryRowsClause::skBy || first < 1 || last < first)
        return false;
    // ROWS 11 TO 20 gives Offset 10 and Count 20 - 11 + 1 = 10.
    Offset = QString::number(first - 1);
    Count = QString::number(last - first + 1);
    return true;
}

std::unique_ptr<TSQLSubSelectStatement> InterBaseTransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                      const QString &Offset,
                                                                      const QString &Count)
{
    if (!Statement)
        return nullptr;
    const bool hasOffset = !Offset.isEmpty();
    const bool hasCount = !Count.isEmpty();
    // Offset + Count must stay a number the server reads.
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 2);
    const std::uint64_t offset = hasOffset ? RowLimitNumber(Offset, max) : 0;
    const std::uint64_t count = hasCount ? RowLimitNumber(Count, max) : 0;
    // A single ROWS bound is a count and the TO form needs a last row, so an offset alone cannot
    // be written.
    if (hasOffset && !hasCount)
        throw Exception(QStringLiteral("InterBase cannot skip rows without a row count"));
    // Tested before cloning, because the clone's extender is used below without a test.
    if (!StatementExtender(*Statement))
        throw Exception(QStringLiteral("The statement takes no ROWS clause of this dialect"));

    // ROWS follows the whole union chain, so a union keeps its shape and takes the clause as it is.
    std::unique_ptr<TSQLSubSelectStatement> copy = astClone(*Statement, Statement->Context());
    copy->UnbindAll(true);
    TvqBaseSQLContext *context = RequireSQLContext(copy.get());
    TIBSQLSelectStatementExtender *extender = StatementExtender(*copy);
    // Removed even when no new clause follows: with Offset and Count both empty, the copy has no
    // row limit.
    extender->Rows.reset();
    if (hasCount) {
        auto clause = std::make_unique<TSQLSubQueryRowsClause>(context);
        if (hasOffset) {
            // Offset 20 and Count 10 become ROWS 20 + 1 TO 20 + 10, rows 21 through 30.
            clause->First.reset(Plus(*context, offset, 1));
            clause->Second.reset(Plus(*context, offset, count));
            clause->SecondKeyword = TSQLSubQueryRowsClause::skTo;
        } else {
            clause->First.reset(context->ParseExpression(QString::number(count)));
        }
        extender->Rows.reset(std::move(clause));
    }
    RegisterNameBinding();
    // Runs last, so that it sees the tree with its new clause in place.
    copy->Fixup(nullptr);
    return copy;
}
