/*
 * Reads and replaces the LIMIT and OFFSET of a statement, passing them as decimal text where an
 * empty string means the part is absent. Both functions find the values in the statement's
 * TPgSQLSubSelectStatementExtender. Reading leaves the statement alone, and replacing works on a
 * clone that is unbound, changed and then fixed up again.
 */
#include "dialects/postgresql/PGSQLRowLimits.h"

#include "dialects/generic/GenericProviderSupport.h"
#include "dialects/postgresql/PGSQLNodes.h"
#include "sqlcore/common/vqObject.h"
#include "sqlcore/metadata/vqNameBinding.h"
#include "sqlcore/nodes/sqlRowLimits.h"
#include "sqlcore/nodes/sqlSelect.h"

#include <limits>

namespace {

} // namespace

// Returns false only for a null statement; a statement without limits gives true with both strings
// empty. LIMIT 10 OFFSET 5 gives Count 10 and Offset 5.
bool PgSQLGetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count)
{
    Offset.clear();
    Count.clear();
    if (!Statement)
        return false;
    const auto *extender = dynamic_cast<const TPgSQLSubSelectStatementExtender *>(Statement->Extender());
    if (!extender)
        return true;
    if (extender->OffsetPart)
        Offset = QString::number(extender->OffsetPart->Offset);
    if (extender->LimitPart) {
        Count = QString::number(extender->LimitPart->Count);
        // A limit node that carries its own offset takes precedence over a separate OFFSET part.
        if (const auto *withOffset = dynamic_cast<const TSQLOffsetLimit *>(extender->LimitPart.get()))
            Offset = QString::number(withOffset->Offset);
    }
    return true;
}

std::unique_ptr<TSQLSubSelectStatement> PgSQLTransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                  const QString &Offset, const QString &Count)
{
    if (!Statement)
        return nullptr;
    const bool hasCount = !Count.isEmpty();
    const bool hasOffset = !Offset.isEmpty();
    const std::uint64_t count =
        hasCount ? RowLimitNumber(Count, std::numeric_limits<std::uint64_t>::max()) : 0;
    // The maximum passed here is 2147483647, because the offset is stored below as a 32-bit signed
    // number, while the count has the full 64-bit range.
    const std::uint64_t offset =
        hasOffset
            ? RowLimitNumber(Offset, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            : 0;
    // A statement made in another dialect's context has nowhere to hold them.
    if ((hasCount || hasOffset) &&
        !dynamic_cast<const TPgSQLSubSelectStatementExtender *>(Statement->Extender()))
        throw Exception(QStringLiteral("The statement has no LIMIT or OFFSET of this dialect"));
    std::unique_ptr<TSQLSubSelectStatement> copy = astClone(*Statement, Statement->Context());
    copy->UnbindAll(true);
    if (auto *extender = dynamic_cast<TPgSQLSubSelectStatementExtender *>(copy->Extender())) {
        // Both old parts go first, so an empty argument removes its part: LIMIT 10 OFFSET 5 with
        // Count 20 and an empty Offset becomes LIMIT 20.
        extender->LimitPart.reset();
        extender->OffsetPart.reset();
        if (hasCount) {
            auto limit = std::make_unique<TSQLLimit>(copy->Context());
            limit->Count = count;
            extender->LimitPart.reset(std::move(limit));
        }
        if (hasOffset) {
            auto part = std::make_unique<TSQLOffset>(copy->Context());
            part->Offset = static_cast<std::int32_t>(offset);
            extender->OffsetPart.reset(std::move(part));
        }
    }
    // Must come after the new parts are in place and before returning, since UnbindAll dropped the
    // clone's bindings.
    RegisterNameBinding();
    copy->Fixup(nullptr);
    return copy;
}
