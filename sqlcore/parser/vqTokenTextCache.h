// TvqTokenTextCache: the texts of a scanner's recent words. A word met again shares the string made the
// first time (interned where there is room, so that copies cost no reference counting) and keeps the
// kind its keyword lookup gave, so a text is neither copied nor looked up again.
#pragma once

#include "sqlcore/parser/vqToken.h"

#include <QString>
#include <cstdint>

class TvqTokenTextCache
{
public:
    // Sets Token's text to the Length characters of Text at Token.Position; when its kind is Identifier,
    // also its kind, from LookupKind(Chars, Length) the first time the text is met.
    // Inline for the tokens of one ASCII unit (most punctuation), which take the text of their unit
    // without hashing it; the others go to SetWordText.
    void SetText(TvqToken &Token, const QString &Text, int Length, int32_t Identifier,
                 int32_t (*LookupKind)(const QChar *Chars, int Length))
    {
        const int position = Token.Position;
        if (Length == 1 && position >= 0 && position < Text.size()) {
            const char16_t unit = Text.constData()[position].unicode();
            if (unit < kUnits) {
                TSlot &slot = FUnits[unit];
                if (slot.Text.isNull()) [[unlikely]]
                    FillUnitSlot(slot, unit);
                // A copy moved in: the copy is made inline, where the assignment is a call into the
                // string library.
                Token.Text = QString(slot.Text);
                if (Token.Kind == Identifier) {
                    if (slot.WordKind < 0) [[unlikely]]
                        slot.WordKind = LookupKind(Text.constData() + position, 1);
                    Token.Kind = slot.WordKind;
                }
                return;
            }
        }
        SetWordText(Token, Text, Length, Identifier, LookupKind);
    }

private:
    // Room for the words of a few long statements; the hash covers every character, so that similar
    // names (t1, t2, ...) do not push each other out, and each place holds four words, so that a few
    // words of one place met in turn do not either (with two, a statement of a few hundred words had
    // some places of three, whose words pushed each other out at every reading).
    static constexpr int kPlaces = 512;
    static constexpr int kWays = 4;
    static constexpr int kMaxLength = 32; // as kInternedTextMaxLength
    struct TSlot
    {
        QString Text;
        // The kind a word of this text takes; -1 until a word of it was met.
        int32_t WordKind = -1;
    };
    struct TPlace
    {
        TSlot Ways[kWays];
        // The way met last, looked at first.
        uint8_t Recent = 0;
        // The way the last new word took: the next one takes the way after it (not the recent one).
        uint8_t Filled = 0;
    };
    void SetWordText(TvqToken &Token, const QString &Text, int Length, int32_t Identifier,
                     int32_t (*LookupKind)(const QChar *Chars, int Length));
    static void SetSlotText(TSlot &Slot, TvqToken &Token, const QChar *Chars, int Length, int32_t Identifier,
                            int32_t (*LookupKind)(const QChar *Chars, int Length));
    [[gnu::noinline]] static void SetOtherWayText(TPlace &Place, TvqToken &Token, const QChar *Chars,
                                                  int Length, int32_t Identifier,
                                                  int32_t (*LookupKind)(const QChar *Chars, int Length));
    [[gnu::noinline]] static void SetFirstKind(TSlot &Slot, TvqToken &Token, const QChar *Chars, int Length,
                                               int32_t (*LookupKind)(const QChar *Chars, int Length));
    static void FillUnitSlot(TSlot &Slot, char16_t Unit);
    TPlace FPlaces[kPlaces];
    // The texts of one ASCII unit, by unit.
    static constexpr char16_t kUnits = 128;
    TSlot FUnits[kUnits];
};
