// UNIVERSALScanner: the scanner of the universal dialect. It reads the lexical forms of many servers at
// once: names in brackets, double quotes and back quotes, ODBC escape literals, hexadecimal numbers,
// parameters written with "?", ":" or "@", and the operators "!=", "!<", "!>", "%", "~" and "||".
// Token kinds are those of UNIVERSALTokens.h.
#pragma once

#include "sqlcore/parser/vqBaseScanner.h"

class UNIVERSALScanner : public TvqBaseScanner
{
public:
    UNIVERSALScanner() = default;

protected:
    // Ignore set: codes 1 to 32. Start table as the token classes need it; every character the table
    // does not list starts an identifier.
    void InitStartTable() override;
    // Strings, quoted names and ODBC literals keep the exact characters of the query (line breaks
    // included), so a literal that spans lines is written back unchanged.
    std::unique_ptr<TvqToken> NextToken() override;
    // An identifier whose text is a keyword (any case) takes the keyword's kind; "~" alone is 412.
    void CheckLiteral(TvqToken &Token) override;

private:
    // Reads the token at the current character; the caller has skipped blanks and comments.
    int32_t ScanToken();
    int32_t ScanQuoted(char16_t Close, int32_t Kind);
    int32_t ScanNumber(bool StartsWithZero);
    int32_t ScanFraction();
    int32_t ScanExponent();
    int32_t ScanOdbcLiteral();
    int32_t ScanWord(bool StartsWithE);
    // Takes the current character into the token and reads the next one.
    void Take()
    {
        FTokenEnd = FPos + 1;
        NextCh();
    }
    // Sets the token's text to the characters [Position, FTokenEnd) of the input, and the kind of a
    // word: a keyword's or kIdentifier. Short texts come from a small table of recent ones, so that a
    // word met again shares its string instead of a new one, and its kind is not looked up again.
    void SetTokenText(TvqToken &Token);
    bool IsBlank() const { return FCh == 9 || FCh == 10 || FCh == 13 || FCh == 32; }

    // The start state of the current character: ASCII from a direct table copied from the start table
    // once, everything above ASCII is the start table's default.
    int16_t StartState() const { return FCh < 128 ? FAsciiStates[FCh] : FStartTable->DefaultState; }

    // One past the last character of the token being read.
    int FTokenEnd = 0;
    int16_t FAsciiStates[128] = {};
    // Room for the words of a few long statements; the hash covers every character, so that similar
    // names (t1, t2, ...) do not push each other out.
    static constexpr int kTextCacheSize = 1024;
    static constexpr int kTextCacheMaxLength = 32; // as kInternedTextMaxLength
    struct TTextSlot
    {
        QString Text;
        // The kind a word of this text takes; -1 until a word of it was met.
        int32_t WordKind = -1;
    };
    TTextSlot FTextCache[kTextCacheSize];
};
