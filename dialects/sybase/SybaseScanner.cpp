/*
 * Splits Sybase SQL text into tokens, choosing the way to read each one by its first character. A
 * table maps that character to a start state; ReadToken takes punctuation at once and leaves the
 * rest to ScanToken, after which FTextCache sets the text and turns names into keywords.
 * ReadHeldToken is a shorter path for punctuation, dots and names at a cursor, and falls back on
 * ReadToken. Characters that form no token give kNoSym.
 */
#include "dialects/sybase/SybaseScanner.h"

#include "dialects/sybase/SybaseTokens.h"

using namespace sybase;

namespace {

inline bool IsDigit(int C)
{
    return C >= '0' && C <= '9';
}

// Knows lower-case letters only: 'A' passes once it is folded to 'a'.
inline bool IsHexDigit(int C)
{
    return IsDigit(C) || (C >= 'a' && C <= 'f');
}

// Letters, "_", "#", "~", NUL and everything from U+007F on start a name; digits, "$" and "@" continue one.
inline bool IsNameChar(int C)
{
    // '~' is 126, so the first test takes it with everything above, while '{', '|' and '}' (123 to
    // 125) stay out.
    return C >= 126 || C == 0 || C == '#' || C == '$' || C == '@' || C == '_' || IsDigit(C) ||
           (C >= 'a' && C <= 'z');
}

// Its plain ASCII units, for reading names a run at a time.
const TvqAsciiSet kNameCharAscii = TvqAsciiSet::Of(IsNameChar);

enum TStart : int16_t {
    stNone,
    stIdent,
    stOneChar,
    stSingleQuote,
    stDoubleQuote,
    stBracket,
    stBrace,
    stZero,
    stDigit,
    stDot,
    stLess,
    stGreater,
    stBang,
    stAt,
    stBar,
};

struct TStartEntry
{
    char Char;
    TStart State;
};

// Characters with a start of their own; plain letters and the digits from '1' are left to the
// defaults passed with this table. '0' is listed because it may open a hexadecimal number. '$' has
// stNone although IsNameChar accepts it: it can continue a name but not start one.
const TStartEntry kStarts[] = {
    {'\'', stSingleQuote}, {'"', stDoubleQuote}, {'[', stBracket}, {'{', stBrace},   {'0', stZero},
    {'.', stDot},          {'<', stLess},        {'>', stGreater}, {'!', stBang},    {'@', stAt},
    {'|', stBar},          {';', stOneChar},     {',', stOneChar}, {'(', stOneChar}, {')', stOneChar},
    {'=', stOneChar},      {'+', stOneChar},     {'-', stOneChar}, {'*', stOneChar}, {'/', stOneChar},
    {'%', stOneChar},      {'&', stOneChar},     {'^', stOneChar}, {'?', stOneChar}, {':', stOneChar},
    {'$', stNone},         {'\\', stNone},       {']', stNone},    {'}', stNone},    {'`', stNone},
};

// Built from the same arguments as the start table in InitStartTable; change both together, or the
// two reading paths will classify characters differently.
const std::array<int16_t, 128> kAsciiStates = AsciiStartStates(kStarts, stNone, stIdent, stDigit, '1');

int32_t OneCharKind(int C)
{
    switch (C) {
    case ';':
        return kSemicolon;
    case ',':
        return kComma;
    case '(':
        return kLParen;
    case ')':
        return kRParen;
    case '=':
        return kEq;
    case '+':
        return kPlus;
    case '-':
        return kMinus;
    case '*':
        return kStar;
    case '/':
        return kSlash;
    case '%':
        return kPercent;
    case '&':
        return kAmp;
    case '^':
        return kCaret;
    case '?':
        return kQuestion;
    // This is ':', the one stOneChar character of kStarts without a case. A character added there
    // needs a case here too, or it is read as a colon.
    default:
        return kColon;
    }
}

} // namespace

void SybaseScanner::InitStartTable()
{
    FillStartTable(StartTable(), IgnoreSet(), kStarts, stNone, stIdent, stDigit, '1');
    FTextCache.SetLookup(kIdentifier, LookupKeyword);
}

bool SybaseScanner::SkipBeforeToken(TvqToken &Token)
{
    return SkipCommentsAndBlanks(Token, true, kNoSym);
}

void SybaseScanner::ReadHeldToken(TvqToken &Token, TvqCursor &Cursor)
{
    const int unit = Cursor.Ch;
    // There is no range check, so Cursor.Ch must be from 0 to 127 here; ReadToken accepts larger
    // units.
    const int16_t state = kAsciiStates[unit];
    if (TakeHeldPunctuationOf(
            Token, Cursor, state == stOneChar, [&] { return OneCharKind(unit); }, state == stDot, kDot,
            FTextCache))
        return;
    if (state == stIdent) {
        const int length = TakeHeldName(Cursor, kNameCharAscii, IsNameChar);
        Token.Kind = kIdentifier;
        FTextCache.SetText(Token, FInput.Text(), length);
        return;
    }
    // The scanner takes over from the cursor's position, so that must be handed back before
    // ReadToken runs.
    PutCursor(Cursor);
    ReadToken(Token, unit);
}

void SybaseScanner::ReadToken(TvqToken &Token, int Unit)
{
    // Every unit from 128 on starts a name.
    const int16_t state = Unit < 128 ? kAsciiStates[Unit] : int16_t(stIdent);
    if (state == stOneChar) {
        TakePunctuation(Token, OneCharKind(Unit), FTextCache);
        return;
    }
    Token.Kind = ScanToken(state);
    // Words met before share their text and keyword kind (the kind CheckLiteral gives).
    FTextCache.SetText(Token, FInput.Text(), FTokenEnd - Token.Position);
}

void SybaseScanner::CheckLiteral(TvqToken &Token)
{
    Token.Kind = LookupKeyword(Token.Text);
}

int32_t SybaseScanner::ScanToken(int16_t State)
{
    // Names are most tokens: the first character is taken with the run after it.
    if (State == stIdent) {
        TakeThenWhile<TvqTaken::EndsToken>(kNameCharAscii, IsNameChar);
        return kIdentifier;
    }
    Take();
    switch (State) {
    case stSingleQuote:
        return ScanQuoted(u'\'', kString);
    case stDoubleQuote:
        return ScanQuoted(u'"', kQuotedIdentifier);
    case stBracket:
        return ScanQuoted(u']', kBracketIdentifier);
    case stBrace:
        return ScanDateTimeEscape();
    case stZero:
        // "0x1f" is one hexadecimal number and "0x" without a digit is no token, while "0" and
        // "0.5" go on as decimal numbers.
        if (FCh == 'x') {
            Take();
            if (!IsHexDigit(FCh))
                return kNoSym;
            TakeWhile(IsHexDigit);
            return kHexNumber;
        }
        return ScanDecimalNumber(kInteger, kReal, kNoSym);
    case stDigit:
        return ScanDecimalNumber(kInteger, kReal, kNoSym);
    case stDot:
        // A digit after the dot makes a number, as in ".5". In "t.*" the dot and star become one
        // token, kDotStar.
        if (IsDigit(FCh))
            return ScanDecimalFraction(kReal, kNoSym);
        if (FCh == '*') {
            Take();
            return kDotStar;
        }
        return kDot;
    case stLess:
        if (FCh == '>') {
            Take();
            return kNotEqual;
        }
        if (FCh == '=') {
            Take();
            return kLessEqual;
        }
        return kLess;
    case stGreater:
        if (FCh == '=') {
            Take();
            return kGreaterEqual;
        }
        return kGreater;
    // "!" is no token alone; it needs "=", ">" or "<" after it.
    case stBang:
        switch (FCh) {
        case '=':
            Take();
            return kBangEqual;
        case '>':
            Take();
            return kNotGreater;
        case '<':
            Take();
            return kNotLess;
        default:
            return kNoSym;
        }
    case stAt:
        // Only the signs are taken: "@@rowcount" gives kAtAt, and the name follows as a token of
        // its own.
        if (FCh == '@') {
            Take();
            return kAtAt;
        }
        return kAt;
    case stBar:
        if (FCh == '|') {
            Take();
            return kConcat;
        }
        return kBar;
    default:
        return kNoSym;
    }
}

int32_t SybaseScanner::ScanQuoted(char16_t Quote, int32_t Kind)
{
    // The opening quote is already taken, so the start lies one back and the length counts both
    // quotes: "[ab]" gives 4. Names have their kind decided by that length; strings keep kString
    // at any length.
    const int start = FTokenEnd - 1;
    if (!ScanQuotedBody(Quote))
        return kNoSym;
    if (Kind == kQuotedIdentifier || Kind == kBracketIdentifier)
        return QuotedNameKind(FTokenEnd - start, Kind, kNoSym);
    return Kind;
}

int32_t SybaseScanner::ScanDateTimeEscape()
{
    return ScanDateTimeEscapeBody() ? kDateTimeEscape : kNoSym;
}

QStringList SybaseScanner::KeywordTexts() const
{
    QStringList words;
    for (int i = 0; i < KeywordCount(); ++i)
        words << QString::fromLatin1(KeywordText(i));
    return words;
}

template class TvqScannerReading<SybaseScanner>;
