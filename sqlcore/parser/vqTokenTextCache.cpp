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

} // namespace

void TvqTokenTextCache::SetText(TvqToken &Token, const QString &Text, int Length, int32_t Identifier,
                                int32_t (*LookupKind)(const QChar *Chars, int Length))
{
    const int position = Token.Position;
    if (Length <= 0 || Length > kMaxLength || position < 0 || position + Length > Text.size()) {
        Token.Text = Text.mid(position, Length);
        if (Token.Kind == Identifier)
            Token.Kind = LookupKind(Token.Text.constData(), static_cast<int>(Token.Text.size()));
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
    if (!SameText(slot.Text, chars, Length)) {
        slot.Text = InternedText(QStringView(chars, Length));
        if (slot.Text.isNull())
            slot.Text = QString(chars, Length);
        slot.WordKind = -1;
    }
    Token.Text = slot.Text;
    if (Token.Kind == Identifier) {
        if (slot.WordKind < 0)
            slot.WordKind = LookupKind(chars, Length);
        Token.Kind = slot.WordKind;
    }
}
