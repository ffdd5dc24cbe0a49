/*
 * Fills one table of character classes, start states and keyword functions for SQL-92 and hands it
 * to the generic scanner, which does the scanning.
 */
#include "dialects/generic/SQL92Scanner.h"

#include "dialects/generic/SQL92Tokens.h"

using namespace sql92;

namespace {

// Names may also hold and start with "$"; "#", "@", brackets and back quotes begin no token.
struct SQL92Spec : TvqGenericScannerSpec
{
    SQL92Spec()
    {
        SetUsualIdentChars();
        SetIdentChar('$');
        SetUsualStartStates();
        const struct
        {
            char Char;
            int32_t Kind;
        } single[] = {{'%', kPercent},  {'(', kLParen}, {')', kRParen},    {'*', kStar},
                      {'+', kPlus},     {',', kComma},  {';', kSemicolon}, {'=', kEq},
                      {'?', kQuestion}, {':', kColon},  {'-', kMinus},     {'/', kSlash}};
        for (const auto &e : single)
            SetOneChar(e.Char, e.Kind);
        // Written after the usual start states, so that these entries are the ones that stand.
        for (char c : {'#', '&', '@', '[', '\\', ']', '^', '`', '}'})
            AsciiStates[int(c)] = gsInvalid;
        LookupKeyword = sql92::LookupKeyword;
        KeywordCount = sql92::KeywordCount;
        KeywordText = sql92::KeywordText;
        GENERIC_SCANNER_KINDS_FROM_SCOPE(*this);
    }
};

} // namespace

// The static inside the lambda is built once, on first use, and lives until the program ends, so
// scanners on different threads can share it.
SQL92Scanner::SQL92Scanner()
    : TvqGenericScanner([]() -> const TvqGenericScannerSpec & {
          static const SQL92Spec spec;
          return spec;
      }())
{
}
