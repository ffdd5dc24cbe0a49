/*
 * Fills one table of character classes, token kinds and keyword functions and hands it to the
 * generic scanner, which does the scanning; the table is built once and shared by the scanners of
 * this dialect.
 */
#include "dialects/generic/SQL2003Scanner.h"

#include "dialects/generic/SQL2003Tokens.h"

using namespace sql2003;

namespace {

// Names may also hold and start with "$"; "#", "&", "@", brackets, braces and back quotes begin no
// token; a number never reads as hexadecimal and no ODBC escape literal exists.
struct SQL2003Spec : TvqGenericScannerSpec
{
    SQL2003Spec()
    {
        SetUsualIdentChars();
        SetIdentChar('$');
        // The usual start states come first, so that the assignments below have the last word on
        // their characters.
        SetUsualStartStates();
        AsciiStates[int('0')] = gsDigit;
        AsciiStates[int('n')] = gsNationalPrefix;
        AsciiStates[int('u')] = gsUnicodePrefix;
        AsciiStates[int('x')] = gsHexPrefix;
        const struct
        {
            char Char;
            int32_t Kind;
        } single[] = {{'%', kPercent},  {'(', kLParen}, {')', kRParen},    {'*', kStar},
                      {'+', kPlus},     {',', kComma},  {';', kSemicolon}, {'=', kEq},
                      {'?', kQuestion}, {':', kColon},  {'-', kMinus},     {'/', kSlash}};
        for (const auto &e : single)
            SetOneChar(e.Char, e.Kind);
        for (char c : {'#', '&', '@', '[', '\\', ']', '^', '`', '{', '}'})
            AsciiStates[int(c)] = gsInvalid;
        LookupKeyword = sql2003::LookupKeyword;
        KeywordCount = sql2003::KeywordCount;
        KeywordText = sql2003::KeywordText;
        GENERIC_SCANNER_KINDS_FROM_SCOPE(*this);
        NationalString = kNationalString;
        UnicodeString = kUnicodeString;
        HexString = kHexString;
    }
};

} // namespace

SQL2003Scanner::SQL2003Scanner()
    : TvqGenericScanner([]() -> const TvqGenericScannerSpec & {
          // A function-local static is initialised once, even when several threads create their
          // first scanner together, and the reference returned stays valid after this constructor
          // has ended.
          static const SQL2003Spec spec;
          return spec;
      }())
{
}
