// TvqTokenTextCache: the texts of a scanner's recent words. A word met again shares the string made the
// first time (interned where there is room, so that copies cost no reference counting) and keeps the
// kind its keyword lookup gave, so a text is neither copied nor looked up again.
#pragma once

#include "sqlcore/parser/vqToken.h"

#include <QString>
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <new>

class TvqTokenTextCache
{
public:
    TvqTokenTextCache() { std::fill(std::begin(FUnitKinds), std::end(FUnitKinds), -1); }

    using TLookupKind = int32_t (*)(const QChar *Chars, int Length);

    // The kind of the tokens whose text decides their kind (Identifier), and the lookup that gives a
    // text's kind. Set once, before the first text: every word of a scanner is looked up alike, and
    // the hits of the word path need not carry them.
    void SetLookup(int32_t Identifier, TLookupKind LookupKind)
    {
        FIdentifier = Identifier;
        FLookupKind = LookupKind;
    }

    // Sets Token's text to the Length characters of Text at Token.Position; when its kind is the
    // identifier kind, also its kind, from the lookup the first time the text is met.
    // The tokens of one unit that come here (names and numbers of one character; punctuation takes
    // SetPunctuationText) take the text of their unit without hashing it. Both paths are jumps out of
    // line, so that the scanner calling this saves no registers for them.
    void SetText(TvqToken &Token, const QString &Text, int Length)
    {
        if (Length == 1)
            SetUnitText(Token, Text);
        else
            SetWordText(Token, Text, Length);
    }

    // The text and kind of a name of Length units at Chars, within the scanned text, on a fresh token
    // (its text null): what SetText gives a token of the identifier kind there, without the position
    // looked up and checked, the kind compared, or the token's old text looked at.
    void SetNameText(TvqToken &Token, const QChar *Chars, int Length)
    {
        if (Length == 1)
            SetNameUnit(Token, Chars);
        else
            SetNameWord(Token, Chars, Length);
    }

    // The text of a token of one plain ASCII unit (Unit, as written) whose reading gave its kind, never
    // the identifier kind (punctuation), on a token whose text is still null: the text SetText would
    // give it, straight from the table of the units' texts, without its position checked, a slot
    // looked at, or its kind compared.
    void SetPunctuationText(TvqToken &Token, char16_t Unit) const
    {
        assert(Unit < kUnits); // punctuation is ASCII in every dialect's start states
        ::new (&Token.Text) QString(FUnitTexts[Unit]);
    }

private:
    // Room for the words of a few long statements; the hash covers every character, so that similar
    // names (t1, t2, ...) do not push each other out, and each place holds four words, so that a few
    // words of one place met in turn do not either (with two, a statement of a few hundred words had
    // some places of three, whose words pushed each other out at every reading). With 512 places, one
    // word in eight still met another of its place in between and went the slower way.
    static constexpr int kPlaceBits = 10;
    static constexpr int kPlaces = 1 << kPlaceBits;
    static constexpr int kWays = 4;
    static constexpr int kMaxLength = 32; // as kInternedTextMaxLength
    struct TSlot
    {
        QString Text;
        // The kind a word of this text takes; -1 until a word of it was met.
        int32_t WordKind = -1;
        // Of a place's first slot only, in room the slot has anyway, so that a place is four slots and
        // no more: the way the next new word of the place takes (in turn, the first one first).
        uint8_t NextWay = 0;
    };
    struct TPlace
    {
        TSlot Ways[kWays];
    };
    // Out of line, with no more than the token, the text and the length to carry: the hits on a place's
    // first way (most words) then need no registers saved.
    void SetWordText(TvqToken &Token, const QString &Text, int Length);
    // A word of more than sixteen units: the word path from the hash on, with the compare in a loop and
    // the search of the other ways.
    [[gnu::noinline]] void SetMissedWordText(TvqToken &Token, const QChar *Chars, int Length);
    // What the word path does not take: a unit beyond ASCII (hashed on its own), a text outside Text, of
    // no units or too long to keep.
    [[gnu::noinline]] void SetOddText(TvqToken &Token, const QString &Text, int Length);
    // A token of one unit beyond ASCII, at Chars.
    void SetBeyondAsciiText(TvqToken &Token, const QChar *Chars);
    // A token of one unit: the unit's text and kind by unit, no hash.
    [[gnu::noinline]] void SetUnitText(TvqToken &Token, const QString &Text);
    // SetNameText's two ways, out of line as SetWordText and SetUnitText are; a name of more than sixteen
    // units, or of one beyond ASCII, goes on as SetText's names do.
    void SetNameWord(TvqToken &Token, const QChar *Chars, int Length);
    [[gnu::noinline]] void SetNameUnit(TvqToken &Token, const QChar *Chars);
    [[gnu::noinline]] void SetOtherName(TvqToken &Token, const QChar *Chars, int Length);
    void SetSlotText(TSlot &Slot, TvqToken &Token, const QChar *Chars, int Length);
    [[gnu::noinline]] void SetOtherWayText(TPlace &Place, TvqToken &Token, const QChar *Chars, int Length);
    [[gnu::noinline]] void SetFirstKind(TSlot &Slot, TvqToken &Token, const QChar *Chars, int Length);
    [[gnu::noinline]] void SetUncachedText(TvqToken &Token, const QString &Text, int Length);
    // A name of one unit met first: the unit's kind is looked up (a jump, where a call would need
    // SetUnitText to save registers on every unit).
    [[gnu::noinline]] void SetFirstUnitKind(TvqToken &Token, char16_t Unit);
    int32_t FIdentifier = -1;
    TLookupKind FLookupKind = nullptr;
    TPlace FPlaces[kPlaces];
    // The kind a name of one ASCII unit takes, by unit; -1 until one was met. Its text is the unit's
    // (UnitTexts).
    static constexpr char16_t kUnits = 128;
    int32_t FUnitKinds[kUnits];
    // The interned text of every ASCII unit, made once for the process (kUnits texts).
    static const QString *UnitTexts();
    const QString *FUnitTexts = UnitTexts();
};
