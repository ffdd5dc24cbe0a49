// DB2Scanner: the scanner of the DB2 dialect: plain and double-quoted names; under system naming also
// qualifier/name pairs as one token (either part quoted); strings and the prefixed strings x'..',
// ux'..', n'..', g'..' and gx'..'; numbers; ODBC date-time escapes; END-EXEC; "--" and "/* */"
// comments. Token kinds are those of DB2Tokens.h.
#pragma once

#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqTokenTextCache.h"

class DB2Scanner : public TvqScannerReading<DB2Scanner>
{
    friend class TvqScannerReading<DB2Scanner>;

public:
    // SystemNaming: whether a name directly followed by "/" and another name is one qualifier/name
    // token. Without it "a/b" is a division and "a/*c*/" a name and a comment.
    explicit DB2Scanner(bool SystemNaming = false) : FSystemNaming(SystemNaming) {}
    QStringList KeywordTexts() const override;
    bool SystemNaming() const { return FSystemNaming; }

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
    // Tokens keep the exact characters of the query, line breaks included; words come from the cache of
    // recent ones. An unclosed "/*" comment is an invalid token where it begins.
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
    // A body after its opening Quote up to the closing one; with Doubled two quotes in a row stand for
    // one. NoSym when the text ends first.
    int32_t ScanQuoted(char16_t Quote, bool Doubled, int32_t Kind);
    int32_t ScanDateTimeEscape();
    // The rest of a name whose first character is taken, then a system-name part after "/".
    int32_t ScanName();
    // At a string prefix letter: whether the unit after it may make it a prefixed string (a quote or
    // an "x"); otherwise the word is a name.
    bool MayBePrefixedString() const;
    // After a name that began at Start with "e", read up to a "-" directly after it: END-EXEC (or an
    // invalid token of what follows "end-") when the name is "end", else the name as ScanName ends it.
    int32_t ScanEndExec(int Start);
    // After a plain name (Quoted false) or a quoted one: "/" and a second part, under system naming.
    int32_t ScanSystemNamePart(bool QuotedLeft, int32_t Kind);
    // A word whose first letter is a string prefix (x, n, g, u): the prefixed string when its quote
    // follows, else a name.
    int32_t ScanPrefixed(int First);
    bool IsBlankOrBreak() const { return FCh == 9 || FCh == 10 || FCh == 13 || FCh == 32; }

    bool FSystemNaming = false;
    TvqTokenTextCache FTextCache;
};

extern template class TvqScannerReading<DB2Scanner>;
