#include "dialects/db2/DB2Scanner.h"

#include "dialects/db2/DB2Tokens.h"

using namespace db2;

namespace {

inline bool IsDigit(int C)
{
    return C >= '0' && C <= '9';
}

// Letters, digits, "_", "#", "$", "@", NUL and everything from "~" on continue a name.
inline bool IsNameChar(int C)
{
    return C >= '~' || C == 0 || C == '#' || C == '$' || C == '@' || C == '_' || IsDigit(C) ||
           (C >= 'a' && C <= 'z');
}

// Its plain ASCII units, for reading names a run at a time.
const TvqAsciiSet kNameCharAscii = TvqAsciiSet::Of(IsNameChar);

enum TStart : int16_t {
    stNone,
    stIdent,
    stE,
    stPrefix,
    stBang,
    stDoubleQuote,
    stOneChar,
    stSingleQuote,
    stDot,
    stDigit,
    stLess,
    stGreater,
    stBar,
    stBrace,
};

struct TStartEntry
{
    char Char;
    TStart State;
};

const TStartEntry kStarts[] = {
    {'&', stNone},    {'[', stNone},         {'\\', stNone},   {']', stNone},        {'^', stNone},
    {'`', stNone},    {'}', stNone},         {'!', stBang},    {'"', stDoubleQuote}, {'%', stOneChar},
    {'(', stOneChar}, {')', stOneChar},      {'*', stOneChar}, {'+', stOneChar},     {',', stOneChar},
    {'-', stOneChar}, {'/', stOneChar},      {':', stOneChar}, {';', stOneChar},     {'=', stOneChar},
    {'?', stOneChar}, {'\'', stSingleQuote}, {'.', stDot},     {'<', stLess},        {'>', stGreater},
    {'|', stBar},     {'{', stBrace},        {'e', stE},       {'g', stPrefix},      {'n', stPrefix},
    {'u', stPrefix},  {'x', stPrefix},
};

const std::array<int16_t, 128> kAsciiStates = AsciiStartStates(kStarts, stNone, stIdent, stDigit, '0');

int32_t OneCharKind(int C)
{
    switch (C) {
    case '%':
        return kPercent;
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
    case ':':
        return kColon;
    case ';':
        return kSemicolon;
    case '=':
        return kEq;
    default:
        return kQuestion;
    }
}

// The operator whose first unit, of start state State, is at At; no units for any other state.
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
    case stBar:
        if (next == '|')
            return {2, kConcat};
        return {1, kNoSym};
    default:
        return {};
    }
}

} // namespace

void DB2Scanner::InitStartTable()
{
    FillStartTable(StartTable(), IgnoreSet(), kStarts, stNone, stIdent, stDigit, '0');
    FTextCache.SetLookup(kIdentifier, LookupKeywordChars);
}

bool DB2Scanner::SkipBeforeToken(TvqToken &Token)
{
    // An unclosed "/*" comment is reported where it begins rather than swallowing the rest silently.
    return SkipCommentsAndBlanks(Token, false, kNoSym);
}

void DB2Scanner::ReadHeldToken(TvqToken &Token, TvqCursor &Cursor)
{
    const int unit = Cursor.Ch;
    const int16_t state = kAsciiStates[unit];
    if (TakeHeldPunctuationOf(
            Token, Cursor, state == stOneChar, [&] { return OneCharKind(unit); }, state == stDot, kDot,
            FTextCache))
        return;
    // As ScanToken reads names, but for the system-name part after them.
    if (!FSystemNaming &&
        (state == stIdent || state == stE ||
         (state == stPrefix && Cursor.At[1] != u'\'' && Cursor.At[1] != u'x' && Cursor.At[1] != u'X'))) {
        const QChar *const from = Cursor.At;
        const int length = TakeHeldName(Cursor, kNameCharAscii, IsNameChar);
        if (state == stE && NameEndsInFields(Cursor, from + length, '-')) [[unlikely]] {
            Token.Kind = FCh == '-' && FPos == FTokenEnd ? ScanEndExec(Token.Position) : kIdentifier;
            FTextCache.SetText(Token, FInput.Text(), FTokenEnd - Token.Position);
            return;
        }
        FTextCache.SetNameText(Token, from, length);
        return;
    }
    if (state == stSingleQuote && TakeHeldString(Token, Cursor, kString, FTextCache))
        return;
    if ((state == stDigit) && TakeHeldNumber(Token, Cursor, kInteger, kReal, FTextCache))
        return;
    if (TakeHeldOperator(Token, Cursor, OperatorAt(state, Cursor.At), FTextCache))
        return;
    PutCursor(Cursor);
    ReadToken(Token, unit);
}

void DB2Scanner::ReadToken(TvqToken &Token, int Unit)
{
    const int16_t state = Unit < 128 ? kAsciiStates[Unit] : int16_t(stIdent);
    if (state == stOneChar) {
        TakePunctuation(Token, OneCharKind(Unit), FTextCache);
        return;
    }
    Token.Kind = ScanToken(state);
    FTextCache.SetText(Token, FInput.Text(), FTokenEnd - Token.Position);
}

void DB2Scanner::CheckLiteral(TvqToken &Token)
{
    Token.Kind = LookupKeyword(Token.Text);
}

int32_t DB2Scanner::ScanToken(int16_t State)
{
    const int first = FCh;
    // Names are most tokens: the first character is taken with the run after it. A word beginning with
    // a string prefix is a name unless a quote or an "x" follows the letter (no pending line break
    // stands at a letter, so the next unit is the text's); one beginning with "e" may be END-EXEC.
    if (State == stIdent || State == stE || (State == stPrefix && !MayBePrefixedString())) {
        const int start = FPos;
        TakeThenWhile<TvqTaken::EndsToken>(kNameCharAscii, IsNameChar);
        if (State == stE && FCh == '-' && FPos == FTokenEnd) [[unlikely]]
            return ScanEndExec(start);
        // The system-name part is looked for only under system naming, without a call for every name.
        return FSystemNaming ? ScanSystemNamePart(false, kIdentifier) : kIdentifier;
    }
    if (const TvqOperatorForm form = OperatorAt(State, FInput.Data() + FPos); form.Length > 0)
        return TakeOperator(form);
    Take();
    switch (State) {
    case stPrefix:
        return ScanPrefixed(first);
    case stDoubleQuote: {
        const int start = FTokenEnd - 1;
        if (ScanQuoted(u'"', true, kQuotedIdentifier) == kNoSym ||
            QuotedNameKind(FTokenEnd - start, kQuotedIdentifier, kNoSym) == kNoSym)
            return kNoSym;
        return ScanSystemNamePart(true, kQuotedIdentifier);
    }
    case stSingleQuote:
        return ScanQuoted(u'\'', true, kString);
    case stDot:
        if (IsDigit(FCh))
            return ScanDecimalFraction(kReal, kNoSym);
        if (FCh == '*') {
            Take();
            return kDotStar;
        }
        return kDot;
    case stDigit:
        return ScanDecimalNumber(kInteger, kReal, kNoSym);
    case stBrace:
        return ScanDateTimeEscape();
    default:
        return kNoSym;
    }
}

int32_t DB2Scanner::ScanQuoted(char16_t Quote, bool Doubled, int32_t Kind)
{
    for (;;) {
        // Up to the next quote a run at a time (no quote is a letter, so the lower-cased current
        // character is the quote exactly where the written one is).
        TakeWhile([Quote](int C) { return C != Quote; });
        if (FCh < 0)
            return kNoSym;
        if (FSourceCh == Quote) {
            Take();
            if (!Doubled || FSourceCh != Quote || FCh < 0)
                return Kind;
        }
        Take();
    }
}

int32_t DB2Scanner::ScanName()
{
    TakeWhile(kNameCharAscii, IsNameChar);
    return ScanSystemNamePart(false, kIdentifier);
}

bool DB2Scanner::MayBePrefixedString() const
{
    const char16_t next = FInput.PeekUnit();
    return next == '\'' || next == 'x' || next == 'X';
}

int32_t DB2Scanner::ScanEndExec(int Start)
{
    if (FTokenEnd - Start == 3 &&
        FInput.Text().mid(Start, 3).compare(QLatin1String("end"), Qt::CaseInsensitive) == 0) {
        // END-EXEC, or an invalid token of what was read after "end-".
        Take();
        for (char c : {'e', 'x', 'e', 'c'}) {
            if (FCh != c)
                return kNoSym;
            Take();
        }
        return kwEND_EXEC;
    }
    return ScanSystemNamePart(false, kIdentifier);
}

int32_t DB2Scanner::ScanSystemNamePart(bool QuotedLeft, int32_t Kind)
{
    // The "/" must follow the name itself, not a blank the name's reading stepped over.
    if (!FSystemNaming || FCh != '/' || FPos != FTokenEnd)
        return Kind;
    // Only "/" followed by a name or a quoted name joins the two; otherwise "/" is left to be a
    // division or to open a comment.
    const int next = FInput.Peek();
    const int lower = (next >= 'A' && next <= 'Z') ? next + 32 : next;
    if (next == '"') {
        Take();
        const int start = FTokenEnd;
        Take();
        if (ScanQuoted(u'"', true, Kind) == kNoSym ||
            QuotedNameKind(FTokenEnd - start, Kind, kNoSym) == kNoSym)
            return kNoSym;
        return QuotedLeft ? kSystemNameQuotedBoth : kSystemNameQuotedRight;
    }
    if (next >= 0 && next != 13 && next != 10 && IsNameChar(lower) && !IsDigit(lower)) {
        Take();
        TakeWhile(kNameCharAscii, IsNameChar);
        return QuotedLeft ? kSystemNameQuotedLeft : kSystemName;
    }
    return Kind;
}

int32_t DB2Scanner::ScanPrefixed(int First)
{
    // x'..' takes no doubled quote; ux'..', n'..', g'..' and gx'..' do. "u'" is a name and a string.
    if (FCh == '\'' && First != 'u') {
        Take();
        if (First == 'x')
            return ScanQuoted(u'\'', false, kHexString);
        return ScanQuoted(u'\'', true, kGraphicString);
    }
    if ((First == 'u' || First == 'g') && FCh == 'x' && FInput.Peek() == '\'') {
        Take();
        Take();
        return ScanQuoted(u'\'', true, First == 'u' ? kUnicodeHexString : kGraphicString);
    }
    return ScanName();
}

int32_t DB2Scanner::ScanDateTimeEscape()
{
    if (IsBlankOrBreak())
        Take();
    if (FCh == 'd') {
        Take();
    } else if (FCh == 't') {
        Take();
        if (FCh == 's')
            Take();
    } else {
        return kNoSym;
    }
    if (IsBlankOrBreak())
        Take();
    if (FCh == 'n')
        Take();
    if (FCh != '\'')
        return kNoSym;
    Take();
    if (ScanQuoted(u'\'', true, kString) == kNoSym)
        return kNoSym;
    if (IsBlankOrBreak())
        Take();
    if (FCh != '}')
        return kNoSym;
    Take();
    return kDateTimeEscape;
}

QStringList DB2Scanner::KeywordTexts() const
{
    QStringList words;
    for (int i = 0; i < KeywordCount(); ++i)
        words << QString::fromLatin1(KeywordText(i));
    words << QStringLiteral("end-exec");
    return words;
}

template class TvqScannerReading<DB2Scanner>;
