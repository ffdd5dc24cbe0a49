// INFORMIXScanner: the scanner of the Informix dialect: plain and double-quoted names, strings with doubled
// quotes, numbers, hexadecimal numbers, date-time escapes in braces, "@" names, "::" casts, "[" "]" for
// substrings, "--" and "/* */" comments (not nested). Token kinds are those of INFORMIXTokens.h.
#pragma once

#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqTokenTextCache.h"

class INFORMIXScanner : public TvqScannerReading<INFORMIXScanner>
{
    friend class TvqScannerReading<INFORMIXScanner>;

public:
    INFORMIXScanner() = default;
    QStringList KeywordTexts() const override;

protected:
    // Ignore set: codes 1 to 32. Every character the start table does not list begins a name.
    void InitStartTable() override;
    // An identifier whose lower-cased text is a keyword takes the keyword's kind.
    void CheckLiteral(TvqToken &Token) override;

private:
    // Inlined into ReadToken, its one caller (defined beside it): a call of its own, with a frame
    // of its own, cost as much again on every token.
    // State is the start state of the current character, no punctuation.
    [[gnu::always_inline]] inline int32_t ScanToken(int16_t State);
    // Tokens keep the exact characters of the query. An unclosed "/*" comment is an invalid token where it
    // begins, so the text after it is not silently dropped.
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
    int32_t ScanQuoted(char16_t Quote, int32_t Kind);

    TvqTokenTextCache FTextCache;
};

extern template class TvqScannerReading<INFORMIXScanner>;
