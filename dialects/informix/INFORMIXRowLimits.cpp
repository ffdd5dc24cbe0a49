/*
 * Reads the row window of an Informix query and writes a new one, both through the extender
 * attached to its single SELECT block. Reading copies the stored texts out. Writing works on an
 * unbound clone, replaces the whole window there and binds the clone again, so the caller's
 * statement is left as it was.
 */
#include "dialects/informix/INFORMIXRowLimits.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/informix/INFORMIXNodes.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqNameBinding.h"
#include "sqlcore/nodes/sqlSelect.h"

namespace {

// Null for a union, for an item that is not a plain SELECT block, and for a block whose extender
// is absent or of another dialect.
TinfSQLSubQuerySelectExpressionExtender *OnlyBlockExtender(const TSQLSubSelectStatement &Statement)
{
    if (Statement.GetCount() != 1)
        return nullptr;
    const auto *block = dynamic_cast<const TSQLSubQuerySelectExpression *>(Statement.GetItem(0));
    return block ? dynamic_cast<TinfSQLSubQuerySelectExpressionExtender *>(block->Extender()) : nullptr;
}

} // namespace

bool InformixGetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count)
{
    Offset.clear();
    Count.clear();
    const TinfSQLSubQuerySelectExpressionExtender *x = Statement ? OnlyBlockExtender(*Statement) : nullptr;
    if (!x || (x->SkipCountText.isEmpty() && x->FirstCountText.isEmpty()))
        return false;
    // SKIP 5 FIRST 10 gives Count "10" and Offset "5"; with MIDDLE 10 the Offset stays empty, as
    // cleared above.
    Count = x->FirstCountText;
    // SKIP alone still skips rows: its offset is reported rather than lost.
    if (!x->FirstKeyword || x->FirstKeyword->Text() == u"First" || x->FirstKeyword->Text() == u"Limit")
        Offset = x->SkipCountText;
    return true;
}

std::unique_ptr<TSQLSubSelectStatement> InformixTransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                     const QString &Offset,
                                                                     const QString &Count)
{
    if (!Statement)
        return nullptr;
    // The numbers are printed afresh, so the caller's own spelling never reaches the SQL.
    const QString offset = Offset.isEmpty() ? QString() : QString::number(RowLimitNumber(Offset));
    const QString count = Count.isEmpty() ? QString() : QString::number(RowLimitNumber(Count));
    std::unique_ptr<TSQLSubSelectStatement> copy = astClone(*Statement, Statement->Context());
    copy->UnbindAll(true);
    TinfSQLSubQuerySelectExpressionExtender *x = OnlyBlockExtender(*copy);
    if (!x)
        throw Exception(QStringLiteral("The statement's rows cannot be limited"));
    x->SkipCountText = offset;
    // Dropping the old keyword and count first keeps an earlier LIMIT or MIDDLE from surviving a
    // call that gives no Count.
    x->FirstKeyword.reset();
    x->FirstCountText.clear();
    if (!count.isEmpty()) {
        x->FirstKeyword.reset(
            TastToken::CreateWithText<TastTokenKeyword>(copy->Context(), QStringLiteral("First")));
        x->FirstCountText = count;
    }
    RegisterNameBinding();
    // Binding comes last, when the extender already holds its final texts.
    copy->Fixup(nullptr);
    return copy;
}
