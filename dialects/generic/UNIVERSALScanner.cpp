#include "dialects/generic/UNIVERSALScanner.h"

#include "dialects/generic/UNIVERSALTokens.h"
#include "sqlcore/common/vqInternedText.h"

#include <algorithm>
#include <iterator>

using namespace universal;

namespace {

// Start states. A state at or above kOneCharState is a one-character token of kind state - kOneCharState.
enum StartState : int16_t {
    sInvalid = 0,
    sIdent,
    sE,
    sBang,
    sBar,
    sLess,
    sGreater,
    sBracket,
    sDoubleQuote,
    sBackQuote,
    sSingleQuote,
    sBrace,
    sDot,
    sZero,
    sDigit,
    kOneCharState = 1000,
};

inline bool IsDigit(int C)
{
    return C >= '0' && C <= '9';
}

inline bool IsHexDigit(int C)
{
    return IsDigit(C) || (C >= 'a' && C <= 'f');
}

// The automaton sees lower-cased characters; everything from "~" upwards continues a name.
inline bool IsIdentChar(int C)
{
    return (C >= 'a' && C <= 'z') || IsDigit(C) || C == '_' || C >= 126 || C == '#' || C == '$' || C == '@' ||
           C == 0 || (C >= 'A' && C <= 'Z');
}

// The start states of the ASCII characters; every other character starts an identifier.
struct AsciiStartStates
{
    int16_t States[128];
    AsciiStartStates()
    {
        for (int16_t &s : States)
            s = sIdent;
        // Reached only with ignoring switched off: a blank begins no token.
        for (int c = 1; c <= 32; ++c)
            States[c] = sInvalid;
        States[int('!')] = sBang;
        States[int('|')] = sBar;
        States[int('<')] = sLess;
        States[int('>')] = sGreater;
        States[int('[')] = sBracket;
        States[int('"')] = sDoubleQuote;
        States[int('`')] = sBackQuote;
        States[int('\'')] = sSingleQuote;
        States[int('{')] = sBrace;
        const struct
        {
            char Char;
            int32_t Kind;
        } single[] = {{'%', kPercent}, {'(', kLParen},    {')', kRParen}, {'*', kStar},     {'+', kPlus},
                      {',', kComma},   {';', kSemicolon}, {'=', kEq},     {'?', kQuestion}, {':', kColon},
                      {'@', kAt},      {'-', kMinus},     {'/', kSlash}};
        for (const auto &e : single)
            States[int(e.Char)] = static_cast<int16_t>(kOneCharState + e.Kind);
        States[int('.')] = sDot;
        States[int('0')] = sZero;
        for (int c = '1'; c <= '9'; ++c)
            States[c] = sDigit;
        States[int('e')] = sE;
        for (char c : {'$', '&', '\\', ']', '^', '}'})
            States[int(c)] = sInvalid;
    }
};

const AsciiStartStates &StartStates()
{
    static const AsciiStartStates states;
    return states;
}

// Text holds exactly the Length units at Chars. Token texts are short: a plain loop beats a call.
inline bool SameText(const QString &Text, const QChar *Chars, int Length)
{
    if (Text.size() != Length)
        return false;
    const QChar *own = Text.constData();
    for (int i = 0; i < Length; ++i)
        if (own[i] != Chars[i])
            return false;
    return true;
}

} // namespace

void UNIVERSALScanner::InitStartTable()
{
    for (int c = 1; c <= 32; ++c)
        IgnoreSet().Put(c, true);
    // A scanner is made for every parse: the states are computed once and copied.
    const AsciiStartStates &states = StartStates();
    std::copy(std::begin(states.States), std::end(states.States), std::begin(FAsciiStates));
    TvqStartTable &t = StartTable();
    t.DefaultState = sIdent;
    for (char16_t c = 1; c < 128; ++c)
        if (states.States[c] != sIdent)
            t.Add(c, states.States[c]);
}

std::unique_ptr<TvqToken> UNIVERSALScanner::NextToken()
{
    // Any run of blanks and comments.
    for (;;) {
        if (FSkipIgnoreChars)
            SkipIgnored();
        if (!FSkipComments)
            break;
        if (FCh == '-') {
            if (SkipLineComment() == TvqCommentProbe::Skipped)
                continue;
        } else if (FCh == '/') {
            const TvqCommentProbe probe = SkipBlockComment(false);
            if (probe == TvqCommentProbe::Skipped)
                continue;
            // An unclosed comment is reported at its start rather than swallowing the rest silently.
            if (probe == TvqCommentProbe::Unclosed)
                return MakeUnclosedCommentToken(kNoSym);
        }
        break;
    }
    std::unique_ptr<TvqToken> t = NewTokenHere();
    if (FCh < 0) {
        t->Kind = kEnd;
        return t;
    }
    t->Kind = ScanToken();
    SetTokenText(*t);
    return t;
}

void UNIVERSALScanner::SetTokenText(TvqToken &Token)
{
    const QString &text = FInput->Text();
    const int position = Token.Position;
    const int length = FTokenEnd - position;
    if (length <= 0 || length > kTextCacheMaxLength || position < 0 || position + length > text.size()) {
        Token.Text = text.mid(position, length);
        if (Token.Kind == kIdentifier)
            CheckLiteral(Token);
        return;
    }
    const QChar *chars = text.constData() + position;
    uint32_t h = static_cast<uint32_t>(length);
    for (int i = 0; i < length; ++i)
        h = h * 31 + chars[i].unicode();
    h ^= h >> 15;
    h *= 0x2c1b3c6dU;
    h ^= h >> 12;
    TTextSlot &slot = FTextCache[h % kTextCacheSize];
    if (!SameText(slot.Text, chars, length)) {
        // Interned when there is room: copies of an interned text cost no reference counting.
        slot.Text = InternedText(QStringView(chars, length));
        if (slot.Text.isNull())
            slot.Text = QString(chars, length);
        slot.WordKind = -1;
    }
    Token.Text = slot.Text;
    if (Token.Kind == kIdentifier) {
        // The kind follows from the text alone, so a text met again keeps the kind found for it.
        if (slot.WordKind < 0)
            slot.WordKind = LookupKeyword(chars, length);
        Token.Kind = slot.WordKind;
    }
}

int32_t UNIVERSALScanner::ScanToken()
{
    const int16_t state = StartState();
    if (state >= kOneCharState) {
        Take();
        return state - kOneCharState;
    }
    switch (state) {
    case sIdent:
        return ScanWord(false);
    case sE:
        return ScanWord(true);
    case sBang:
        Take();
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
    case sBar:
        Take();
        if (FCh != '|')
            return kNoSym;
        Take();
        return kConcat;
    case sLess:
        Take();
        if (FCh == '>') {
            Take();
            return kNotEqual;
        }
        if (FCh == '=') {
            Take();
            return kLessEqual;
        }
        return kLess;
    case sGreater:
        Take();
        if (FCh == '=') {
            Take();
            return kGreaterEqual;
        }
        return kGreater;
    case sBracket:
        return ScanQuoted(u']', kBracketedIdentifier);
    case sDoubleQuote:
        return ScanQuoted(u'"', kQuotedIdentifier);
    case sBackQuote:
        return ScanQuoted(u'`', kBackquotedIdentifier);
    case sSingleQuote:
        return ScanQuoted(u'\'', kString);
    case sBrace:
        return ScanOdbcLiteral();
    case sDot:
        Take();
        if (IsDigit(FCh))
            return ScanFraction();
        if (FCh == '*') {
            Take();
            return kDotStar;
        }
        return kDot;
    case sZero:
        return ScanNumber(true);
    case sDigit:
        return ScanNumber(false);
    default:
        Take();
        return kNoSym;
    }
}

int32_t UNIVERSALScanner::ScanWord(bool StartsWithE)
{
    Take();
    if (StartsWithE && FCh == 'n') {
        Take();
        if (FCh == 'd') {
            Take();
            // END-EXEC is one word. A "--" right after END begins a comment, not that word.
            if (FCh == '-' && FInput->Peek() != '-') {
                Take();
                for (char c : {'e', 'x', 'e', 'c'}) {
                    if (FCh != c)
                        return kNoSym;
                    Take();
                }
                return kEndExec;
            }
        }
    }
    while (FCh >= 0 && IsIdentChar(FCh))
        Take();
    return kIdentifier;
}

int32_t UNIVERSALScanner::ScanQuoted(char16_t Close, int32_t Kind)
{
    const int start = FPos;
    Take();
    for (;;) {
        if (FCh < 0) {
            FTokenEnd = FInput->Length();
            return kNoSym;
        }
        if (FCh == Close) {
            Take();
            if (FCh != Close)
                return Kind == kString ? Kind : QuotedNameKind(FTokenEnd - start, Kind, kNoSym);
        }
        Take();
    }
}

int32_t UNIVERSALScanner::ScanOdbcLiteral()
{
    Take();
    if (IsBlank())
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
    if (IsBlank())
        Take();
    if (FCh == 'n')
        Take();
    if (FCh != '\'')
        return kNoSym;
    if (ScanQuoted(u'\'', kString) != kString)
        return kNoSym;
    if (IsBlank())
        Take();
    if (FCh != '}')
        return kNoSym;
    Take();
    return kOdbcLiteral;
}

int32_t UNIVERSALScanner::ScanNumber(bool StartsWithZero)
{
    Take();
    if (StartsWithZero && FCh == 'x') {
        Take();
        if (!IsHexDigit(FCh))
            return kNoSym;
        while (IsHexDigit(FCh))
            Take();
        return kHexInteger;
    }
    while (IsDigit(FCh))
        Take();
    if (FCh == '.') {
        Take();
        return ScanFraction();
    }
    if (FCh == 'e')
        return ScanExponent();
    return kInteger;
}

int32_t UNIVERSALScanner::ScanFraction()
{
    while (IsDigit(FCh))
        Take();
    if (FCh == 'e')
        return ScanExponent();
    return kReal;
}

int32_t UNIVERSALScanner::ScanExponent()
{
    Take();
    if (FCh == '+' || FCh == '-')
        Take();
    if (!IsDigit(FCh))
        return kNoSym;
    while (IsDigit(FCh))
        Take();
    return kReal;
}

void UNIVERSALScanner::CheckLiteral(TvqToken &Token)
{
    Token.Kind = LookupKeyword(Token.Text.constData(), static_cast<int>(Token.Text.size()));
}
