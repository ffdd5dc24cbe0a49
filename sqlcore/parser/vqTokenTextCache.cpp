#include "sqlcore/parser/vqTokenTextCache.h"

#include "sqlcore/common/vqInternedText.h"
#include "sqlcore/parser/vqToken.h"

namespace {

inline bool SameText(const QString &Text, const QChar *Chars, int Length)
{
    if (Text.size() != Length)
        return false;
    const QChar *own = Text.constData();
    for (int i = 0; i < Length; ++i)
        if (own[i] != Chars[i])
            return false;
    return true;
}

// What a text too long for the cache, or outside the scanned text, gets: a copy and its own lookup.
[[gnu::noinline]] void SetUncachedText(TvqToken &Token, const QString &Text, int Length, int32_t Identifier,
                                       int32_t (*LookupKind)(const QChar *Chars, int Length))
{
    Token.Text = Text.mid(Token.Position, Length);
    if (Token.Kind == Identifier)
        Token.Kind = LookupKind(Token.Text.constData(), static_cast<int>(Token.Text.size()));
}

// A slot taking a new word: kept out of the way of the hits, which are most tokens and then need no
// registers for the string making.
[[gnu::noinline]] void RefillSlot(QString &SlotText, int32_t &WordKind, const QChar *Chars, int Length)
{
    SlotText = InternedText(QStringView(Chars, Length));
    if (SlotText.isNull())
        SlotText = QString(Chars, Length);
    WordKind = -1;
}

} // namespace

void TvqTokenTextCache::SetText(TvqToken &Token, const QString &Text, int Length, int32_t Identifier,
                                int32_t (*LookupKind)(const QChar *Chars, int Length))
{
    const int position = Token.Position;
    if (Length <= 0 || Length > kMaxLength || position < 0 || position + Length > Text.size()) [[unlikely]] {
        SetUncachedText(Token, Text, Length, Identifier, LookupKind);
        return;
    }
    const QChar *chars = Text.constData() + position;
    uint32_t h = static_cast<uint32_t>(Length);
    for (int i = 0; i < Length; ++i)
        h = h * 31 + chars[i].unicode();
    h ^= h >> 15;
    h *= 0x2c1b3c6dU;
    h ^= h >> 12;
    TSlot &slot = FSlots[h % kSize];
    if (!SameText(slot.Text, chars, Length)) [[unlikely]]
        RefillSlot(slot.Text, slot.WordKind, chars, Length);
    // A copy moved in: the copy is made inline, where the assignment is a call into the string library.
    Token.Text = QString(slot.Text);
    if (Token.Kind == Identifier) {
        if (slot.WordKind < 0) [[unlikely]]
            slot.WordKind = LookupKind(chars, Length);
        Token.Kind = slot.WordKind;
    }
}
