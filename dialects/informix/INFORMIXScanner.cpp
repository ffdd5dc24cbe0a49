/*
 * Cuts Informix SQL text into tokens, choosing the form of each by its first character through a
 * table of start states. The held loop reads what it can itself and passes the rest to ReadToken,
 * which takes punctuation directly and sends other states through ScanToken. ScanToken settles the
 * kind and the end of the token; the text cache then stores the text and turns identifiers that
 * are keywords into their keyword kind. Input that forms no token becomes kNoSym, so reading can
 * go on after it.
 */
#include "dialects/informix/INFORMIXScanner.h"

#include "dialects/informix/INFORMIXTokens.h"

using namespace informix;

namespace {

inline bool IsDigit(int C)
{
    return C >= '0' && C <= '9';
}

// Only lower case is tested, as in IsNameChar: an upper case letter counts only if the caller has
// folded it first.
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
    // Begins no token: ScanToken takes the one character and answers kNoSym.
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

// Characters that must not begin a name have to be listed, if only as stNone, since unlisted ones
// do begin one. '0' stands apart from the other digits because it may open a hexadecimal number.
const TStartEntry kStarts[] = {
    {'\'', stSingleQuote}, {'"', stDoubleQuote}, {'{', stBrace},   {'0', stZero},    {'.', stDot},
    {':', stColon},        {'<', stLess},        {'>', stGreater}, {'!', stBang},    {'@', stAt},
    {'|', stBar},          {';', stOneChar},     {',', stOneChar}, {'(', stOneChar}, {')', stOneChar},
    {'=', stOneChar},      {'+', stOneChar},     {'-', stOneChar}, {'*', stOneChar}, {'/', stOneChar},
    {'?', stOneChar},      {'[', stOneChar},     {']', stOneChar}, {'#', stOneChar}, {'%', stNone},
    {'&', stNone},         {'\\', stNone},       {'^', stNone},    {'`', stNone},    {'}', stNone},
};

const std::array<int16_t, 128> kAsciiStates = AsciiStartStates(kStarts, stNone, stIdent, stDigit, '1');

// Called for stOneChar characters only, of which '#' is the one left to the default. A new
// stOneChar entry in kStarts needs its own case here, or it would be read as kHash.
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

// The forms of the start states, for the held reading (ReadHeldForms) and the long way alike.
struct TForms
{
    static int16_t State(int Unit) { return kAsciiStates[Unit]; }
    static bool IsOneChar(int16_t State) { return State == stOneChar; }
    static int32_t OneCharKind(int16_t, int Unit) { return ::OneCharKind(Unit); }
    static bool IsName(int16_t State, const QChar *) { return State == stIdent; }
    static const TvqAsciiSet &NameAscii() { return kNameCharAscii; }
    static bool IsNameUnit(int C) { return IsNameChar(C); }
    static bool IsNumber(int16_t State) { return State == stDigit || State == stZero; }
    static TvqOperatorForm OperatorAt(int16_t State, const QChar *At);
    static constexpr int16_t Dot = stDot, SingleQuote = stSingleQuote;
    static constexpr int32_t DotKind = kDot, Integer = kInteger, Real = kReal;
    static constexpr int32_t String = kString;
    static constexpr char16_t Escape = 0;
};

// Length and kind of the operator at At, the longer form first: "<=" gives {2, kLessEqual}, "<5"
// gives {1, kLess}. Length 0 means that the state is not an operator's. At[1] is read without a
// bounds check, so a readable unit must follow the current one.
TvqOperatorForm TForms::OperatorAt(int16_t State, const QChar *At)
{
    const char16_t next = At[1].unicode();
    switch (State) {
    case stColon:
        if (next == ':')
            return {2, kCast};
        return {1, kColon};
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
    case stBang:
        if (next == '=')
            return {2, kBangEqual};
        if (next == '>')
            return {2, kNotGreater};
        if (next == '<')
            return {2, kNotLess};
        // A lone "!" is an invalid token of length 1, so the character after it is still read as a
        // token of its own.
        return {1, kNoSym};
    case stBar:
        if (next == '|')
            return {2, kConcat};
        return {1, kNoSym};
    default:
        return {};
    }
}

} // namespace

void INFORMIXScanner::InitStartTable()
{
    // The arguments are those of kAsciiStates; both tables must be changed together, or the two
    // ways of reading would disagree on where a token starts.
    FillStartTable(StartTable(), IgnoreSet(), kStarts, stNone, stIdent, stDigit, '1');
    // The lookup is tied to kIdentifier, so quoted names, which have a kind of their own, are not
    // turned into keywords.
    FTextCache.SetLookup(kIdentifier,
                         [](const QChar *Text, int Length) { return LookupKeyword(Text, Length); });
}

bool INFORMIXScanner::SkipBeforeToken(TvqToken &Token)
{
    return SkipCommentsAndBlanks(Token, false, kNoSym);
}

void INFORMIXScanner::ReadHeldToken(TvqToken &Token, TvqCursor &Cursor)
{
    ReadHeldForms(
        Token, Cursor, TForms{}, FTextCache, [](TvqToken &) {},
        [this](TvqToken &Token, int Unit) { ReadToken(Token, Unit); });
}

void INFORMIXScanner::ReadToken(TvqToken &Token, int Unit)
{
    // The table covers 128 codes; units beyond it begin a name.
    const int16_t state = Unit < 128 ? kAsciiStates[Unit] : int16_t(stIdent);
    if (state == stOneChar) {
        TakePunctuation(Token, OneCharKind(Unit), FTextCache);
        return;
    }
    // The kind must be scanned before the text is set, because scanning moves FTokenEnd, from
    // which the text's length is taken.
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
    // Operators are tried before Take, since OperatorAt needs the position of the first character.
    // After Take, FCh is the second character, which the cases below test.
    if (const TvqOperatorForm form = TForms::OperatorAt(State, FInput.Data() + FPos); form.Length > 0)
        return TakeOperator(form);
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
            // At least one hexadecimal digit must follow: "0x1f" is a kHexNumber, a bare "0x" is
            // invalid.
            if (!IsHexDigit(FCh))
                return kNoSym;
            TakeWhile(IsHexDigit);
            return kHexNumber;
        }
        return ScanDecimalNumber(kInteger, kReal, kNoSym);
    case stDigit:
        return ScanDecimalNumber(kInteger, kReal, kNoSym);
    case stDot:
        // ".5" is a real number, ".*" a single kDotStar token, and any other dot stands alone as
        // kDot.
        if (IsDigit(FCh))
            return ScanDecimalFraction(kReal, kNoSym);
        if (FCh == '*') {
            Take();
            return kDotStar;
        }
        return kDot;
    case stAt:
        // The run may be empty, so "@" by itself is a kAtName too.
        TakeWhile(kNameCharAscii, IsNameChar);
        return kAtName;
    default:
        return kNoSym;
    }
}

int32_t INFORMIXScanner::ScanQuoted(char16_t Quote, int32_t Kind)
{
    // The opening quote has already been taken, so it lies one before FTokenEnd. The length passed
    // below therefore counts the quotes as well: a quoted ab has length 4. Only for names does the
    // length have a say in the kind.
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

// Matches the extern declaration in the header. It stands at the end so that the inline members it
// pulls into the reading loop are already defined.
template class TvqScannerReading<INFORMIXScanner>;
