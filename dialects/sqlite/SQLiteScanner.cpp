/*
 * Adapts the table-driven generic scanner to SQLite. One spec object maps start characters to
 * scanner states or one-character tokens, and gives each generic token role this dialect's kind
 * number. The scanner's constructor hands the base class a reference to that spec, which is built
 * on first use and shared by later scanners.
 */
#include "dialects/sqlite/SQLiteScanner.h"

#include "dialects/sqlite/SQLiteTokens.h"

using namespace sqlite;

namespace {

// Names hold "$" and start with it; "~" and everything above ASCII is a name character as well, so a
// lone "~" or "$" is a word the keyword list knows. "#", "\", "]", "^" and "}" begin no token.
struct SQLiteSpec : TvqGenericScannerSpec
{
    SQLiteSpec()
    {
        SetUsualIdentChars();
        SetIdentChar('$');
        // Fills in the common start states first; the entries below then replace single
        // characters, so moving this call after them could undo the SQLite choices.
        SetUsualStartStates();
        // No END-EXEC here: "e" begins an ordinary word.
        AsciiStates[int('e')] = gsIdent;
        AsciiStates[int('[')] = gsBracket;
        AsciiStates[int('`')] = gsBackQuote;
        AsciiStates[int('=')] = gsEq;
        AsciiStates[int('@')] = gsAt;
        const struct
        {
            char Char;
            int32_t Kind;
        } single[] = {{';', kSemicolon}, {',', kComma},   {'(', kLParen},   {')', kRParen},
                      {'*', kStar},      {'&', kAmp},     {'+', kPlus},     {'-', kMinus},
                      {'/', kSlash},     {'%', kPercent}, {'?', kQuestion}, {':', kColon}};
        // Each pair ties a character that is a whole token by itself to its kind.
        for (const auto &e : single)
            SetOneChar(e.Char, e.Kind);
        for (char c : {'#', '\\', ']', '^', '}'})
            AsciiStates[int(c)] = gsInvalid;
        LookupKeyword = sqlite::LookupKeyword;
        KeywordCount = sqlite::KeywordCount;
        KeywordText = sqlite::KeywordText;
        End = kEnd;
        Integer = kInteger;
        Real = kFloat;
        OdbcLiteral = kDateTimeLiteral;
        Identifier = kIdentifier;
        QuotedIdentifier = kQuotedIdentifier;
        BracketedIdentifier = kBracketedIdentifier;
        BackquotedIdentifier = kBackquotedIdentifier;
        HexInteger = kHexNumber;
        String = kString;
        Dot = kDot;
        DotStar = kDotStar;
        EndExec = kNoSym;
        BangEqual = kBangEqual;
        NotGreater = -1;
        NotLess = -1;
        Concat = kConcat;
        NotEqual = kNotEqual;
        LessEqual = kLessEqual;
        Less = kLess;
        GreaterEqual = kGreaterEqual;
        Greater = kGreater;
        NoSym = kNoSym;
        Bang = kBang;
        Bar = kBar;
        ShiftLeft = kShiftLeft;
        ShiftRight = kShiftRight;
        Eq = kEq;
        EqEq = kEqEq;
        AtParameter = kParameter;
    }
};

} // namespace

SQLiteScanner::SQLiteScanner()
    : TvqGenericScanner([]() -> const TvqGenericScannerSpec & {
          // A function-local static is complete before the base constructor receives the
          // reference, and it is not destroyed with the scanner, so the base may go on using it.
          static const SQLiteSpec spec;
          return spec;
      }())
{
}
