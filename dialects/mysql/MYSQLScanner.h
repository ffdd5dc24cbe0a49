// The two MySQL scanners. MYSQLScanner reads a text in double quotes as a string, MYSQLANSIScanner (the
// server's ANSI_QUOTES mode) as a quoted name; everything else they read alike: names in back quotes,
// strings with backslash escapes, numbers, hexadecimal numbers, date-time escapes, parameters and
// variables with a plain or quoted name, the operators of MySQL, and "#", "-- " and nested "/* */"
// comments. Token kinds are those of MYSQLTokens.h.
#pragma once

#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqTokenTextCache.h"

class MYSQLBaseScanner : public TvqScannerReading<MYSQLBaseScanner>
{
    friend class TvqScannerReading<MYSQLBaseScanner>;

public:
    QStringList KeywordTexts() const override;

protected:
    // AnsiQuotes: a double quote delimits a name instead of a string.
    explicit MYSQLBaseScanner(bool AnsiQuotes) : FAnsiQuotes(AnsiQuotes) {}

    // Ignore set: codes 1 to 32. Every character the start table does not list begins a name.
    void InitStartTable() override;
    // Identifiers and ampersand parameters whose lower-cased text is a keyword take the keyword's kind.
    void CheckLiteral(TvqToken &Token) override;

private:
    // Skips the ignored characters and the "--", "#" and "/*" comments before a token (each as its switch
    // says). True when an unclosed "/*" comment was met, Token then being its invalid token.
    bool SkipBlanksAndOwnComments(TvqToken &Token);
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
    // A string body after its opening quote: a backslash takes the next character whatever it is, two
    // quotes in a row stay in the string.
    int32_t ScanString(char16_t Quote);
    // A name between Quote characters, two in a row standing for one; no escapes.
    int32_t ScanQuotedName(char16_t Quote, int32_t Kind);
    int32_t ScanDateTimeEscape();
    // The name after "?", ":", "@" or "&"; nothing when none follows.
    int32_t ScanParameterName(int32_t Kind);
    // "--" opens a comment only when a blank, a control character or the end of the text follows.
    bool AtDashComment() const;
    bool IsBlankOrBreak() const { return FCh == 9 || FCh == 10 || FCh == 13 || FCh == 32; }
    // The builder's placeholder name, outside ANSI-quotes mode, reads as a quoted name.
    void CheckPlaceholder(TvqToken &Token) const;

    bool FAnsiQuotes;
    TvqTokenTextCache FTextCache;
};

extern template class TvqScannerReading<MYSQLBaseScanner>;

class MYSQLScanner : public MYSQLBaseScanner
{
public:
    MYSQLScanner() : MYSQLBaseScanner(false) {}
};

class MYSQLANSIScanner : public MYSQLBaseScanner
{
public:
    MYSQLANSIScanner() : MYSQLBaseScanner(true) {}
};
