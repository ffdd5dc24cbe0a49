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
        AsciiStates[int('!')] = gsBang;
        AsciiStates[int('|')] = gsBar;
        AsciiStates[int('<')] = gsLess;
        AsciiStates[int('>')] = gsGreater;
        AsciiStates[int('"')] = gsDoubleQuote;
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
        } single[] = {{'%', kPercent},  {'(', kLParen}, {')', kRParen},    {'*', kStar},
                      {'+', kPlus},     {',', kComma},  {';', kSemicolon}, {'=', kEq},
                      {'?', kQuestion}, {':', kColon},  {'-', kMinus},     {'/', kSlash}};
        for (const auto &e : single)
            SetOneChar(e.Char, e.Kind);
        for (char c : {'#', '&', '@', '[', '\\', ']', '^', '`', '}'})
            AsciiStates[int(c)] = gsInvalid;
        LookupKeyword = sql92::LookupKeyword;
        End = kEnd;
        Integer = kInteger;
        Real = kReal;
        OdbcLiteral = kOdbcLiteral;
        Identifier = kIdentifier;
        QuotedIdentifier = kQuotedIdentifier;
        BracketedIdentifier = kNoSym;
        BackquotedIdentifier = kNoSym;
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

SQL92Scanner::SQL92Scanner()
    : TvqGenericScanner([]() -> const TvqGenericScannerSpec & {
          static const SQL92Spec spec;
          return spec;
      }())
{
}
