#include "sqlcore/parser/vqTokenTextCache.h"

#include "sqlcore/common/vqInternedText.h"
#include "sqlcore/parser/vqToken.h"

#include <array>
#include <cstring>
#include <new>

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

// The length and the first and last four units (overlapping below eight), and the middle four of a longer
// word; below four units, the first and the last two (the same units, overlapping, for two). A fixed
// number of reads, no loop: similar names (t1, t2, customer_id, customer_no) still differ in them.
inline uint32_t HashWord(const QChar *Chars, int Length)
{
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15ULL;
    uint64_t h = static_cast<uint64_t>(Length) * kMix;
    if (Length >= 4) {
        h = (h ^ Load4(Chars)) * kMix;
        if (Length > 8)
            h = (h ^ Load4(Chars + (Length >> 1) - 2)) * kMix;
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
        // The first four and the last four, which are all of a word of up to eight units (most words).
        if (Load4(Own) != Load4(Chars) || Load4(Own + Length - 4) != Load4(Chars + Length - 4))
            return false;
        for (int i = 4; i < Length - 4; i += 4)
            if (Load4(Own + i) != Load4(Chars + i))
                return false;
        return true;
    }
    if (Length >= 2)
        return Own[0] == Chars[0] && Load2(Own + Length - 2) == Load2(Chars + Length - 2);
    return Own[0] == Chars[0];
}

// The units of a text that has some: no check for a text without any, as constData() makes.
inline const QChar *UnitsOf(const QString &Text)
{
    return reinterpret_cast<const QChar *>(Text.data_ptr().data());
}

// Length is above 0, so a text of that size has units.
inline bool SameText(const QString &Text, const QChar *Chars, int Length)
{
    return Text.size() == Length && SameUnits(UnitsOf(Text), Chars, Length);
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

[[gnu::noinline]] void AssignTokenText(QString &TokenText, const QString &SlotText)
{
    TokenText = SlotText;
}

// Token texts come fresh from the scanner, holding nothing: a copy made in their place then releases
// nothing, and the paths of the hits need no call into the string library. A text that holds something
// gets an ordinary assignment, out of line.
inline void SetTokenText(QString &TokenText, const QString &SlotText)
{
    if (HasNoCountedBlock(TokenText)) [[likely]]
        ::new (&TokenText) QString(SlotText);
    else
        AssignTokenText(TokenText, SlotText);
}

} // namespace

// What a text too long for the cache, or outside the scanned text, gets: a copy and its own lookup.
void TvqTokenTextCache::SetUncachedText(TvqToken &Token, const QString &Text, int Length)
{
    Token.Text = Text.mid(Token.Position, Length);
    if (Token.Kind == FIdentifier)
        Token.Kind = FLookupKind(Token.Text.constData(), static_cast<int>(Token.Text.size()));
}

// The text and kind of Slot's word for Token, a word of Length units at Chars.
inline void TvqTokenTextCache::SetSlotText(TSlot &Slot, TvqToken &Token, const QChar *Chars, int Length)
{
    // The kind first, so that what comes last can be a jump out of line where a call would need a frame.
    if (Token.Kind == FIdentifier) {
        if (Slot.WordKind < 0) [[unlikely]] {
            SetFirstKind(Slot, Token, Chars, Length);
            return;
        }
        Token.Kind = Slot.WordKind;
    }
    SetTokenText(Token.Text, Slot.Text);
}

// A word not in the way met last: the other ways are searched, and a word in none of them takes the
// ways in turn, passing the one met last. Out of line, so that the hits on the way met last (most
// words) need no registers saved for the search, the string making and the lookup.
void TvqTokenTextCache::SetOtherWayText(TPlace &Place, TvqToken &Token, const QChar *Chars, int Length)
{
    TSlot &first = Place.Ways[0];
    for (int way = 0; way < kWays; ++way) {
        if (way != first.Recent && SameText(Place.Ways[way].Text, Chars, Length)) {
            first.Recent = static_cast<uint8_t>(way);
            SetSlotText(Place.Ways[way], Token, Chars, Length);
            return;
        }
    }
    int way = (first.Filled + 1) % kWays;
    if (way == first.Recent)
        way = (way + 1) % kWays;
    first.Filled = static_cast<uint8_t>(way);
    first.Recent = static_cast<uint8_t>(way);
    TSlot &slot = Place.Ways[way];
    RefillSlot(slot.Text, slot.WordKind, Chars, Length);
    SetTokenText(Token.Text, slot.Text);
    if (Token.Kind == FIdentifier)
        Token.Kind = slot.WordKind = FLookupKind(Chars, Length);
}

// The kind of the slot's word, met first as a name, and the text.
void TvqTokenTextCache::SetFirstKind(TSlot &Slot, TvqToken &Token, const QChar *Chars, int Length)
{
    Token.Kind = Slot.WordKind = FLookupKind(Chars, Length);
    SetTokenText(Token.Text, Slot.Text);
}

void TvqTokenTextCache::SetNewUnitText(TSlot &Slot, TvqToken &Token, const QChar *Chars)
{
    // The unit's text is made once for the process (UnitTexts), whichever cache meets it first.
    Slot.Text = FUnitTexts[Chars[0].unicode()];
    Slot.WordKind = -1;
    SetSlotText(Slot, Token, Chars, 1);
}

const QString *TvqTokenTextCache::UnitTexts()
{
    // Interned, as words are; the unit slots take theirs from here, so that a token of one unit has the
    // same string whichever way it came.
    static const std::array<QString, kUnits> texts = [] {
        std::array<QString, kUnits> made;
        for (char16_t c = 0; c < kUnits; ++c) {
            made[c] = InternedText(QStringView(&c, 1));
            if (made[c].isNull())
                made[c] = QString(QChar(c));
        }
        return made;
    }();
    return texts.data();
}

void TvqTokenTextCache::SetUnitText(TvqToken &Token, const QString &Text)
{
    const int position = Token.Position;
    if (position >= 0 && position < Text.size()) {
        const char16_t unit = UnitsOf(Text)[position].unicode();
        if (unit < kUnits) {
            TSlot &slot = FUnits[unit];
            if (slot.Text.isNull()) [[unlikely]]
                SetNewUnitText(slot, Token, UnitsOf(Text) + position);
            else
                SetSlotText(slot, Token, UnitsOf(Text) + position, 1);
            return;
        }
    }
    SetWordText(Token, Text, 1);
}

void TvqTokenTextCache::SetWordText(TvqToken &Token, const QString &Text, int Length)
{
    const int position = Token.Position;
    if (static_cast<unsigned>(Length - 1) >= static_cast<unsigned>(kMaxLength) || position < 0 ||
        position + Length > Text.size()) [[unlikely]] {
        SetUncachedText(Token, Text, Length);
        return;
    }
    // Text holds the word, so it has units.
    const QChar *chars = UnitsOf(Text) + position;
    TPlace &place = FPlaces[HashWord(chars, Length) % kPlaces];
    // The compare reads the units again rather than keep what the hash read: held across the look-up,
    // they need more registers than are free, saved and restored on every word (a compiler barrier).
    asm volatile("" ::: "memory");
    TSlot &slot = place.Ways[place.Ways[0].Recent];
    if (!SameText(slot.Text, chars, Length)) [[unlikely]] {
        SetOtherWayText(place, Token, chars, Length);
        return;
    }
    SetSlotText(slot, Token, chars, Length);
}
