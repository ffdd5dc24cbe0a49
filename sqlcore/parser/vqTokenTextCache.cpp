#include "sqlcore/parser/vqTokenTextCache.h"

#include "sqlcore/common/vqInternedText.h"
#include "sqlcore/parser/vqToken.h"

#include <cstring>

namespace {

// Four UTF-16 units at once.
inline uint64_t Load4(const QChar *Chars)
{
    uint64_t Value;
    std::memcpy(&Value, Chars, sizeof Value);
    return Value;
}

// Every unit counts: four at a time, the last four overlapping the ones before where Length is no
// multiple of four.
inline uint32_t HashWord(const QChar *Chars, int Length)
{
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15ULL;
    uint64_t h = static_cast<uint64_t>(Length) * kMix;
    if (Length >= 4) {
        for (int i = 0; i + 4 < Length; i += 4)
            h = (h ^ Load4(Chars + i)) * kMix;
        h = (h ^ Load4(Chars + Length - 4)) * kMix;
    } else {
        uint64_t Units = 0;
        for (int i = 0; i < Length; ++i)
            Units = (Units << 16) | Chars[i].unicode();
        h = (h ^ Units) * kMix;
    }
    return static_cast<uint32_t>(h >> 32);
}

inline bool SameText(const QString &Text, const QChar *Chars, int Length)
{
    if (Text.size() != Length)
        return false;
    const QChar *own = Text.constData();
    if (Length >= 4) {
        for (int i = 0; i + 4 < Length; i += 4)
            if (Load4(own + i) != Load4(Chars + i))
                return false;
        return Load4(own + Length - 4) == Load4(Chars + Length - 4);
    }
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

void TvqTokenTextCache::FillUnitSlot(TSlot &Slot, char16_t Unit)
{
    const QChar unit(Unit);
    RefillSlot(Slot.Text, Slot.WordKind, &unit, 1);
}

void TvqTokenTextCache::SetWordText(TvqToken &Token, const QString &Text, int Length, int32_t Identifier,
                                    int32_t (*LookupKind)(const QChar *Chars, int Length))
{
    const int position = Token.Position;
    if (Length <= 0 || Length > kMaxLength || position < 0 || position + Length > Text.size()) [[unlikely]] {
        SetUncachedText(Token, Text, Length, Identifier, LookupKind);
        return;
    }
    const QChar *chars = Text.constData() + position;
    TPlace &place = FPlaces[HashWord(chars, Length) % kPlaces];
    int way = place.Recent;
    if (!SameText(place.Ways[way].Text, chars, Length)) {
        way ^= 1;
        if (!SameText(place.Ways[way].Text, chars, Length)) [[unlikely]]
            RefillSlot(place.Ways[way].Text, place.Ways[way].WordKind, chars, Length);
        place.Recent = static_cast<uint8_t>(way);
    }
    TSlot &slot = place.Ways[way];
    // A copy moved in: the copy is made inline, where the assignment is a call into the string library.
    Token.Text = QString(slot.Text);
    if (Token.Kind == Identifier) {
        if (slot.WordKind < 0) [[unlikely]]
            slot.WordKind = LookupKind(chars, Length);
        Token.Kind = slot.WordKind;
    }
}
