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
        AsciiStates[int('!')] = gsBang;
        AsciiStates[int('|')] = gsBar;
        AsciiStates[int('<')] = gsLess;
        AsciiStates[int('>')] = gsGreater;
        AsciiStates[int('[')] = gsBracket;
        AsciiStates[int('"')] = gsDoubleQuote;
        AsciiStates[int('`')] = gsBackQuote;
        AsciiStates[int('\'')] = gsSingleQuote;
        AsciiStates[int('{')] = gsBrace;
        AsciiStates[int('.')] = gsDot;
        AsciiStates[int('0')] = gsZero;
        for (int c = '1'; c <= '9'; ++c)
            AsciiStates[c] = gsDigit;
        AsciiStates[int('e')] = gsE;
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
        LookupKeyword = universal::LookupKeyword;
        End = kEnd;
        Integer = kInteger;
        Real = kReal;
        OdbcLiteral = kOdbcLiteral;
        Identifier = kIdentifier;
        QuotedIdentifier = kQuotedIdentifier;
        BracketedIdentifier = kBracketedIdentifier;
        BackquotedIdentifier = kBackquotedIdentifier;
        HexInteger = kHexInteger;
        String = kString;
        Dot = kDot;
        DotStar = kDotStar;
        EndExec = kEndExec;
        BangEqual = kBangEqual;
        NotGreater = kNotGreater;
        NotLess = kNotLess;
        Concat = kConcat;
        NotEqual = kNotEqual;
        LessEqual = kLessEqual;
        Less = kLess;
        GreaterEqual = kGreaterEqual;
        Greater = kGreater;
        NoSym = kNoSym;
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
