// MSSQLScanner: the scanner of the MS SQL Server dialect: names plain, in square brackets or double
// quotes; strings and national strings (N'...') with doubled quotes; numbers, hexadecimal numbers and
// date-time escapes; "?" and ":" parameters and "@" variables with a plain, bracketed or quoted name; the
// Transact-SQL operators; "--" and nested "/* */" comments. Token kinds are those of MSSQLTokens.h.
#pragma once

#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqTokenTextCache.h"

class MSSQLScanner : public TvqScannerReading<MSSQLScanner>
{
    friend class TvqScannerReading<MSSQLScanner>;

public:
    MSSQLScanner() = default;
    QStringList KeywordTexts() const override;

protected:
    // Ignore set: codes 1 to 32. Every character the start table does not list begins a name.
    void InitStartTable() override;
    // Identifiers and variables whose lower-cased text is a keyword take the keyword's kind.
    void CheckLiteral(TvqToken &Token) override;

private:
    // Inlined into ReadToken, its one caller (defined beside it): a call of its own, with a frame
    // of its own, cost as much again on every token.
    // State is the start state of the current character, no punctuation.
    [[gnu::always_inline]] inline int32_t ScanToken(int16_t State);
    // Tokens keep the exact characters of the query (line breaks included), so a literal spanning lines
    // is written back unchanged. An unclosed "/*" comment is an invalid token where it begins.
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
    // A body after its opening Quote up to the closing one, two in a row standing for one.
    int32_t ScanQuoted(char16_t Quote, int32_t Kind);
    int32_t ScanDateTimeEscape();
    // The name after "?", ":" or "@"; nothing when none follows.
    int32_t ScanParameterName(int32_t Kind);
    void ScanWord();

    TvqTokenTextCache FTextCache;
};

extern template class TvqScannerReading<MSSQLScanner>;
