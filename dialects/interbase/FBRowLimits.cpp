/*
 * Reads and replaces the row limits of a whole statement, kept as FIRST/SKIP in the extender of
 * its SELECT block. Reading returns the limits as SQL text; replacing works on a clone and leaves
 * the given statement as it was. Both need a statement of exactly one block, so the replacing side
 * first wraps anything else in an outer SELECT.
 */
#include "dialects/interbase/FBRowLimits.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/generic/GenericRowNumbering.h"
#include "dialects/interbase/FBNodes.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqNameBinding.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <limits>

namespace {

QString TextOf(TastNode *Node, TSQLBuilder *Builder)
{
    return Node ? Node->GetSQL(Builder) : QString();
}

// Gives null for a union, since FIRST in one of its blocks would not limit the combined rows.
TFirebirdSQLSubQuerySelectExpressionExtender *OnlyBlockExtender(const TSQLSubSelectStatement &Statement)
{
    if (Statement.GetCount() != 1)
        return nullptr;
    auto *block = dynamic_cast<TSQLSubQuerySelectExpression *>(Statement.GetItem(0));
    return block ? dynamic_cast<TFirebirdSQLSubQuerySelectExpressionExtender *>(block->Extender()) : nullptr;
}

} // namespace

bool FirebirdGetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count)
{
    Offset.clear();
    Count.clear();
    if (!Statement)
        return false;
    const TFirebirdSQLSubQuerySelectExpressionExtender *extender = OnlyBlockExtender(*Statement);
    // Both strings are already empty here, so a false result never leaves old values with the
    // caller. On success Offset is still empty if there is no SKIP.
    if (!extender || !extender->FirstSkip)
        return false;
    TSQLBuilder *Builder = Statement->Context()->DefaultSQLBuilder();
    Count = TextOf(extender->FirstSkip->First.get(), Builder);
    Offset = TextOf(extender->FirstSkip->Skip.get(), Builder);
    return true;
}

std::unique_ptr<TSQLSubSelectStatement> FirebirdTransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                     const QString &Offset,
                                                                     const QString &Count)
{
    if (!Statement)
        return nullptr;
    const bool hasOffset = !Offset.isEmpty();
    const bool hasCount = !Count.isEmpty();
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const std::uint64_t offset = hasOffset ? RowLimitNumber(Offset, max) : 0;
    const std::uint64_t count = hasCount ? RowLimitNumber(Count, max) : 0;
    // An empty string means no limit, while "0" is a given one: Offset "0" with an empty Count
    // also ends here, because SKIP cannot be written without FIRST.
    if (hasOffset && !hasCount)
        throw Exception(QStringLiteral("Firebird cannot skip rows without a row count"));

    std::unique_ptr<TSQLSubSelectStatement> copy = astClone(*Statement, Statement->Context());
    copy->UnbindAll(true);
    TvqBaseSQLContext *context = RequireSQLContext(copy.get());
    // A union has no single block to hold FIRST, so it becomes the source of a new outer query.
    // Names are bound and the select list expanded before the wrapping, while the original sources
    // are still at the top level.
    if (copy->GetCount() != 1 || !dynamic_cast<TSQLSubQuerySelectExpression *>(copy->GetItem(0))) {
        RegisterNameBinding();
        copy->Fixup(nullptr);
        TvqBaseSyntaxProvider::ExpandSelectList(copy->GetFirstSelectExpression());
        copy = TvqBaseSyntaxProvider::WrapInSubQuery(std::move(copy));
    }
    // Looked up only now, because wrapping may have replaced the block that carries the limits.
    TFirebirdSQLSubQuerySelectExpressionExtender *extender = OnlyBlockExtender(*copy);
    if (!extender)
        throw Exception(QStringLiteral("The statement has no FIRST/SKIP of this dialect"));
    // Old limits are replaced, not combined: Offset "20" and Count "10" give "First 10 Skip 20",
    // and two empty strings just remove the clause.
    extender->FirstSkip.reset();
    if (hasCount) {
        auto clause = std::make_unique<TSQLSubQueryFirstSkipClause>(context);
        clause->First.reset(context->ParseExpression(QString::number(count)));
        if (hasOffset)
            clause->Skip.reset(context->ParseExpression(QString::number(offset)));
        extender->FirstSkip.reset(std::move(clause));
    }
    // Fixup runs last so that it covers the new clause and any wrapping.
    RegisterNameBinding();
    copy->Fixup(nullptr);
    return copy;
}
