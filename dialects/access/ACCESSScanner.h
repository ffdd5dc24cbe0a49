// ACCESSScanner: the scanner of the MS Access (Jet) dialect: names plain, in square brackets or back
// quotes; strings in single or double quotes; numbers, hexadecimal numbers, #date# and {GUID} literals;
// parameters after "?", ":" and "@"; the words read together with a "$" (Left$ ...); "--" and "/* */"
// comments. Token kinds are those of ACCESSTokens.h.
#pragma once

#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqTokenTextCache.h"

class ACCESSScanner : public TvqScannerReading<ACCESSScanner>
{
    friend class TvqScannerReading<ACCESSScanner>;

public:
    ACCESSScanner() = default;
    QStringList KeywordTexts() const override;

protected:
    // Ignore set: codes 1 to 32. Every character the start table does not list begins a name.
    void InitStartTable() override;
    // An identifier whose lower-cased text is a keyword takes the keyword's kind.
    void CheckLiteral(TvqToken &Token) override;

private:
    // A plain name comes back as kIdentifier; its keyword kind is set with its text.
    // Inlined into ReadToken, its one caller (defined beside it): a call of its own, with a frame
    // of its own, cost as much again on every token.
    // State is the start state of the current character, no punctuation.
    [[gnu::always_inline]] inline int32_t ScanToken(int16_t State);
    // Tokens keep the exact characters of the query; a word met again shares its text and keyword kind
    // with the last one (through the cache of recent words). An unclosed "/*" comment is an invalid token
    // where it begins.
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
    int32_t ScanName();
    // After a name that began at Start (taken, FTokenEnd): a "$" or "-" right after it may make it a
    // longer word; the name alone otherwise.
    int32_t NameSuffix(int Start);
    int32_t ScanNumber();
    int32_t ScanDelimited(char16_t Close, int32_t Kind);
    // A bracketed or back-quoted name; an empty one ([] or ``) names nothing and is an invalid token.
    int32_t ScanQuotedName(char16_t Close, int32_t Kind);
    int32_t ScanGuid();
    int32_t ScanParameter(int32_t Kind);

    TvqTokenTextCache FTextCache;
};

extern template class TvqScannerReading<ACCESSScanner>;
