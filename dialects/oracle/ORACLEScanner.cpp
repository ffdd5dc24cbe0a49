/*
 * Sets up the shared generic scanner for Oracle text. A table chooses the start state from a
 * token's first character, and a second group of fields gives the token kind to report for each
 * form. The scanner class adds only the choice of this table.
 */
#include "dialects/oracle/ORACLEScanner.h"

#include "dialects/oracle/ORACLETokens.h"

using namespace oracle;

namespace {

// Names hold "#" and "$" but do not start with them (nor with "_"); "~" and everything above ASCII is a
// name character. A lone "!" or "|" begins no token.
struct OracleSpec : TvqGenericScannerSpec
{
    OracleSpec()
    {
        SetUsualIdentChars();
        SetIdentChar('#');
        SetIdentChar('$');
        SetUsualStartStates();
        AsciiStates[int('e')] = gsIdent;
        AsciiStates[int('n')] = gsNationalPrefix;
        // "=" needs a state of its own rather than SetOneChar, because "=>" is a separate token,
        // reported as kArrow.
        AsciiStates[int('=')] = gsEq;
        for (char c : {'?', ':', '&'})
            AsciiStates[int(c)] = gsNamedParameter;
        const struct
        {
            char Char;
            int32_t Kind;
        } single[] = {{';', kSemicolon}, {',', kComma},    {'(', kLParen},  {')', kRParen},
                      {'*', kStar},      {'+', kPlus},     {'-', kMinus},   {'/', kSlash},
                      {'@', kAt},        {'[', kLBracket}, {']', kRBracket}};
        for (const auto &e : single)
            SetOneChar(e.Char, e.Kind);
        // This governs only the first character: "a$1" is one name, while "$1" starts in the
        // invalid state.
        for (char c : {'#', '$', '%', '\\', '^', '_', '`', '}'})
            AsciiStates[int(c)] = gsInvalid;
        LookupKeyword = oracle::LookupKeyword;
        KeywordCount = oracle::KeywordCount;
        KeywordText = oracle::KeywordText;
        End = kEnd;
        Integer = kInteger;
        Real = kReal;
        OdbcLiteral = kOdbcLiteral;
        Identifier = kIdentifier;
        QuotedIdentifier = kQuotedIdentifier;
        // Square brackets are single tokens here, as in the MODEL cell "measure[d1, d2]", so they
        // cannot also quote a name.
        BracketedIdentifier = kNoSym;
        BackquotedIdentifier = kNoSym;
        HexInteger = kHexInteger;
        String = kString;
        Dot = kDot;
        DotStar = kDotStar;
        EndExec = kNoSym;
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
        Eq = kEq;
        EqGreater = kArrow;
        NationalString = kNationalString;
        QuestionParameter = kQuestionParameter;
        ColonParameter = kColonParameter;
        AmpParameter = kAmpParameter;
    }
};

} // namespace

ORACLEScanner::ORACLEScanner()
    : TvqGenericScanner([]() -> const TvqGenericScannerSpec & {
          // The base needs the table before the constructor body runs. The static is built once,
          // on first use, and shared by every Oracle scanner, so it must stay unchanged
          // afterwards.
          static const OracleSpec spec;
          return spec;
      }())
{
}
