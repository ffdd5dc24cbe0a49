// PGSQLScanner: the scanner of the PostgreSQL dialect. Besides names, numbers and strings it reads
// dollar-quoted strings ($$...$$, $tag$...$tag$), escape strings (E'...', with backslash escapes),
// Unicode strings (U&'...'), bit and hexadecimal strings, runs of operator characters as one token,
// "::", "[", "]", and nested block comments. Token kinds are those of PGSQLTokens.h.
//
// Strings follow standard-conforming strings: in '...' a backslash is an ordinary character. Two
// literals separated by blanks holding a line break are one literal, their values joined ('a' and 'b'
// on the next line read as 'ab'). A '$' directly followed by digits is the positional-parameter sign,
// then the number, so $1 reads back as a parameter.
#pragma once

#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqTokenTextCache.h"

class PGSQLScanner : public TvqScannerReading<PGSQLScanner>
{
    friend class TvqScannerReading<PGSQLScanner>;

public:
    PGSQLScanner() = default;

    QStringList KeywordTexts() const override;
    // The 1-based position of the first Sub in S at or after the 1-based Start; 0 when there is none.
    static int PosFrom(const QString &Sub, const QString &S, int Start);

protected:
    void InitStartTable() override;
    void CheckLiteral(TvqToken &Token) override;

private:
    // Strings beginning with a single quote or '$', text included; false (nothing consumed) when a '$'
    // begins no dollar-quoted string.
    bool ReadDollarString(TvqToken &Token);
    void ReadSingleQuoted(TvqToken &Token);
    // The automaton from the current character, whose start state is State (neither punctuation nor a
    // string); returns the kind, the text is [start, FTokenEnd).
    // Inlined into ReadToken, its one caller (defined beside it): a call of its own, with a frame
    // of its own, cost as much again on every token.
    [[gnu::always_inline]] inline int32_t ScanToken(int16_t State);
    // Skips blanks and comments before a token (not after one blank: see ReadStartedTokensBy); true when
    // Token was made an unclosed comment's invalid token.
    [[gnu::always_inline]] inline bool SkipBeforeToken(TvqToken &Token);
    // One token, read into the token made where it starts (never the end of the text), from the cursor
    // held in the loop of ReadTokens (TvqScannerReading), into which it is inlined: names and punctuation
    // there, the others by ReadToken.
    [[gnu::always_inline]] inline void ReadHeldToken(TvqToken &Token, TvqCursor &Cursor);
    // The same from the fields, Unit the current character: out of line, so that the loop keeps its
    // registers for names and punctuation.
    [[gnu::noinline]] void ReadToken(TvqToken &Token, int Unit);
    // After the opening quote of E'...' or U&'...': up to the closing quote, backslash escapes kept.
    int32_t ScanEscapedBody(int32_t Kind);
    // At b, e or u (State) before a quote or "&": the bit, escape or Unicode string it begins, else the
    // name it begins.
    int32_t ScanPrefixed(int16_t State);
    int32_t ScanIdentifierRest();
    // Sets the text of the string token Token: its Length units from its position.
    void SetStringText(TvqToken &Token, int Length);
    // Reads on until the current character's index is Index.
    void AdvanceTo(int Index);

    // Set after a '$' that a digit follows: the parameter's number takes digits only, so "$1.f" reads
    // as parameter 1 and its field f.
    bool FParameterNumberNext = false;
    TvqTokenTextCache FTextCache;
};

extern template class TvqScannerReading<PGSQLScanner>;
