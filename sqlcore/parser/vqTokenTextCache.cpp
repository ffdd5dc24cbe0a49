#include "sqlcore/parser/vqTokenTextCache.h"

#include "sqlcore/common/vqInternedText.h"
#include "sqlcore/parser/vqToken.h"

#include <array>
#include <bit>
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

// The place of a word whose units give Bits, of Length units: one product, its top bits.
inline uint32_t PlaceOf(uint64_t Bits, int Length, int PlaceBits)
{
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15ULL;
    return static_cast<uint32_t>(((Bits ^ static_cast<uint64_t>(Length)) * kMix) >> (64 - PlaceBits));
}

// The length and the first and last four units (overlapping below eight), and the middle four of a longer
// word; below four units, the first and the last two (the same units, overlapping, for two). A fixed
// number of reads, no loop, and one product whose top bits pick the place: similar names (t1, t2,
// customer_id, customer_no) still differ in them.
inline uint32_t HashWord(const QChar *Chars, int Length, int PlaceBits)
{
    uint64_t h;
    if (Length >= 4) {
        h = Load4(Chars) + std::rotl(Load4(Chars + Length - 4), 23);
        if (Length > 8)
            h ^= std::rotl(Load4(Chars + (Length >> 1) - 2), 41);
    } else {
        h = Load2(Chars) | (uint64_t(Load2(Chars + Length - 2)) << 32);
    }
    return PlaceOf(h, Length, PlaceBits);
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

// Whether the Size units at Units are the word of Length units at Chars, two to sixteen of them: the first
// and last four units (two below four) are all of a word of up to eight units; the second and the last but
// one four the rest of one of up to sixteen (names as customer_id).
inline bool SameShortWord(const QChar *Units, qsizetype Size, const QChar *Chars, int Length)
{
    return Size == Length &&
           (Length >= 4
                ? Load4(Units) == Load4(Chars) && Load4(Units + Length - 4) == Load4(Chars + Length - 4) &&
                      (Length <= 8 || (Load4(Units + 4) == Load4(Chars + 4) &&
                                       Load4(Units + Length - 8) == Load4(Chars + Length - 8)))
                : Load2(Units) == Load2(Chars) && Load2(Units + Length - 2) == Load2(Chars + Length - 2));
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

// A fresh token text (holding nothing) made a copy of a slot's text from the parts read of it: the callers
// read them before writing to the token, which the compiler cannot tell apart from the slot.
[[gnu::always_inline]] inline void AdoptSlotText(QString &TokenText, QTypedArrayData<char16_t> *Block,
                                                 const QChar *Units, qsizetype Size)
{
    if (Block)
        Block->ref();
    ::new (&TokenText) QString(
        QString::DataPointer(Block, const_cast<char16_t *>(reinterpret_cast<const char16_t *>(Units)), Size));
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

// A word not in its place's first way: the other ways are searched, and a word in none of them takes
// the ways in turn. Out of line, so that the hits on the first way (most words) need no registers saved
// for the search, the string making and the lookup. A word stays in its way: two words of one place met
// in turn (a table and its column) each find theirs with a compare or two, where moving the one met
// last to the front made every other meeting a miss.
void TvqTokenTextCache::SetOtherWayText(TPlace &Place, TvqToken &Token, const QChar *Chars, int Length)
{
    // Most words come from the first way's path, of two to sixteen units: compared without a loop.
    const bool shortWord = static_cast<unsigned>(Length - 2) <= 14u;
    for (int way = 1; way < kWays; ++way) {
        const QString &text = Place.Ways[way].Text;
        if (shortWord ? SameShortWord(UnitsOf(text), text.size(), Chars, Length)
                      : SameText(text, Chars, Length)) {
            SetSlotText(Place.Ways[way], Token, Chars, Length);
            return;
        }
    }
    TSlot &first = Place.Ways[0];
    const int way = first.NextWay;
    first.NextWay = static_cast<uint8_t>((way + 1) % kWays);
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

void TvqTokenTextCache::SetFirstUnitKind(TvqToken &Token, char16_t Unit)
{
    const QChar unit(Unit);
    Token.Kind = FUnitKinds[Unit] = FLookupKind(&unit, 1);
    SetTokenText(Token.Text, FUnitTexts[Unit]);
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
    // A negative position, taken unsigned, lies past any text.
    const auto position = static_cast<uint32_t>(Token.Position);
    const char16_t unit = position < Text.size() ? UnitsOf(Text)[position].unicode() : kUnits;
    if (unit >= kUnits) [[unlikely]] {
        SetOddText(Token, Text, 1);
        return;
    }
    if (Token.Kind == FIdentifier) {
        const int32_t kind = FUnitKinds[unit];
        if (kind < 0) [[unlikely]] {
            SetFirstUnitKind(Token, unit);
            return;
        }
        Token.Kind = kind;
    }
    SetTokenText(Token.Text, FUnitTexts[unit]);
}

void TvqTokenTextCache::SetOddText(TvqToken &Token, const QString &Text, int Length)
{
    const int position = Token.Position;
    if (Length != 1 || position < 0 || position >= Text.size()) {
        SetUncachedText(Token, Text, Length);
        return;
    }
    SetBeyondAsciiText(Token, UnitsOf(Text) + position);
}

void TvqTokenTextCache::SetBeyondAsciiText(TvqToken &Token, const QChar *Chars)
{
    // Hashed as a word is, on its own.
    TPlace &place = FPlaces[PlaceOf(Chars[0].unicode(), 1, kPlaceBits)];
    TSlot &slot = place.Ways[0];
    if (!SameText(slot.Text, Chars, 1))
        SetOtherWayText(place, Token, Chars, 1);
    else
        SetSlotText(slot, Token, Chars, 1);
}

void TvqTokenTextCache::SetMissedWordText(TvqToken &Token, const QChar *Chars, int Length)
{
    TPlace &place = FPlaces[HashWord(Chars, Length, kPlaceBits)];
    TSlot &slot = place.Ways[0];
    if (!SameText(slot.Text, Chars, Length)) {
        SetOtherWayText(place, Token, Chars, Length);
        return;
    }
    SetSlotText(slot, Token, Chars, Length);
}

void TvqTokenTextCache::SetWordText(TvqToken &Token, const QString &Text, int Length)
{
    // A negative position, taken unsigned, lies past any text; one compare bounds the length both ways.
    const auto position = static_cast<uint32_t>(Token.Position);
    if (static_cast<unsigned>(Length - 2) >= static_cast<unsigned>(kMaxLength - 1) ||
        static_cast<qsizetype>(position) + Length > Text.size()) [[unlikely]] {
        SetOddText(Token, Text, Length);
        return;
    }
    // Text holds the word, so it has units.
    const QChar *chars = UnitsOf(Text) + position;
    // A word of more than sixteen units is compared in a loop (hashed there), and a word not in its
    // place's first way is searched for, out of line, so that the hits (most words) keep to the registers
    // a call may use.
    if (Length > 16) {
        SetMissedWordText(Token, chars, Length);
        return;
    }
    TPlace &place = FPlaces[HashWord(chars, Length, kPlaceBits)];
    TSlot *const slot = place.Ways;
    // What the hit needs of the slot, read before anything is written to the token (which the compiler
    // cannot tell apart from the slot).
    const QString::DataPointer &own = slot->Text.data_ptr();
    auto *const block = const_cast<QString::DataPointer &>(own).d_ptr();
    const QChar *const units = reinterpret_cast<const QChar *>(own.data());
    const qsizetype size = own.size;
    if (!SameShortWord(units, size, chars, Length)) [[unlikely]] {
        SetOtherWayText(place, Token, chars, Length);
        return;
    }
    if (Token.Kind == FIdentifier) {
        const int32_t wordKind = slot->WordKind;
        if (wordKind < 0) [[unlikely]] {
            SetFirstKind(*slot, Token, chars, Length);
            return;
        }
        Token.Kind = wordKind;
    }
    if (!HasNoCountedBlock(Token.Text)) [[unlikely]] {
        AssignTokenText(Token.Text, slot->Text);
        return;
    }
    // The slot's text copied into the token's fresh one, from what was read above.
    AdoptSlotText(Token.Text, block, units, size);
}

void TvqTokenTextCache::SetNameWord(TvqToken &Token, const QChar *Chars, int Length)
{
    if (Length > 16) [[unlikely]] {
        SetOtherName(Token, Chars, Length);
        return;
    }
    TPlace &place = FPlaces[HashWord(Chars, Length, kPlaceBits)];
    TSlot *const slot = place.Ways;
    // Read before anything is written to the token, as in SetWordText.
    const QString::DataPointer &own = slot->Text.data_ptr();
    auto *const block = const_cast<QString::DataPointer &>(own).d_ptr();
    const QChar *const units = reinterpret_cast<const QChar *>(own.data());
    const qsizetype size = own.size;
    const int32_t wordKind = slot->WordKind;
    if (!SameShortWord(units, size, Chars, Length)) [[unlikely]] {
        Token.Kind = FIdentifier;
        SetOtherWayText(place, Token, Chars, Length);
        return;
    }
    if (wordKind < 0) [[unlikely]] {
        SetFirstKind(*slot, Token, Chars, Length);
        return;
    }
    Token.Kind = wordKind;
    AdoptSlotText(Token.Text, block, units, size);
}

void TvqTokenTextCache::SetNameUnit(TvqToken &Token, const QChar *Chars)
{
    const char16_t unit = Chars[0].unicode();
    if (unit >= kUnits) [[unlikely]] {
        SetOtherName(Token, Chars, 1);
        return;
    }
    const int32_t kind = FUnitKinds[unit];
    if (kind < 0) [[unlikely]] {
        SetFirstUnitKind(Token, unit);
        return;
    }
    Token.Kind = kind;
    ::new (&Token.Text) QString(FUnitTexts[unit]);
}

void TvqTokenTextCache::SetOtherName(TvqToken &Token, const QChar *Chars, int Length)
{
    Token.Kind = FIdentifier;
    if (Length > kMaxLength) {
        Token.Text = QString(Chars, Length);
        Token.Kind = FLookupKind(Chars, Length);
    } else if (Length == 1) {
        SetBeyondAsciiText(Token, Chars);
    } else {
        SetMissedWordText(Token, Chars, Length);
    }
}
