#include "dialects/postgresql/PGSQLScanner.h"

#include "dialects/postgresql/PGSQLTokens.h"

using namespace pgsql;

namespace {

// Start states of the automaton.
enum TState : int16_t {
    sIdent,
    sNoSym,
    sQuotedIdent,
    sZero,
    sDigit,
    sPoint,
    sColon,
    sGrave,
    sB,
    sE,
    sU,
    sOperator,
    sQuote,
    sDollar,
    sOneChar = 1000,
};

inline bool IsDigit(int C)
{
    return C >= '0' && C <= '9';
}

inline bool IsHexDigit(int C)
{
    return IsDigit(C) || (C >= 'a' && C <= 'f');
}

inline bool IsIdentChar(int C)
{
    return C == 0 || C == '$' || IsDigit(C) || (C >= 'a' && C <= 'z') || C == '_' ||
           (C >= 0x7F && C <= 0x90) || (C >= 0x92 && C <= 0xFFFF);
}

// Its plain ASCII units, for reading names a run at a time.
const TvqAsciiSet kIdentCharAscii = TvqAsciiSet::Of(IsIdentChar);

inline bool IsOperatorChar(int C)
{
    switch (C) {
    case '!':
    case '#':
    case '%':
    case '&':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '?':
    case '@':
    case '^':
    case '|':
    case '~':
    case 0x91:
        return true;
    default:
        return false;
    }
}

// A character of a dollar-quote tag (as written): letters, digits, '_' and every non-ASCII unit.
inline bool IsTagChar(QChar C, bool First)
{
    const char16_t u = C.unicode();
    if (u == '$')
        return false;
    if (u >= '0' && u <= '9')
        return !First;
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}

inline bool IsBlankUnit(char16_t U)
{
    return U >= 1 && U <= 32;
}

// The kind of a name or a run of operator characters (the two share no character): a keyword's, else
// the name's or the operator's.
int32_t KindOfWord(const QChar *Chars, int Length)
{
    const int32_t kind = LookupKeyword(QStringView(Chars, Length));
    if (kind >= 0)
        return kind;
    return IsOperatorChar(Chars[0].unicode()) ? kOperator : kIdentifier;
}

} // namespace

int PGSQLScanner::PosFrom(const QString &Sub, const QString &S, int Start)
{
    if (Start < 0)
        throw std::out_of_range("PosFrom: negative start");
    const qsizetype i = S.indexOf(Sub, Start > 0 ? Start - 1 : 0);
    return i < 0 ? 0 : static_cast<int>(i) + 1;
}

QStringList PGSQLScanner::KeywordTexts() const
{
    QStringList words;
    for (int i = 0; i < KeywordCount(); ++i)
        words << QString::fromLatin1(KeywordText(i));
    return words;
}

void PGSQLScanner::InitStartTable()
{
    for (int c = 1; c <= 32; ++c)
        IgnoreSet().Put(c, true);
    TvqStartTable &t = StartTable();
    t.SetDefaultState(sIdent);
    for (char16_t c = 1; c <= 32; ++c)
        t.Add(c, sNoSym);
    for (char16_t c : {u'\\', u'{', u'}'})
        t.Add(c, sNoSym);
    // Their readers set the text themselves.
    t.Add(u'\'', sQuote);
    t.Add(u'$', sDollar);
    t.Add(u'"', sQuotedIdent);
    t.Add(u'0', sZero);
    for (char16_t c = u'1'; c <= u'9'; ++c)
        t.Add(c, sDigit);
    t.Add(u'.', sPoint);
    t.Add(u':', sColon);
    const struct
    {
        char16_t Char;
        int32_t Kind;
    } single[] = {{u';', kSemicolon}, {u',', kComma},    {u'(', kLParen},
                  {u')', kRParen},    {u'[', kLBracket}, {u']', kRBracket}};
    for (const auto &s : single)
        t.Add(s.Char, static_cast<int16_t>(sOneChar + s.Kind));
    t.Add(u'`', sGrave);
    t.Add(u'b', sB);
    t.Add(u'e', sE);
    t.Add(u'u', sU);
    for (char16_t c = 1; c < 0x100; ++c)
        if (IsOperatorChar(c))
            t.Add(c, sOperator);
    FTextCache.SetLookup(kIdentifier, KindOfWord);
}

void PGSQLScanner::CheckLiteral(TvqToken &Token)
{
    const int32_t kind = LookupKeyword(Token.Text);
    if (kind >= 0)
        Token.Kind = kind;
}

bool PGSQLScanner::SkipBeforeToken(TvqToken &Token)
{
    // An unclosed "/*" comment is reported where it begins rather than swallowing the rest silently.
    return SkipCommentsAndBlanks(Token, true, kNoSym);
}

void PGSQLScanner::ReadHeldToken(TvqToken &Token, TvqCursor &Cursor)
{
    const int unit = Cursor.Ch;
    const int16_t state = GetState(unit);
    // As ScanToken reads b, e and u: a name unless a quote or "&" follows the letter.
    if (state == sIdent ||
        ((state == sB || state == sE || state == sU) && Cursor.At[1] != u'\'' && Cursor.At[1] != u'&')) {
        const QChar *const from = Cursor.At;
        const int length = TakeHeldName(Cursor, kIdentCharAscii, IsIdentChar);
        FTextCache.SetNameText(Token, from, length);
        return;
    }
    if (TakeHeldPunctuationOf(
            Token, Cursor, state >= sOneChar, [&] { return state - sOneChar; }, state == sPoint, kDot,
            FTextCache))
        return;
    // A string of one piece: after its closing quote, blanks before a line break may join another.
    if (state == sQuote) {
        const QChar *const end = HeldStringEnd(Cursor.At);
        if (end != nullptr && end[0].unicode() > 32 && (end[0] != u' ' || end[1].unicode() > 32)) {
            TakeHeldUnits(Token, Cursor, static_cast<int>(end - Cursor.At), kString, FTextCache);
            return;
        }
    }
    // A number, but for the digits after a parameter sign, which end at a point.
    if ((state == sDigit || state == sZero) && !FParameterNumberNext &&
        TakeHeldNumber(Token, Cursor, kInteger, kFloat, FTextCache))
        return;
    if (state == sColon) {
        if (Cursor.At[1] == u':')
            TakeHeldUnits(Token, Cursor, 2, kDoubleColon, FTextCache);
        else
            TakeHeldUnits(Token, Cursor, 1, kColon, FTextCache);
        return;
    }
    // As ScanToken reads an operator: the run of operator units, its kind that of its text.
    if (state == sOperator) {
        const QChar *const from = Cursor.At;
        const QChar *const at =
            TakeHeldRun(Cursor, [](unsigned C) { return C < 128 && IsOperatorChar(static_cast<int>(C)); });
        Token.Kind = kIdentifier;
        if (Cursor.Ch >= 0) [[likely]] {
            FTextCache.SetText(Token, FInput.Text(), static_cast<int>(at - from));
            return;
        }
        // The run ended in the fields, maybe at an operator unit beyond ASCII.
        while (IsOperatorChar(FCh))
            Take();
        FTextCache.SetText(Token, FInput.Text(), FTokenEnd - Token.Position);
        return;
    }
    PutCursor(Cursor);
    ReadToken(Token, unit);
}

void PGSQLScanner::ReadToken(TvqToken &Token, int Unit)
{
    const int16_t state = GetState(Unit);
    if (state >= sOneChar) {
        TakePunctuation(Token, state - sOneChar, FTextCache);
        return;
    }
    if (state == sQuote) {
        ReadSingleQuoted(Token);
        return;
    }
    if (state == sDollar && ReadDollarString(Token))
        return;
    Token.Kind = ScanToken(state);
    // Words and operators whose text is a keyword ("like", "=") take its kind.
    FTextCache.SetText(Token, FInput.Text(), FTokenEnd - Token.Position);
}

void PGSQLScanner::SetStringText(TvqToken &Token, int Length)
{
    // Through the text cache, as every other token: a string met again shares the text made the first
    // time instead of a copy made and freed at every reading.
    FTextCache.SetText(Token, FInput.Text(), Length);
}

void PGSQLScanner::AdvanceTo(int Index)
{
    while (FCh >= 0 && FPos < Index)
        NextCh();
}

bool PGSQLScanner::ReadDollarString(TvqToken &Token)
{
    const QString &text = FInput.Text();
    const int open = FPos;
    // The tag is a name that does not begin with a digit (or nothing): $1 is a parameter sign, and
    // "$1 = $2 or $1 = $2" holds no string.
    int i = open + 1;
    while (i < text.size() && IsTagChar(text[i], i == open + 1))
        ++i;
    if (i >= text.size() || text[i] != u'$')
        return false;
    const QString delimiter = text.mid(open, i - open + 1);
    const int close = PosFrom(delimiter, text, i + 2);
    if (close == 0)
        return false;
    const int end = close - 1 + static_cast<int>(delimiter.size());
    AdvanceTo(end);
    Token.Kind = kString;
    SetStringText(Token, end - open);
    return true;
}

void PGSQLScanner::ReadSingleQuoted(TvqToken &Token)
{
    const QString &text = FInput.Text();
    // The literal's pieces [start, end) of the input; a later piece joins its value to the first.
    QString value;
    const int opening = FPos;
    int pieceStart = FPos;
    for (;;) {
        Take();
        TakeWhile([](int C) { return C != '\''; });
        if (FCh < 0) {
            Token.Kind = kNoSym;
            Token.Text = text.mid(opening);
            return;
        }
        Take();
        if (FCh == '\'')
            continue; // a doubled quote
        // A literal continued after blanks holding a line break is the same literal.
        int j = FPos;
        bool lineBreak = false;
        while (j < text.size() && IsBlankUnit(text[j].unicode())) {
            lineBreak = lineBreak || text[j] == u'\n' || text[j] == u'\r';
            ++j;
        }
        if (FCh >= 0 && lineBreak && j < text.size() && text[j] == u'\'') {
            // Drop the closing quote of this piece and the opening quote of the next.
            value += text.mid(pieceStart, FTokenEnd - 1 - pieceStart);
            AdvanceTo(j);
            pieceStart = j + 1;
            continue;
        }
        break;
    }
    Token.Kind = kString;
    // A literal of one piece is the text it stands on.
    if (value.isEmpty())
        SetStringText(Token, FTokenEnd - Token.Position);
    else
        Token.Text = value + text.mid(pieceStart, FTokenEnd - pieceStart);
}

int32_t PGSQLScanner::ScanToken(int16_t State)
{
    switch (State) {
    case sDollar:
        // A '$' that begins no dollar-quoted string.
        Take();
        // The parameter sign alone; the number follows as an Integer.
        if (IsDigit(FCh)) {
            FParameterNumberNext = true;
            return kDollar;
        }
        return ScanIdentifierRest();
    case sB:
    case sE:
    case sU:
        // A word beginning with b, e or u (by, end, union) is a name unless a quote or "&" follows the
        // letter (a letter is never a pending line break, so the next unit is the text's): read as
        // below, the letter with the run after it.
        if (const char16_t next = FInput.PeekUnit(); next == '\'' || next == '&')
            return ScanPrefixed(State);
        [[fallthrough]];
    case sIdent:
        TakeThenWhile<TvqTaken::EndsToken>(kIdentCharAscii, IsIdentChar);
        return kIdentifier;
    case sQuotedIdent: {
        const int start = FPos;
        Take();
        for (;;) {
            if (FCh < 0) {
                FTokenEnd = FInput.Length();
                return kNoSym;
            }
            if (FCh == '"') {
                Take();
                if (FCh != '"')
                    return QuotedNameKind(FTokenEnd - start, kQuotedIdentifier, kNoSym);
            }
            Take();
        }
    }
    case sZero:
        Take();
        // $0: a parameter number too (one the server refuses), not the start of a number.
        if (FParameterNumberNext) {
            FParameterNumberNext = false;
            TakeWhile(IsDigit);
            return kInteger;
        }
        if (FCh == 'x') {
            Take();
            if (FCh != '\'')
                return kNoSym;
            Take();
            TakeWhile(IsHexDigit);
            if (FCh != '\'')
                return kNoSym;
            Take();
            return kHexString;
        }
        return ScanDecimalNumber(kInteger, kFloat, kNoSym);
    case sDigit:
        Take();
        if (FParameterNumberNext) {
            FParameterNumberNext = false;
            TakeWhile(IsDigit);
            return kInteger;
        }
        return ScanDecimalNumber(kInteger, kFloat, kNoSym);
    case sPoint:
        Take();
        if (FCh == '*') {
            Take();
            return kDotStar;
        }
        if (IsDigit(FCh))
            return ScanDecimalFraction(kFloat, kNoSym);
        return kDot;
    case sColon:
        Take();
        if (FCh == ':') {
            Take();
            return kDoubleColon;
        }
        return kColon;
    case sGrave:
        for (int n = 0; n < 3; ++n) {
            if (FCh != '`')
                return kNoSym;
            Take();
        }
        return kString;
    case sOperator:
        while (IsOperatorChar(FCh))
            Take();
        // As a name: the text gives the kind, a keyword's ("=") or kOperator (KindOfWord).
        return kIdentifier;
    default:
        Take();
        return kNoSym;
    }
}

int32_t PGSQLScanner::ScanPrefixed(int16_t State)
{
    switch (State) {
    case sB:
        Take();
        if (FCh == '\'') {
            Take();
            while (FCh == '0' || FCh == '1')
                Take();
            if (FCh != '\'')
                return kNoSym;
            Take();
            return kBitString;
        }
        return ScanIdentifierRest();
    case sE:
        Take();
        if (FCh == '\'')
            return ScanEscapedBody(kEscapeString);
        return ScanIdentifierRest();
    default: // sU
        Take();
        if (FCh == '&') {
            // U& opens a Unicode string only before a quote; elsewhere the U is a name and the & begins an
            // operator, as the server reads "u&1" (u & 1) and "u&+1".
            const QString &text = FInput.Text();
            if (FPos + 1 >= text.size() || text[FPos + 1] != u'\'')
                return kIdentifier;
            Take();
            return ScanEscapedBody(kUnicodeString);
        }
        return ScanIdentifierRest();
    }
}

int32_t PGSQLScanner::ScanIdentifierRest()
{
    TakeWhile(kIdentCharAscii, IsIdentChar);
    return kIdentifier;
}

int32_t PGSQLScanner::ScanEscapedBody(int32_t Kind)
{
    Take();
    for (;;) {
        if (FCh < 0) {
            FTokenEnd = FInput.Length();
            return kNoSym;
        }
        if (FCh == '\\') {
            // In an escape string the backslash takes the next character with it: E'it\'s' is one string.
            Take();
            if (FCh >= 0)
                Take();
            continue;
        }
        if (FCh == '\'') {
            Take();
            if (FCh != '\'')
                return Kind;
        }
        Take();
    }
}

template class TvqScannerReading<PGSQLScanner>;
