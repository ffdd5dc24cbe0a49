/*
 * Compiles a wildcard mask into a flat list of items and matches text against it in one loop,
 * without recursion. The constructor attaches a run of many-wildcards to the item after it, so the
 * closing End item is needed to carry a trailing one.
 */
#include "sqlcore/common/vqMask.h"

TMask::TMask(const QString &Mask, QChar SingleChar, QChar ManyChar)
{
    bool followsMany = false;
    int wildcardItems = 0;
    auto addItem = [&](TKind Kind, QChar C) {
        if (static_cast<int>(FItems.size()) >= MaxItems)
            throw EMaskException();
        // Only items right after a many-wildcard count here: "a*b*" counts two, the b and the End
        // item.
        if (followsMany && ++wildcardItems > MaxWildcardItems)
            throw EMaskException();
        FItems.push_back(TItem{followsMany, Kind, C});
        followsMany = false;
    };

    QChar closing;
    for (const QChar c : Mask) {
        // Inside quotes or brackets wildcards lose their meaning; an unclosed one runs to the end
        // of the mask.
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
            else
                addItem(TKind::Literal, c);
            continue;
        }
        if (c == ManyChar)
            followsMany = true;
        else if (c == SingleChar)
            addItem(TKind::Single, c);
        else if (c == QLatin1Char('"'))
            closing = QLatin1Char('"');
        else if (c == QLatin1Char('['))
            closing = QLatin1Char(']');
        else
            addItem(TKind::Literal, c);
    }
    if (followsMany && ++wildcardItems > MaxWildcardItems)
        throw EMaskException();
    FItems.push_back(TItem{followsMany, TKind::End, QChar()});
}

bool TMask::Matches(const QString &Text, bool CaseSensitive) const
{
    // Backtracking to the latest many-wildcard is enough: an earlier one could only absorb characters
    // that the latest can absorb as well.
    const qsizetype length = Text.size();
    std::size_t item = 0;
    qsizetype pos = 0;
    std::size_t retryItem = 0;
    qsizetype retryPos = -1;

    while (true) {
        const TItem &current = FItems[item];
        // Remembers where to resume. For "a*bc" on "abbc", b first matches at 1, c fails at 2, so
        // b is retried at 2 and the rest fits.
        if (current.FollowsMany && !(retryPos >= 0 && retryItem == item && retryPos == pos)) {
            retryItem = item;
            retryPos = pos;
        }
        bool ok;
        if (current.Kind == TKind::End) {
            if (current.FollowsMany || pos == length)
                return true;
            ok = false;
        } else if (pos >= length) {
            ok = false;
        } else if (current.Kind == TKind::Single) {
            ok = true;
        } else {
            const QChar c = Text[pos];
            ok = CaseSensitive ? c == current.Char : c.toUpper() == current.Char.toUpper();
        }
        if (ok) {
            ++item;
            ++pos;
            continue;
        }
        // No many-wildcard was passed yet, or it has already absorbed the whole rest of the text.
        if (retryPos < 0 || retryPos >= length)
            return false;
        ++retryPos;
        item = retryItem;
        pos = retryPos;
    }
}

bool MatchesMask(const QString &Text, const QString &Mask, bool CaseSensitive, QChar SingleChar,
                 QChar ManyChar)
{
    return TMask(Mask, SingleChar, ManyChar).Matches(Text, CaseSensitive);
}
