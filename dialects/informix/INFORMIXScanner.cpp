#include "dialects/informix/INFORMIXScanner.h"

#include "dialects/informix/INFORMIXTokens.h"

using namespace informix;

namespace {

inline bool IsDigit(int C)
{
    return C >= '0' && C <= '9';
}

inline bool IsHexDigit(int C)
{
    return IsDigit(C) || (C >= 'a' && C <= 'f');
}

// Letters, digits, "_", "$", NUL and everything from "~" on; "#" and "@" are not part of a name.
inline bool IsNameChar(int C)
{
    return C >= 126 || C == 0 || C == '$' || C == '_' || IsDigit(C) || (C >= 'a' && C <= 'z');
}

// Its plain ASCII units, for reading names a run at a time.
const TvqAsciiSet kNameCharAscii = TvqAsciiSet::Of(IsNameChar);

enum TStart : int16_t {
    stNone,
    stIdent,
    stOneChar,
    stSingleQuote,
    stDoubleQuote,
    stBrace,
    stZero,
    stDigit,
    stDot,
    stColon,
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

const TStartEntry kStarts[] = {
    {'\'', stSingleQuote}, {'"', stDoubleQuote}, {'{', stBrace},   {'0', stZero},    {'.', stDot},
    {':', stColon},        {'<', stLess},        {'>', stGreater}, {'!', stBang},    {'@', stAt},
    {'|', stBar},          {';', stOneChar},     {',', stOneChar}, {'(', stOneChar}, {')', stOneChar},
    {'=', stOneChar},      {'+', stOneChar},     {'-', stOneChar}, {'*', stOneChar}, {'/', stOneChar},
    {'?', stOneChar},      {'[', stOneChar},     {']', stOneChar}, {'#', stOneChar}, {'%', stNone},
    {'&', stNone},         {'\\', stNone},       {'^', stNone},    {'`', stNone},    {'}', stNone},
};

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
    case '?':
        return kQuestion;
    case '[':
        return kLBracket;
    case ']':
        return kRBracket;
    default:
        return kHash;
    }
}

} // namespace

void INFORMIXScanner::InitStartTable()
{
    FillStartTable(StartTable(), IgnoreSet(), kStarts, stNone, stIdent, stDigit, '1');
    FTextCache.SetLookup(kIdentifier,
                         [](const QChar *Text, int Length) { return LookupKeyword(Text, Length); });
}

bool INFORMIXScanner::SkipBeforeToken(TvqToken &Token)
{
    return SkipCommentsAndBlanks(Token, false, kNoSym);
}

void INFORMIXScanner::ReadHeldToken(TvqToken &Token, TvqCursor &Cursor)
{
    const int unit = Cursor.Ch;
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
    PutCursor(Cursor);
    ReadToken(Token, unit);
}

void INFORMIXScanner::ReadToken(TvqToken &Token, int Unit)
{
    const int16_t state = Unit < 128 ? kAsciiStates[Unit] : int16_t(stIdent);
    if (state == stOneChar) {
        TakePunctuation(Token, OneCharKind(Unit), FTextCache);
        return;
    }
    Token.Kind = ScanToken(state);
    // A word met again shares its text and its keyword kind with the last one.
    FTextCache.SetText(Token, FInput.Text(), FTokenEnd - Token.Position);
}

void INFORMIXScanner::CheckLiteral(TvqToken &Token)
{
    Token.Kind = LookupKeyword(Token.Text);
}

int32_t INFORMIXScanner::ScanToken(int16_t State)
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
    case stBrace:
        return ScanDateTimeEscapeBody() ? kDateTimeEscape : kNoSym;
    case stZero:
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
        if (IsDigit(FCh))
            return ScanDecimalFraction(kReal, kNoSym);
        if (FCh == '*') {
            Take();
            return kDotStar;
        }
        return kDot;
    case stColon:
        if (FCh == ':') {
            Take();
            return kCast;
        }
        return kColon;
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
        TakeWhile(kNameCharAscii, IsNameChar);
        return kAtName;
    case stBar:
        if (FCh == '|') {
            Take();
            return kConcat;
        }
        return kNoSym;
    default:
        return kNoSym;
    }
}

int32_t INFORMIXScanner::ScanQuoted(char16_t Quote, int32_t Kind)
{
    const int start = FTokenEnd - 1;
    if (!ScanQuotedBody(Quote))
        return kNoSym;
    if (Kind == kQuotedIdentifier)
        return QuotedNameKind(FTokenEnd - start, Kind, kNoSym);
    return Kind;
}

QStringList INFORMIXScanner::KeywordTexts() const
{
    QStringList words;
    for (int i = 0; i < KeywordCount(); ++i)
        words << QString::fromLatin1(KeywordText(i));
    return words;
}

template class TvqScannerReading<INFORMIXScanner>;
