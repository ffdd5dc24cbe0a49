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

// Two UTF-16 units at once.
inline uint32_t Load2(const QChar *Chars)
{
    uint32_t Value;
    std::memcpy(&Value, Chars, sizeof Value);
    return Value;
}

// Every unit counts: four at a time, the last four overlapping the ones before where Length is no
// multiple of four; below four units, the first and the last two (the same units, overlapping, for two).
inline uint32_t HashWord(const QChar *Chars, int Length)
{
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15ULL;
    uint64_t h = static_cast<uint64_t>(Length) * kMix;
    if (Length >= 4) {
        for (int i = 0; i + 4 < Length; i += 4)
            h = (h ^ Load4(Chars + i)) * kMix;
        h = (h ^ Load4(Chars + Length - 4)) * kMix;
    } else if (Length >= 2) {
        h = (h ^ ((uint64_t(Load2(Chars + Length - 2)) << 16) | Chars[0].unicode())) * kMix;
    } else {
        h = (h ^ Chars[0].unicode()) * kMix;
    }
    return static_cast<uint32_t>(h >> 32);
}

// Length is the length of Text; Chars holds Length units.
inline bool SameUnits(const QChar *Own, const QChar *Chars, int Length)
{
    if (Length >= 4) {
        for (int i = 0; i + 4 < Length; i += 4)
            if (Load4(Own + i) != Load4(Chars + i))
                return false;
        return Load4(Own + Length - 4) == Load4(Chars + Length - 4);
    }
    if (Length >= 2)
        return Own[0] == Chars[0] && Load2(Own + Length - 2) == Load2(Chars + Length - 2);
    return Own[0] == Chars[0];
}

inline bool SameText(const QString &Text, const QChar *Chars, int Length)
{
    return Text.size() == Length && SameUnits(Text.constData(), Chars, Length);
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

// A word not in its place: it takes the ways in turn, passing the one met last. Out of line, so that
// the hits need no registers saved for the string making and the lookup.
void TvqTokenTextCache::SetNewWordText(TPlace &Place, TvqToken &Token, const QChar *Chars, int Length,
                                       int32_t Identifier,
                                       int32_t (*LookupKind)(const QChar *Chars, int Length))
{
    int way = (Place.Filled + 1) % kWays;
    if (way == Place.Recent)
        way = (way + 1) % kWays;
    Place.Filled = static_cast<uint8_t>(way);
    Place.Recent = static_cast<uint8_t>(way);
    TSlot &slot = Place.Ways[way];
    RefillSlot(slot.Text, slot.WordKind, Chars, Length);
    Token.Text = QString(slot.Text);
    if (Token.Kind == Identifier)
        Token.Kind = slot.WordKind = LookupKind(Chars, Length);
}

void TvqTokenTextCache::SetFirstKind(TSlot &Slot, TvqToken &Token, const QChar *Chars, int Length,
                                     int32_t (*LookupKind)(const QChar *Chars, int Length))
{
    Token.Kind = Slot.WordKind = LookupKind(Chars, Length);
}

void TvqTokenTextCache::SetWordText(TvqToken &Token, const QString &Text, int Length, int32_t Identifier,
                                    int32_t (*LookupKind)(const QChar *Chars, int Length))
{
    const int position = Token.Position;
    if (static_cast<unsigned>(Length - 1) >= static_cast<unsigned>(kMaxLength) || position < 0 ||
        position + Length > Text.size()) [[unlikely]] {
        SetUncachedText(Token, Text, Length, Identifier, LookupKind);
        return;
    }
    const QChar *chars = Text.constData() + position;
    TPlace &place = FPlaces[HashWord(chars, Length) % kPlaces];
    TSlot *slot = &place.Ways[place.Recent];
    if (!SameText(slot->Text, chars, Length)) {
        int way = 0;
        while (way < kWays && (way == place.Recent || !SameText(place.Ways[way].Text, chars, Length)))
            ++way;
        if (way == kWays) [[unlikely]] {
            SetNewWordText(place, Token, chars, Length, Identifier, LookupKind);
            return;
        }
        place.Recent = static_cast<uint8_t>(way);
        slot = &place.Ways[way];
    }
    // A copy moved in: the copy is made inline, where the assignment is a call into the string library.
    Token.Text = QString(slot->Text);
    if (Token.Kind == Identifier) {
        if (slot->WordKind < 0) [[unlikely]] {
            SetFirstKind(*slot, Token, chars, Length, LookupKind);
            return;
        }
        Token.Kind = slot->WordKind;
    }
}
