// SybaseScanner: the scanner of the Sybase dialect: names plain, in square brackets or double quotes;
// strings with doubled quotes; numbers, hexadecimal numbers and date-time escapes; "@" and "@@" as
// symbols before a variable's name; the Transact-SQL operators; "--" and nested "/* */" comments. Token
// kinds are those of SybaseTokens.h.
#pragma once

#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqTokenTextCache.h"

class SybaseScanner : public TvqBaseScanner
{
public:
    SybaseScanner() = default;
    QStringList KeywordTexts() const override;

protected:
    // Ignore set: codes 1 to 32. Every character the start table does not list begins a name.
    void InitStartTable() override;
    // Tokens keep the exact characters of the query. An unclosed "/*" comment is an invalid token where
    // it begins.
    // Every token read by ReadToken, inlined into the loop without a call each.
    void ReadTokens() final;
    // An identifier whose lower-cased text is a keyword (or "~") takes the keyword's kind.
    void CheckLiteral(TvqToken &Token) override;

private:
    // Inlined into ReadToken, its one caller (defined beside it): a call of its own, with a frame
    // of its own, cost as much again on every token.
    [[gnu::always_inline]] inline int32_t ScanToken();
    // One token, read into the fresh Token: inlined into ReadTokens' loop.
    [[gnu::always_inline]] inline void ReadToken(TvqToken &Token);
    int32_t ScanQuoted(char16_t Quote, int32_t Kind);
    int32_t ScanDateTimeEscape();

    TvqTokenTextCache FTextCache;
};
