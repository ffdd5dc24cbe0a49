/*
 * Fills one table of character states, token kinds and keyword functions for the universal dialect
 * and hands it to the generic scanner. The table is built once, when the first scanner is made,
 * and shared by the later ones.
 */
#include "dialects/generic/UNIVERSALScanner.h"

#include "dialects/generic/UNIVERSALTokens.h"

using namespace universal;

namespace {

// Names may also hold "#", "$" and "@"; "$" does not start one.
struct UniversalSpec : TvqGenericScannerSpec
{
    UniversalSpec()
    {
        SetUsualIdentChars();
        for (char c : {'#', '$', '@'})
            SetIdentChar(c);
        SetUsualStartStates();
        // Set after the usual start states, so that these entries win where both give a character
        // a state.
        AsciiStates[int('[')] = gsBracket;
        AsciiStates[int('`')] = gsBackQuote;
        const struct
        {
            char Char;
            int32_t Kind;
        } single[] = {{'%', kPercent}, {'(', kLParen},    {')', kRParen}, {'*', kStar},     {'+', kPlus},
                      {',', kComma},   {';', kSemicolon}, {'=', kEq},     {'?', kQuestion}, {':', kColon},
                      {'@', kAt},      {'-', kMinus},     {'/', kSlash}};
        for (const auto &e : single)
            SetOneChar(e.Char, e.Kind);
        for (char c : {'$', '&', '\\', ']', '^', '}'})
            AsciiStates[int(c)] = gsInvalid;
        // Qualified because the members of the same name hide the namespace's functions here.
        LookupKeyword = universal::LookupKeyword;
        KeywordCount = universal::KeywordCount;
        KeywordText = universal::KeywordText;
        GENERIC_SCANNER_KINDS_FROM_SCOPE(*this);
        BracketedIdentifier = kBracketedIdentifier;
        BackquotedIdentifier = kBackquotedIdentifier;
    }
};

} // namespace

UNIVERSALScanner::UNIVERSALScanner()
    : TvqGenericScanner([]() -> const TvqGenericScannerSpec & {
          static const UniversalSpec spec;
          return spec;
      }())
{
}
