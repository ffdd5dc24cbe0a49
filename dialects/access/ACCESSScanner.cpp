/*
 * Splits Access SQL text into tokens, choosing the reading by the start state of a token's first
 * character. ReadHeldToken first tries the common forms straight from the cursor held in the
 * reading loop; what they do not take is put back into the scanner's fields and read by ReadToken
 * and ScanToken. The text cache then gives the token its text and turns a plain name that is a
 * keyword into that keyword's kind. Malformed input becomes a token of kind kNoSym.
 */
#include "dialects/access/ACCESSScanner.h"

#include "dialects/access/ACCESSTokens.h"

using namespace msaccess;

namespace {

inline bool IsDigit(int C)
{
    return C >= '0' && C <= '9';
}

// Only "a" to "f" count as letters here, so an upper-case digit passes only when the caller gives
// it lowered.
inline bool IsHexDigit(int C)
{
    return IsDigit(C) || (C >= 'a' && C <= 'f');
}

// Letters, digits, "_", NUL and everything from "~" on continue a name.
inline bool IsNameChar(int C)
{
    return C >= 126 || C == 0 || C == '_' || IsDigit(C) || (C >= 'a' && C <= 'z');
}

// Its plain ASCII units, for reading names a run at a time.
const TvqAsciiSet kNameCharAscii = TvqAsciiSet::Of(IsNameChar);

enum TStart : int16_t {
    stNone,
    stIdent,
    stOneChar,
    stDigit,
    stZero,
    stDot,
    stBracket,
    stBackQuote,
    stSingleQuote,
    stDoubleQuote,
    stHash,
    stLBrace,
    stQuestion,
    stColon,
    stAt,
    stLess,
    stGreater,
};

struct TStartEntry
{
    char Char;
    TStart State;
};

// "0" has a state of its own because only it can open a hexadecimal number. The characters marked
// stNone can begin no token: ScanToken takes the one character and returns kNoSym.
const TStartEntry kStarts[] = {
    {'0', stZero},        {'.', stDot},     {'[', stBracket}, {'`', stBackQuote}, {'\'', stSingleQuote},
    {'"', stDoubleQuote}, {'#', stHash},    {'{', stLBrace},  {'?', stQuestion},  {':', stColon},
    {'@', stAt},          {'<', stLess},    {'>', stGreater}, {'!', stOneChar},   {'&', stOneChar},
    {'(', stOneChar},     {')', stOneChar}, {'*', stOneChar}, {'+', stOneChar},   {',', stOneChar},
    {'-', stOneChar},     {'/', stOneChar}, {';', stOneChar}, {'=', stOneChar},   {'\\', stOneChar},
    {'^', stOneChar},     {'}', stOneChar}, {'$', stNone},    {'%', stNone},      {']', stNone},
    {'|', stNone},
};

const std::array<int16_t, 128> kAsciiStates = AsciiStartStates(kStarts, stNone, stIdent, stDigit, '1');

// Anything without a case comes back as kRBrace, so call this for stOneChar characters only. A new
// stOneChar entry in kStarts needs a case here too, or it would be read as a closing brace.
int32_t OneCharKind(int C)
{
    switch (C) {
    case '!':
        return kBang;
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
    case '\\':
        return kBackslash;
    case '^':
        return kCaret;
    default:
        return kRBrace;
    }
}

// The operator whose first unit, of start state State, is at At; no units for any other state.
TvqOperatorForm OperatorAt(int16_t State, const QChar *At)
{
    // Read before the state is known, so At[1] must be readable even when the operator is the last
    // character of the text. "<>" gives two units and kNotEqual, while "< >" gives one unit and
    // kLess.
    const char16_t next = At[1].unicode();
    switch (State) {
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

void ACCESSScanner::InitStartTable()
{
    // These are the arguments kAsciiStates is made from; the two tables must agree, since a token
    // may be classified by either.
    FillStartTable(StartTable(), IgnoreSet(), kStarts, stNone, stIdent, stDigit, '1');
    FTextCache.SetLookup(kIdentifier, static_cast<int32_t (*)(const QChar *, int)>(&LookupKeyword));
}

bool ACCESSScanner::SkipBeforeToken(TvqToken &Token)
{
    return SkipCommentsAndBlanks(Token, false, kNoSym);
}

void ACCESSScanner::ReadHeldToken(TvqToken &Token, TvqCursor &Cursor)
{
    const int unit = Cursor.Ch;
    // The table has 128 entries and this lookup has no range test, so the unit must be ASCII here;
    // ReadToken makes that test for itself.
    const int16_t state = kAsciiStates[unit];
    if (state == stIdent) {
        const QChar *const from = Cursor.At;
        const int length = TakeHeldName(Cursor, kNameCharAscii, IsNameChar);
        if (NameEndsInFields(Cursor, from + length, '$', '-')) [[unlikely]] {
            Token.Kind = NameSuffix(Token.Position);
            // The length is worked out after NameSuffix, which may have added a "$" or "-exec" to
            // the token.
            FTextCache.SetText(Token, FInput.Text(), FTokenEnd - Token.Position);
            return;
        }
        FTextCache.SetNameText(Token, from, length);
        return;
    }
    if (TakeHeldPunctuationOf(
            Token, Cursor, state == stOneChar, [&] { return OneCharKind(unit); }, state == stDot, kDot,
            FTextCache))
        return;
    // A double-quoted string is not tried here; it reaches ScanDelimited through ReadToken.
    if (state == stSingleQuote && TakeHeldString(Token, Cursor, kString, FTextCache))
        return;
    if ((state == stDigit || state == stZero) && TakeHeldNumber(Token, Cursor, kInteger, kReal, FTextCache))
        return;
    if (TakeHeldOperator(Token, Cursor, OperatorAt(state, Cursor.At), FTextCache))
        return;
    // ReadToken and the scans below it work on the fields, so the cursor must be stored before the
    // call.
    PutCursor(Cursor);
    ReadToken(Token, unit);
}

void ACCESSScanner::ReadToken(TvqToken &Token, int Unit)
{
    const int16_t state = Unit < 128 ? kAsciiStates[Unit] : int16_t(stIdent);
    if (state == stOneChar) {
        TakePunctuation(Token, OneCharKind(Unit), FTextCache);
        return;
    }
    // The kind comes before the text, because SetText may replace kIdentifier with a keyword's
    // kind.
    Token.Kind = ScanToken(state);
    FTextCache.SetText(Token, FInput.Text(), FTokenEnd - Token.Position);
}

void ACCESSScanner::CheckLiteral(TvqToken &Token)
{
    Token.Kind = LookupKeyword(Token.Text);
}

int32_t ACCESSScanner::ScanToken(int16_t State)
{
    if (State == stIdent)
        return ScanName();
    // Operators are matched while FPos is still on their first unit. After the Take below, each
    // case sees the token's second character in FCh.
    if (const TvqOperatorForm form = OperatorAt(State, FInput.Data() + FPos); form.Length > 0)
        return TakeOperator(form);
    Take();
    switch (State) {
    case stZero:
        // "0x1f" is a hexadecimal number and "0x" without a digit is invalid; "012" goes on as a
        // decimal number.
        if (FCh == 'x') {
            Take();
            if (!IsHexDigit(FCh))
                return kNoSym;
            TakeWhile(IsHexDigit);
            return kHexNumber;
        }
        return ScanNumber();
    case stDigit:
        return ScanNumber();
    case stDot:
        if (IsDigit(FCh))
            return ScanDecimalFraction(kReal, kNoSym);
        if (FCh == '*') {
            Take();
            return kDotStar;
        }
        return kDot;
    case stBracket:
        return ScanQuotedName(u']', kBracketIdentifier);
    case stBackQuote:
        return ScanQuotedName(u'`', kBackQuoteIdentifier);
    case stSingleQuote:
        return ScanDelimited(u'\'', kString);
    case stDoubleQuote:
        return ScanDelimited(u'"', kString);
    case stHash:
        // What stands between the marks is not checked as a date, and the next "#" always ends it.
        // Without one, the rest of the text becomes one invalid token.
        while (FCh >= 0 && FSourceCh != u'#')
            Take();
        if (FCh < 0)
            return kNoSym;
        Take();
        return kDateLiteral;
    case stLBrace:
        return ScanGuid();
    case stQuestion:
        return ScanParameter(kQuestionParameter);
    case stColon:
        return ScanParameter(kColonParameter);
    case stAt:
        return ScanParameter(kAtParameter);
    default:
        return kNoSym;
    }
}

int32_t ACCESSScanner::ScanName()
{
    const int start = FPos;
    TakeThenWhile<TvqTaken::EndsToken>(kNameCharAscii, IsNameChar);
    return NameSuffix(start);
}

int32_t ACCESSScanner::NameSuffix(int Start)
{
    const QChar *text = FInput.Text().constData() + Start;
    const int length = FTokenEnd - Start;
    // What follows the name itself: nothing when the reading stepped over a blank after it.
    if (FCh == '$' && FPos == FTokenEnd) {
        // A name that forms no known word with the "$" stays a plain name. The "$" is left behind
        // and is then read as an invalid token of its own.
        const int32_t dollar = LookupDollarWord(text, length);
        if (dollar != kIdentifier) {
            Take();
            return dollar;
        }
    }
    if (FCh == '-' && FPos == FTokenEnd && length == 3 && LookupKeyword(text, length) == kwEND) {
        // END-EXEC is one token; "end-" with anything else after it is one invalid token.
        Take();
        // Characters matched before a mismatch stay in the invalid token: "end-exit" gives
        // "end-ex", and "it" is read next as a name.
        for (const char c : {'e', 'x', 'e', 'c'}) {
            if (FCh != c)
                return kNoSym;
            Take();
        }
        return kwEND_EXEC;
    }
    return kIdentifier;
}

// The first digit is already taken. "12" is an integer, "12.5", "12.e3" and "12e3" go on to the
// fraction or exponent reader, and "12." is invalid.
int32_t ACCESSScanner::ScanNumber()
{
    TakeWhile(IsDigit);
    if (FCh == '.') {
        Take();
        // "12." alone is no number here: a fraction or an exponent must follow the point.
        if (IsDigit(FCh))
            return ScanDecimalFraction(kReal, kNoSym);
        if (FCh == 'e')
            return ScanDecimalExponent(kReal, kNoSym);
        return kNoSym;
    }
    if (FCh == 'e')
        return ScanDecimalExponent(kReal, kNoSym);
    return kInteger;
}

// The opening mark is already taken. A doubled closing mark stands for one inside the text: in
// 'it''s' the first inner quote is taken, the next unit is again a quote, so that is taken as well
// and reading goes on. A closing mark at the very end of the text closes normally; reaching the
// end without one is invalid.
int32_t ACCESSScanner::ScanDelimited(char16_t Close, int32_t Kind)
{
    for (;;) {
        if (FCh < 0)
            return kNoSym;
        if (FSourceCh == Close) {
            Take();
            if (FSourceCh != Close || FCh < 0)
                return Kind;
        }
        Take();
    }
}

int32_t ACCESSScanner::ScanQuotedName(char16_t Close, int32_t Kind)
{
    // The opening mark is already taken, so the token began one unit before FTokenEnd. "[a]" gives
    // a length of 3 and "[]" a length of 2, which is how QuotedNameKind can tell an empty name.
    const int start = FTokenEnd - 1;
    if (ScanDelimited(Close, Kind) == kNoSym)
        return kNoSym;
    return QuotedNameKind(FTokenEnd - start, Kind, kNoSym);
}

// Digits and dashes are neither counted nor grouped, so "{}" and "{1-a}" are both GUID literals.
// When the character after "{" could not belong to one, the brace is a token by itself and that
// character is left for the next.
int32_t ACCESSScanner::ScanGuid()
{
    if (FCh == '}') {
        Take();
        return kGuidLiteral;
    }
    if (!IsHexDigit(FCh) && FCh != '-')
        return kLBrace;
    while (IsHexDigit(FCh) || FCh == '-')
        Take();
    if (FCh != '}')
        return kNoSym;
    Take();
    return kGuidLiteral;
}

// A mark with nothing after it is still a parameter. In brackets the name may hold blanks, as in
// "?[my name]", and an unclosed bracket makes the token invalid.
int32_t ACCESSScanner::ScanParameter(int32_t Kind)
{
    if (FSourceCh == u'[' && FCh >= 0) {
        Take();
        return ScanDelimited(u']', Kind);
    }
    TakeWhile(kNameCharAscii, IsNameChar);
    return Kind;
}

QStringList ACCESSScanner::KeywordTexts() const
{
    QStringList words;
    for (int i = 0; i < KeywordCount(); ++i)
        words << QString::fromLatin1(KeywordText(i));
    return words;
}

// Placed last so that the inline members the reading loop calls are already defined. The header
// declares this instantiation extern, so it must exist here.
template class TvqScannerReading<ACCESSScanner>;
