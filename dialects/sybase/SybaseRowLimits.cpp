/*
 * Reads the row limit of a statement and makes a copy that has another one. Both methods work on
 * the TopPart in the extender of the SELECT block: GetQueryLimits reports it as text, and
 * TransformQueryLimits replaces it in a clone. A statement that is not a single plain SELECT block
 * reports no limit, but can still be given one by wrapping it in a subquery.
 */
#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/generic/GenericRowNumbering.h"
#include "dialects/sybase/SybaseNodes.h"
#include "dialects/sybase/vqSybaseSynProvider.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqNameBinding.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"

#include <limits>

bool TvqSybaseSyntaxProvider::GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset,
                                             QString &Count) const
{
    // Cleared first, so each return of false leaves both texts empty.
    Offset.clear();
    Count.clear();
    if (!Statement || Statement->GetCount() != 1)
        return false;
    auto *block = dynamic_cast<TSQLSubQuerySelectExpression *>(Statement->GetItem(0));
    const auto *extender =
        block ? dynamic_cast<const TSybaseSubQuerySelectExpressionExtender *>(block->Extender()) : nullptr;
    if (!extender || !extender->TopPart)
        return false;
    if (const auto *top = dynamic_cast<const TSQLSubQueryTopRows *>(extender->TopPart.get())) {
        if (top->Count)
            Count = top->Count->GetSQL(Statement->Context()->DefaultSQLBuilder());
    } else if (dynamic_cast<const TSQLSubQueryFirstSkipClause *>(extender->TopPart.get())) {
        // "First" means one row and carries no number of its own.
        Count = QStringLiteral("1");
    }
    return true;
}

std::unique_ptr<TSQLSubSelectStatement>
TvqSybaseSyntaxProvider::TransformQueryLimits(const TSQLSubSelectStatement *Statement, const QString &Offset,
                                              const QString &Count)
{
    if (!Statement)
        return nullptr;
    // Any offset text is refused, even "0", before the statement is cloned.
    if (!Offset.isEmpty())
        throw Exception(QStringLiteral("This server version cannot skip rows of a query"));
    const bool hasCount = !Count.isEmpty();
    // The text goes through a number, and the new TOP is parsed from that number, not from Count
    // itself.
    const std::int64_t count =
        hasCount ? static_cast<std::int64_t>(RowLimitNumber(Count, std::numeric_limits<std::int64_t>::max()))
                 : 0;
    std::unique_ptr<TSQLSubSelectStatement> copy = astClone(*Statement, Statement->Context());
    copy->UnbindAll(true);
    TvqBaseSQLContext *context = RequireSQLContext(copy.get());
    // TOP belongs to one block, so for a union the limit goes on a new outer SELECT around it.
    // Names are bound before the select list is expanded, and both happen before the wrapping.
    if (copy->GetCount() != 1 || !dynamic_cast<TSQLSubQuerySelectExpression *>(copy->GetItem(0))) {
        RegisterNameBinding();
        copy->Fixup(nullptr);
        TvqBaseSyntaxProvider::ExpandSelectList(copy->GetFirstSelectExpression());
        copy = TvqBaseSyntaxProvider::WrapInSubQuery(std::move(copy));
    }
    TSQLSubQuerySelectExpression *block = copy->GetFirstSelectExpression();
    auto *extender =
        block ? dynamic_cast<TSybaseSubQuerySelectExpressionExtender *>(block->Extender()) : nullptr;
    if (!extender)
        throw Exception(QStringLiteral("The statement has no TOP of this dialect"));
    // The old limit goes in every case: "Top 5" with Count "10" becomes "Top 10", and with an
    // empty Count the copy has no limit.
    extender->TopPart.reset();
    if (hasCount) {
        auto top = std::make_unique<TSQLSubQueryTopRows>(context);
        top->Count.reset(context->ParseExpression(QString::number(count)));
        extender->TopPart.reset(std::move(top));
    }
    // Binding is done again here because the tree has changed since the clone was unbound.
    RegisterNameBinding();
    copy->Fixup(nullptr);
    return copy;
}
