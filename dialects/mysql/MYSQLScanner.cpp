/*
 * Splits MySQL text into tokens. Blanks and comments are skipped first, then the first character's
 * start state decides how the token is read: common forms in the held loop, the rest through
 * ReadToken and ScanToken, with TForms shared by both so that they agree. A finished word may
 * still change kind, to a keyword's or to that of a quoted name. Malformed input does not stop the
 * scan but yields a token of kind kNoSym. FAnsiQuotes, fixed at construction, decides how a double
 * quote is read.
 */
#include "dialects/mysql/MYSQLScanner.h"

#include "dialects/mysql/MYSQLTokens.h"

using namespace mysql;

namespace {

// The standard scanner's stand-in word for its quoted-name kind: an identifier spelled so (any case)
// takes that kind, so that both scanners number every kind the grammar reads.
const char kPlaceholder[] = "a5c3d0e1f2b4968778695a4b3c2d1e0f";

// Takes an int because the current character is negative at the end of the text, which fails this
// test and so ends a run of digits.
inline bool IsDigit(int C)
{
    return C >= '0' && C <= '9';
}

// Lower-case letters are enough, since the current character tested here is already lower-cased:
// "0xAF" passes as "0xaf".
inline bool IsHexDigit(int C)
{
    return IsDigit(C) || (C >= 'a' && C <= 'f');
}

// NUL, "$", digits, letters, "_" and everything from "~" on continue a name.
inline bool IsNameChar(int C)
{
    // The negative end of the text matches none of these, so a name stops there, while a NUL
    // inside the text does not end it.
    return C >= 126 || C == 0 || C == '$' || C == '_' || IsDigit(C) || (C >= 'a' && C <= 'z');
}

// Its plain ASCII units, for reading names a run at a time.
const TvqAsciiSet kNameCharAscii = TvqAsciiSet::Of(IsNameChar);

enum TStart : int16_t {
    stNone,
    stIdent,
    stBang,
    stDoubleQuote,
    stOneChar,
    stAmp,
    stSingleQuote,
    stDot,
    stZero,
    stDigit,
    stColon,
    stLess,
    stGreater,
    stQuestion,
    stAt,
    stBackQuote,
    stBrace,
    stBar,
};

struct TStartEntry
{
    char Char;
    TStart State;
};

// Characters not listed begin a name, so "#", "[", "]", "}" and the backslash are listed as stNone
// to keep them out of names. "0" is apart from the other digits because only it can open a
// hexadecimal number.
const TStartEntry kStarts[] = {
    {'!', stBang},     {'"', stDoubleQuote}, {'#', stNone},      {'[', stNone},    {'\\', stNone},
    {']', stNone},     {'}', stNone},        {'%', stOneChar},   {'(', stOneChar}, {')', stOneChar},
    {'*', stOneChar},  {'+', stOneChar},     {',', stOneChar},   {'-', stOneChar}, {'/', stOneChar},
    {';', stOneChar},  {'=', stOneChar},     {'^', stOneChar},   {'&', stAmp},     {'\'', stSingleQuote},
    {'.', stDot},      {'0', stZero},        {':', stColon},     {'<', stLess},    {'>', stGreater},
    {'?', stQuestion}, {'@', stAt},          {'`', stBackQuote}, {'{', stBrace},   {'|', stBar},
};

// The start state of every ASCII character, for the automaton (the start table holds the same pairs).
const std::array<int16_t, 128> kAsciiStates = AsciiStartStates(kStarts, stNone, stIdent, stDigit, '1');

// The default stands for "^", the one stOneChar character without a case. Another stOneChar entry
// in kStarts needs its own case here, or it would read as kCaret.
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
    case ';':
        return kSemicolon;
    case '=':
        return kEq;
    default:
        return kCaret;
    }
}

// The forms of the start states, for the held reading (ReadHeldForms) and the long way alike. ":" and "&"
// before any other unit begin a parameter, read the long way.
struct TForms
{
    // Unit must be below 128, the size of the table; ReadToken makes that check itself before
    // indexing.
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
    // A backslash escapes the unit after it: such a string is read the long way.
    static constexpr char16_t Escape = u'\\';
};

// At points to the operator's first character. The longest form wins: "<=>" gives length 3, "<=5"
// length 2 and "<5" length 1. An empty result means no operator starts here, and ScanToken goes on
// with the state's other readings.
TvqOperatorForm TForms::OperatorAt(int16_t State, const QChar *At)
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
        // A lone "!" has length 1 although it is invalid, so the scanner still moves past it.
        return {1, kNoSym};
    case stAmp:
        if (next == '&')
            return {2, kAndAnd};
        // A single "&" is left to ScanParameterName, as is a ":" without "=" below.
        return {};
    case stColon:
        if (next == '=')
            return {2, kAssign};
        return {};
    case stLess:
        if (next == '<')
            return {2, kShiftLeft};
        if (next == '>')
            return {2, kNotEqual};
        if (next == '=') {
            if (At[2] == u'>')
                return {3, kNullSafeEqual};
            return {2, kLessEqual};
        }
        return {1, kLess};
    case stGreater:
        if (next == '=')
            return {2, kGreaterEqual};
        if (next == '>')
            return {2, kShiftRight};
        return {1, kGreater};
    case stBar:
        if (next == '|')
            return {2, kConcat};
        return {1, kBar};
    default:
        return {};
    }
}

} // namespace

void MYSQLBaseScanner::InitStartTable()
{
    FillStartTable(StartTable(), IgnoreSet(), kStarts, stNone, stIdent, stDigit, '1');
    // "#" comments are this dialect's own: a token after one blank is not looked for at them.
    SetCommentStart(u'#');
    // The text cache looks up keywords for identifiers, which is why ReadToken calls CheckLiteral
    // for ampersand parameters only.
    FTextCache.SetLookup(kIdentifier, LookupWordKind);
}

// Expects the first dash to be the current character. "5--1" has a digit after the dashes, so they
// stay two minus signs, while "5-- 1" ends in a comment.
bool MYSQLBaseScanner::AtDashComment() const
{
    if (FInput.Peek() != '-')
        return false;
    const QString &text = FInput.Text();
    const int third = FInput.Pos() + 1;
    if (third >= text.size())
        return true;
    const char16_t c = text[third].unicode();
    return c <= 32 || c == 127;
}

bool MYSQLBaseScanner::SkipBlanksAndOwnComments(TvqToken &Token)
{
    // Goes round again after each skipped comment, since blanks or another comment may follow it.
    for (;;) {
        if (FSkipIgnoreChars)
            SkipIgnored();
        if (!FSkipComments)
            return false;
        if (FCh == '-' && FPendingLineBreaks <= 0 && AtDashComment()) {
            if (SkipLineComment() == TvqCommentProbe::Skipped)
                continue;
        } else if (FCh == '#') {
            if (SkipLineComment(0) == TvqCommentProbe::Skipped)
                continue;
        } else if (FCh == '/') {
            // A "/" that opens no comment reaches the return below and is then read as the
            // division sign.
            const TvqCommentProbe probe = SkipBlockComment(true);
            if (probe == TvqCommentProbe::Skipped)
                continue;
            if (probe == TvqCommentProbe::Unclosed) {
                // The token is complete here, so true tells the caller not to read another one.
                MakeUnclosedCommentToken(Token, kNoSym);
                return true;
            }
        }
        return false;
    }
}

bool MYSQLBaseScanner::SkipBeforeToken(TvqToken &Token)
{
    return SkipBlanksAndOwnComments(Token);
}

void MYSQLBaseScanner::ReadHeldToken(TvqToken &Token, TvqCursor &Cursor)
{
    // The first callback gives identifiers read in the loop the same placeholder check that
    // ReadToken makes; the second passes on the tokens that the held forms leave to the long way.
    ReadHeldForms(
        Token, Cursor, TForms{}, FTextCache,
        [this](TvqToken &Token) {
            if (Token.Kind == kIdentifier)
                CheckPlaceholder(Token);
        },
        [this](TvqToken &Token, int Unit) { ReadToken(Token, Unit); });
}

void MYSQLBaseScanner::ReadToken(TvqToken &Token, int Unit)
{
    // Units from 128 on lie outside the table and begin a name.
    const int16_t state = Unit < 128 ? kAsciiStates[Unit] : int16_t(stIdent);
    if (state == stOneChar) {
        TakePunctuation(Token, OneCharKind(Unit), FTextCache);
        return;
    }
    // The kind has to be set before SetText, which can turn an identifier into a keyword. The
    // placeholder check after it therefore sees only words that are no keyword.
    Token.Kind = ScanToken(state);
    // Words met before share their text and keyword kind; parameters are looked up as they come.
    FTextCache.SetText(Token, FInput.Text(), FTokenEnd - Token.Position);
    if (Token.Kind == kIdentifier)
        CheckPlaceholder(Token);
    else if (Token.Kind == kAmpersandParameter)
        CheckLiteral(Token);
}

void MYSQLBaseScanner::CheckLiteral(TvqToken &Token)
{
    const int32_t kind = LookupKeyword(Token.Text);
    if (kind >= 0) {
        Token.Kind = kind;
        return;
    }
    // Changes identifiers only, so an ampersand parameter that is no keyword keeps its kind.
    CheckPlaceholder(Token);
}

void MYSQLBaseScanner::CheckPlaceholder(TvqToken &Token) const
{
    // The placeholder has 32 characters, so the length test rules out most names before the text
    // is compared. In ANSI-quotes mode double quotes already produce kQuotedIdentifier, and the
    // word stays an ordinary name.
    if (!FAnsiQuotes && Token.Kind == kIdentifier && Token.Text.size() == 32 &&
        Token.Text.compare(QLatin1String(kPlaceholder), Qt::CaseInsensitive) == 0)
        Token.Kind = kQuotedIdentifier;
}

int32_t MYSQLBaseScanner::ScanToken(int16_t State)
{
    // Names are most tokens: the first character is taken with the run after it.
    if (State == stIdent) {
        TakeThenWhile<TvqTaken::EndsToken>(kNameCharAscii, IsNameChar);
        return kIdentifier;
    }
    // Has to come before Take, because OperatorAt looks at the first character and TakeOperator
    // takes the whole operator. After it, "&&" and ":=" can no longer reach the parameter cases
    // below.
    if (const TvqOperatorForm form = TForms::OperatorAt(State, FInput.Data() + FPos); form.Length > 0)
        return TakeOperator(form);
    Take();
    switch (State) {
    case stDoubleQuote:
        if (FAnsiQuotes)
            return ScanQuotedName(u'"', kQuotedIdentifier);
        return ScanString(u'"');
    case stSingleQuote:
        return ScanString(u'\'');
    case stBackQuote:
        return ScanQuotedName(u'`', kBackquotedIdentifier);
    case stAmp:
        return ScanParameterName(kAmpersandParameter);
    case stQuestion:
        return ScanParameterName(kQuestionParameter);
    case stAt:
        return ScanParameterName(kVariable);
    case stColon:
        return ScanParameterName(kColonParameter);
    case stDot:
        // ".5" is a real number, ".*" a single token, and any other "." a plain dot.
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
            // "0x" without a hexadecimal digit after it is an invalid token of those two
            // characters.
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
    // The stNone characters end here, each as an invalid token of one character.
    default:
        return kNoSym;
    }
}

int32_t MYSQLBaseScanner::ScanString(char16_t Quote)
{
    for (;;) {
        // Up to the next quote or backslash a run at a time (neither is a letter, so the lower-cased
        // current character is one exactly where the written one is).
        TakeWhile([Quote](int C) { return C != Quote && C != '\\'; });
        if (FCh < 0)
            return kNoSym;
        if (FSourceCh == '\\') {
            // The character after the backslash is taken unseen, so 'a\'b' is one string. A
            // backslash that ends the text leaves the string unclosed.
            Take();
            if (FCh < 0)
                return kNoSym;
            Take();
            continue;
        }
        if (FSourceCh == Quote) {
            Take();
            // In 'it''s' the second quote follows at once, so the string goes on. FCh is tested
            // too, so that a closing quote at the very end of the text ends the string whatever
            // FSourceCh then holds.
            if (FSourceCh != Quote || FCh < 0)
                return kString;
        }
        Take();
    }
}

int32_t MYSQLBaseScanner::ScanQuotedName(char16_t Quote, int32_t Kind)
{
    // The opening quote is already taken, so it lies one position back. The length passed on
    // counts both quotes but not a parameter's prefix: for @`a` it is 3.
    const int start = FPos - 1;
    for (;;) {
        if (FCh < 0)
            return kNoSym;
        if (FSourceCh == Quote) {
            Take();
            if (FSourceCh != Quote || FCh < 0)
                return QuotedNameKind(FTokenEnd - start, Kind, kNoSym);
        }
        Take();
    }
}

int32_t MYSQLBaseScanner::ScanParameterName(int32_t Kind)
{
    // A plain name is tried first, then a quoted one. With neither, the prefix alone is the token,
    // so a bare "?" is a complete parameter.
    if (FCh >= 0 && IsNameChar(FCh)) {
        TakeWhile(kNameCharAscii, IsNameChar);
        return Kind;
    }
    if (FCh == '`' || (FAnsiQuotes && FCh == '"')) {
        // Kept before Take moves on, because the same character has to close the name.
        const char16_t quote = static_cast<char16_t>(FCh);
        Take();
        return ScanQuotedName(quote, Kind);
    }
    return Kind;
}

// Reads what follows "{": d, t or ts, an optional n, a quoted text and "}", as in {ts '...'}. One
// blank or line break at most is accepted at each of the three places tested. Any departure gives
// kNoSym, and the token ends where reading stopped.
int32_t MYSQLBaseScanner::ScanDateTimeEscape()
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
    // Unlike in ScanString, a backslash is an ordinary character here; only a doubled quote keeps
    // the text open.
    for (;;) {
        if (FCh < 0)
            return kNoSym;
        if (FCh == '\'') {
            Take();
            if (FCh != '\'')
                break;
        }
        Take();
    }
    if (IsBlankOrBreak())
        Take();
    if (FCh != '}')
        return kNoSym;
    Take();
    return kDateTimeEscape;
}

QStringList MYSQLBaseScanner::KeywordTexts() const
{
    QStringList words;
    for (int i = 0; i < KeywordCount(); ++i)
        words << QString::fromLatin1(KeywordText(i));
    return words;
}

// The header declares this instantiation extern, so it is made here, where the inline members that
// the reading loop needs are defined.
template class TvqScannerReading<MYSQLBaseScanner>;
