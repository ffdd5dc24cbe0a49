#include "dialects/mssql/MSSQLScanner.h"

#include "dialects/mssql/MSSQLTokens.h"

using namespace mssql;

namespace {

inline bool IsDigit(int C)
{
    return C >= '0' && C <= '9';
}

inline bool IsHexDigit(int C)
{
    return IsDigit(C) || (C >= 'a' && C <= 'f');
}

// NUL, "#", "$", "@", digits, letters, "_" and everything from U+007F on continue a name: the server
// takes any Unicode letter in a name, so no character above ASCII is singled out.
inline bool IsNameChar(int C)
{
    return C >= 127 || C == 0 || C == '#' || C == '$' || C == '@' || C == '_' || IsDigit(C) ||
           (C >= 'a' && C <= 'z');
}

// Its plain ASCII units, for reading names a run at a time.
const TvqAsciiSet kNameCharAscii = TvqAsciiSet::Of(IsNameChar);

enum TStart : int16_t {
    stNone,
    stIdent,
    stBang,
    stDoubleQuote,
    stOneChar,
    stSingleQuote,
    stDot,
    stZero,
    stDigit,
    stColon,
    stLess,
    stGreater,
    stQuestion,
    stAt,
    stBracket,
    stN,
    stBrace,
};

struct TStartEntry
{
    char Char;
    TStart State;
};

const TStartEntry kStarts[] = {
    {'!', stBang},    {'"', stDoubleQuote},  {'$', stNone},     {'\\', stNone},   {']', stNone},
    {'`', stNone},    {'}', stNone},         {'%', stOneChar},  {'&', stOneChar}, {'(', stOneChar},
    {')', stOneChar}, {'*', stOneChar},      {'+', stOneChar},  {',', stOneChar}, {'-', stOneChar},
    {'/', stOneChar}, {';', stOneChar},      {'=', stOneChar},  {'^', stOneChar}, {'~', stOneChar},
    {'|', stOneChar}, {'\'', stSingleQuote}, {'.', stDot},      {'0', stZero},    {':', stColon},
    {'<', stLess},    {'>', stGreater},      {'?', stQuestion}, {'@', stAt},      {'[', stBracket},
    {'n', stN},       {'{', stBrace},
};

const std::array<int16_t, 128> kAsciiStates = AsciiStartStates(kStarts, stNone, stIdent, stDigit, '1');

int32_t OneCharKind(int C)
{
    switch (C) {
    case '%':
        return kPercent;
    case '&':
        return kAmp;
    case '(':
        return kLParen;
    case ')':
        return kRParen;
    case '*':
        return kStar;
    case '+':
        return kPlus;
    case ',':
        return kComma;
    case '-':
        return kMinus;
    case '/':
        return kSlash;
    case ';':
        return kSemicolon;
    case '=':
        return kEq;
    case '^':
        return kCaret;
    case '~':
        return kTilde;
    default:
        return kBar;
    }
}

// The operator whose first unit, of start state State, is at At; no units for any other state, nor for
// ":" before anything but ":" (a parameter, read the long way).
TvqOperatorForm OperatorAt(int16_t State, const QChar *At)
{
    const char16_t next = At[1].unicode();
    switch (State) {
    case stBang:
        if (next == '=')
            return {2, kBangEqual};
        if (next == '>')
            return {2, kNotGreater};
        if (next == '<')
            return {2, kNotLess};
        return {1, kNoSym};
    case stColon:
        if (next == ':')
            return {2, kColonColon};
        return {};
    case stLess:
        if (next == '>')
            return {2, kNotEqual};
        if (next == '=')
            return {2, kLessEqual};
        return {1, kLess};
    case stGreater:
        if (next == '=')
            return {2, kGreaterEqual};
        return {1, kGreater};
    default:
        return {};
    }
}

} // namespace

void MSSQLScanner::InitStartTable()
{
    FillStartTable(StartTable(), IgnoreSet(), kStarts, stNone, stIdent, stDigit, '1');
    FTextCache.SetLookup(kIdentifier, LookupWordKind);
}

bool MSSQLScanner::SkipBeforeToken(TvqToken &Token)
{
    // An unclosed "/*" comment is reported where it begins rather than swallowing the rest silently.
    return SkipCommentsAndBlanks(Token, true, kNoSym);
}

void MSSQLScanner::ReadHeldToken(TvqToken &Token, TvqCursor &Cursor)
{
    const int unit = Cursor.Ch;
    const int16_t state = kAsciiStates[unit];
    if (TakeHeldPunctuationOf(
            Token, Cursor, state == stOneChar, [&] { return OneCharKind(unit); }, state == stDot, kDot,
            FTextCache))
        return;
    // As ScanToken reads "n": a name unless a quote follows the letter.
    if (state == stIdent || (state == stN && Cursor.At[1] != u'\'')) {
        const QChar *const from = Cursor.At;
        const int length = TakeHeldName(Cursor, kNameCharAscii, IsNameChar);
        FTextCache.SetNameText(Token, from, length);
        return;
    }
    if (state == stSingleQuote && TakeHeldString(Token, Cursor, kString, FTextCache))
        return;
    if ((state == stDigit || state == stZero) && TakeHeldNumber(Token, Cursor, kInteger, kReal, FTextCache))
        return;
    if (TakeHeldOperator(Token, Cursor, OperatorAt(state, Cursor.At), FTextCache))
        return;
    PutCursor(Cursor);
    ReadToken(Token, unit);
}

void MSSQLScanner::ReadToken(TvqToken &Token, int Unit)
{
    const int16_t state = Unit < 128 ? kAsciiStates[Unit] : int16_t(stIdent);
    if (state == stOneChar) {
        TakePunctuation(Token, OneCharKind(Unit), FTextCache);
        return;
    }
    Token.Kind = ScanToken(state);
    // Words met before share their text and keyword kind; variables are looked up as they come.
    FTextCache.SetText(Token, FInput.Text(), FTokenEnd - Token.Position);
    if (Token.Kind == kVariable)
        CheckLiteral(Token);
}

void MSSQLScanner::CheckLiteral(TvqToken &Token)
{
    const int32_t kind = LookupKeyword(Token.Text);
    if (kind >= 0)
        Token.Kind = kind;
}

void MSSQLScanner::ScanWord()
{
    TakeWhile(kNameCharAscii, IsNameChar);
}

int32_t MSSQLScanner::ScanToken(int16_t State)
{
    // Names are most tokens: the first character is taken with the run after it. A word beginning with
    // "n" (not, null) is one unless a quote follows the letter (a letter is never a pending line break,
    // so the next unit is the text's).
    if (State == stIdent || (State == stN && FInput.PeekUnit() != '\'')) {
        TakeThenWhile<TvqTaken::EndsToken>(kNameCharAscii, IsNameChar);
        return kIdentifier;
    }
    if (const TvqOperatorForm form = OperatorAt(State, FInput.Data() + FPos); form.Length > 0)
        return TakeOperator(form);
    Take();
    switch (State) {
    case stN:
        if (FCh == '\'') {
            Take();
            return ScanQuoted(u'\'', kNationalString);
        }
        ScanWord();
        return kIdentifier;
    case stDoubleQuote:
        return ScanQuoted(u'"', kQuotedIdentifier);
    case stBracket:
        return ScanQuoted(u']', kBracketedIdentifier);
    case stSingleQuote:
        return ScanQuoted(u'\'', kString);
    case stQuestion:
        return ScanParameterName(kQuestionParameter);
    case stAt:
        return ScanParameterName(kVariable);
    case stColon:
        return ScanParameterName(kColonParameter);
    case stDot:
        if (IsDigit(FCh))
            return ScanDecimalFraction(kReal, kNoSym);
        if (FCh == '*') {
            Take();
            return kDotStar;
        }
        return kDot;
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
    case stBrace:
        return ScanDateTimeEscape();
    default:
        return kNoSym;
    }
}

int32_t MSSQLScanner::ScanQuoted(char16_t Quote, int32_t Kind)
{
    const int start = FTokenEnd - 1;
    if (!ScanQuotedBody(Quote))
        return kNoSym;
    if (Kind == kQuotedIdentifier || Kind == kBracketedIdentifier)
        return QuotedNameKind(FTokenEnd - start, Kind, kNoSym);
    return Kind;
}

int32_t MSSQLScanner::ScanParameterName(int32_t Kind)
{
    if (FCh >= 0 && IsNameChar(FCh)) {
        ScanWord();
        return Kind;
    }
    if (FCh == '[') {
        Take();
        return ScanQuoted(u']', Kind);
    }
    if (FCh == '"') {
        Take();
        return ScanQuoted(u'"', Kind);
    }
    return Kind;
}

int32_t MSSQLScanner::ScanDateTimeEscape()
{
    return ScanDateTimeEscapeBody() ? kDateTimeEscape : kNoSym;
}

QStringList MSSQLScanner::KeywordTexts() const
{
    QStringList words;
    for (int i = 0; i < KeywordCount(); ++i)
        words << QString::fromLatin1(KeywordText(i));
    return words;
}

template class TvqScannerReading<MSSQLScanner>;
