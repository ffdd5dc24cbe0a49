// The small helpers a generated scanner works with: the text reader, the character set, the start
// table and the growable token-text buffer.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A unit lower-cased as a scanner's current character is, for plain ASCII letters.
inline int LowerAscii(int C)
{
    return (C >= 'A' && C <= 'Z') ? C + 32 : C;
}

// The text being scanned and the read position (0-based index of the next UTF-16 unit).
class TvqBuffer
{
public:
    // Stores the text and puts the read position at its start.
    void SetText(const QString &Text);
    // The unit at the position, then advance; -1 (without advancing) at the end.
    int Read()
    {
        if (FPos >= FLength)
            return -1;
        return FData[FPos++].unicode();
    }
    // The unit at the position without advancing; -1 at the end.
    int Peek() const { return FPos < FLength ? FData[FPos].unicode() : -1; }
    // The same without the check, for a reader that takes only units above 0: 0 at the end (the zero
    // unit after the text, see Data).
    int PeekUnit() const { return FData[FPos].unicode(); }
    int Pos() const { return FPos; }
    // P at or below 0 is the start, at or beyond the length the end; comment probes restore with it.
    void SetPos(int P);
    // P from the current position to the length, for a scanner that read the units between itself.
    void SetPosWithin(int P) { FPos = P; }
    int Length() const { return FLength; }
    // The B - A - 1 units starting at index A.
    QString GetString(int A, int B) const;
    const QString &Text() const { return FText; }
    // The units of the text, followed by a zero unit (also after a text made over raw data, which is
    // copied for it), so that a reader of runs that no zero unit belongs to needs no bound check.
    const QChar *Data() const { return FData; }

private:
    QString FText;
    const QChar *FData = nullptr;
    int FLength = 0;
    int FPos = 0;
};

// The plain ASCII units (14 to 127: no line break) of a class of name characters, for reading runs of
// them with one table look-up a unit. A unit is in the set when the class takes it lower-cased, as the
// scanner's current character is.
struct TvqAsciiSet
{
    template <class TAccept> static TvqAsciiSet Of(TAccept Accept)
    {
        TvqAsciiSet Set;
        for (int c = 14; c < 128; ++c)
            Set.Units[c] = Accept(LowerAscii(c));
        return Set;
    }
    // Unit is below 128.
    bool Contains(unsigned Unit) const { return Units[Unit]; }
    // A byte a unit rather than a bit: a look-up is one load, no shift and mask.
    bool Units[128] = {};
};

// Membership of UTF-16 unit values, all absent at first: the set for the ignored characters. The
// ASCII units (all a scanner usually puts) sit in an inline bitmap; any other unit is kept in a short
// sorted list. A scanner is made for every parse, so the set must be cheap to create.
class TvqCharSet
{
public:
    bool Contains(int Char) const
    {
        const auto c = static_cast<uint16_t>(Char);
        if (c < 128)
            return (FAscii[c >> 6] >> (c & 63)) & 1u;
        return !FOthers.empty() && ContainsOther(c);
    }
    void Put(int Char, bool Flag);

private:
    bool ContainsOther(uint16_t Char) const;
    uint64_t FAscii[2] = {0, 0};
    std::vector<uint16_t> FOthers;
};

// Maps the first character of a token to an automaton state; the few characters that start tokens are
// searched linearly, every other character gets the default state.
class TvqStartTable
{
public:
    int16_t DefaultState() const { return FDefaultState; }
    // The state of every character without a pair, set before or after the pairs.
    void SetDefaultState(int16_t State);

    // Appends a pair and returns its index.
    int Add(char16_t Char, int16_t State);
    // Linear search from the first pair; -1 when absent.
    int IndexOf(char16_t Char) const;
    int16_t GetState(char16_t Char) const
    {
        if (Char < AsciiCount)
            return FAsciiStates[Char];
        const int i = IndexOf(Char);
        return i < 0 ? FDefaultState : FStates[static_cast<std::size_t>(i)];
    }
    // Replaces the state of a listed character, or appends a pair.
    void SetState(char16_t Char, int16_t State);
    int Count() const { return static_cast<int>(FChars.size()); }

private:
    // The scanner asks for every token's first character: an ASCII one finds its state directly, its
    // first pair's or the default (most names start with an unlisted letter), with no test between
    // the two.
    static constexpr char16_t AsciiCount = 128;
    int16_t FDefaultState = 0;
    std::array<int16_t, AsciiCount> FAsciiStates{};
    // The ASCII characters that have a pair, whose state a new default leaves alone.
    uint64_t FAsciiListed[2] = {0, 0};
    bool Listed(char16_t Char) const { return (FAsciiListed[Char >> 6] >> (Char & 63)) & 1u; }
    std::vector<char16_t> FChars;
    std::vector<int16_t> FStates;
};

// The start state of every ASCII unit for a hand-written scanner, built once from its table of special
// first characters (entries with Char and State): units 1 to 32 start nothing, FirstDigit to '9' a
// number, a listed character its own state, any other unit a name.
template <class Entry, std::size_t N>
std::array<int16_t, 128> AsciiStartStates(const Entry (&Starts)[N], int16_t None, int16_t Ident,
                                          int16_t Digit, char FirstDigit)
{
    std::array<int16_t, 128> States;
    States.fill(Ident);
    for (int c = 1; c <= 32; ++c)
        States[c] = None;
    for (int c = FirstDigit; c <= '9'; ++c)
        States[c] = Digit;
    for (const Entry &e : Starts)
        States[static_cast<unsigned char>(e.Char)] = e.State;
    return States;
}

// Fills a hand-written scanner's start table as AsciiStartStates reads it, and puts units 1 to 32 in its
// ignored set.
template <class Entry, std::size_t N>
void FillStartTable(TvqStartTable &Table, TvqCharSet &Ignored, const Entry (&Starts)[N], int16_t None,
                    int16_t Ident, int16_t Digit, char FirstDigit)
{
    for (int c = 1; c <= 32; ++c)
        Ignored.Put(c, true);
    Table.SetDefaultState(Ident);
    for (int c = 1; c <= 32; ++c)
        Table.Add(static_cast<char16_t>(c), None);
    for (char c = FirstDigit; c <= '9'; ++c)
        Table.Add(static_cast<char16_t>(c), Digit);
    for (const Entry &e : Starts)
        Table.Add(static_cast<char16_t>(e.Char), e.State);
}

// The buffer a token's text is collected in: starts at 16 units and doubles when full.
class TvqSimpleCharBuffer
{
public:
    void Clear()
    {
        FStorage.resize(16);
        FCount = 0;
    }
    void Append(char16_t Char)
    {
        if (FCount >= FStorage.size())
            FStorage.resize(FStorage.isEmpty() ? 16 : FStorage.size() * 2);
        FStorage[FCount++] = QChar(Char);
    }
    void AppendString(const QString &Text)
    {
        for (QChar c : Text)
            Append(c.unicode());
    }
    QString GetText() const { return FStorage.left(FCount); }
    qsizetype Count() const { return FCount; }

private:
    QString FStorage;
    qsizetype FCount = 0;
};
