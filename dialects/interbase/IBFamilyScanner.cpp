/*
 * Splits SQL text into tokens by start state: a table maps the first character to a state, and the
 * state decides how the rest is read. ReadHeldToken tries the quick ways on a cursor; what they do
 * not take goes on to ReadToken and ScanToken, which work on the scanner's fields. The token kinds
 * and the keyword lookup come from FSpec, so a dialect changes them without changing the
 * automaton. Texts and word kinds pass through FTextCache, which InitStartTable must have given
 * its lookup.
 */
#include "dialects/interbase/IBFamilyScanner.h"

#include "sqlcore/parser/vqKeywordTable.h"

namespace {

// States below sOneChar name a way of reading. From sOneChar up, the state is 1000 plus the kind
// of a one-character token, so named states must stay below 1000 and such a kind must not exceed
// 31767 to fit int16_t.
enum TState : int16_t {
    sNoSym,
    sIdent,
    sX,
    sZero,
    sDigit,
    sQuotedIdent,
    sString,
    sBrace,
    sDot,
    sBang,
    sBar,
    sLess,
    sGreater,
    sQuestion,
    sColon,
    sAt,
    sOneChar = 1000,
};

inline bool IsDigit(int C)
{
    return C >= '0' && C <= '9';
}

inline bool IsLetter(int C)
{
    return C >= 'a' && C <= 'z';
}

// A negative character, the end of the text, matches nothing here, so a run of name characters
// stops there.
inline bool IsIdentChar(int C)
{
    return IsLetter(C) || IsDigit(C) || C == '_' || C == '$';
}

// Its plain ASCII units, for reading names a run at a time.
const TvqAsciiSet kIdentCharAscii = TvqAsciiSet::Of(IsIdentChar);

} // namespace

TvqKeywordTable IBFamilyKeywordTable(const TIBFamilyKeyword *Keywords, std::size_t Count)
{
    TvqKeywordTable table;
    for (std::size_t i = 0; i < Count; ++i)
        table.Add(QString::fromLatin1(Keywords[i].Text), Keywords[i].Kind);
    return table;
}

QStringList TvqIBFamilyScanner::KeywordTexts() const
{
    QStringList words;
    for (int i = 0; i < FSpec.KeywordCount(); ++i)
        words << QString::fromLatin1(FSpec.KeywordText(i));
    return words;
}

void TvqIBFamilyScanner::InitStartTable()
{
    FTextCache.SetLookup(FSpec.Identifier, FSpec.LookupWordKind);
    // Codes 1 to 32 are skipped between tokens, line feed and tab among them; 0 is not.
    for (int c = 1; c <= 32; ++c)
        IgnoreSet().Put(c, true);
    TvqStartTable &t = StartTable();
    // A character not added below starts an invalid token. "_" and "$" are among these: they may
    // continue a name but not begin one.
    t.SetDefaultState(sNoSym);
    // The current character is lower-cased, so the lower-case letters cover both cases.
    for (char16_t c = u'a'; c <= u'z'; ++c)
        t.Add(c, c == u'x' && FSpec.NamedParameters ? sX : sIdent);
    // Without NamedParameters "@" gets no state of its own and stays invalid.
    if (FSpec.NamedParameters) {
        t.Add(u'?', sQuestion);
        t.Add(u':', sColon);
        t.Add(u'@', sAt);
    } else {
        t.Add(u'?', static_cast<int16_t>(sOneChar + FSpec.Question));
        t.Add(u':', static_cast<int16_t>(sOneChar + FSpec.Colon));
    }
    t.Add(u'0', sZero);
    for (char16_t c = u'1'; c <= u'9'; ++c)
        t.Add(c, sDigit);
    t.Add(u'"', sQuotedIdent);
    t.Add(u'\'', sString);
    t.Add(u'{', sBrace);
    t.Add(u'.', sDot);
    t.Add(u'!', sBang);
    t.Add(u'|', sBar);
    t.Add(u'<', sLess);
    t.Add(u'>', sGreater);
    // The kind travels inside the state: if Comma were 7, "," would get state 1007, and ReadToken
    // would subtract 1000 to get 7 back.
    const struct
    {
        char16_t Char;
        int32_t Kind;
    } single[] = {{u';', FSpec.Semicolon}, {u',', FSpec.Comma}, {u'(', FSpec.LParen}, {u')', FSpec.RParen},
                  {u'=', FSpec.Eq},        {u'+', FSpec.Plus},  {u'-', FSpec.Minus},  {u'*', FSpec.Star},
                  {u'/', FSpec.Slash},     {u'~', FSpec.Tilde}};
    for (const auto &s : single)
        t.Add(s.Char, static_cast<int16_t>(sOneChar + s.Kind));
}

void TvqIBFamilyScanner::CheckLiteral(TvqToken &Token)
{
    // A negative answer means the text is no keyword, and the token keeps its kind.
    const int32_t kind = FSpec.LookupKeyword(Token.Text);
    if (kind >= 0)
        Token.Kind = kind;
}

bool TvqIBFamilyScanner::SkipBeforeToken(TvqToken &Token)
{
    // An unclosed "/*" comment is reported where it begins rather than swallowing the rest silently.
    return SkipCommentsAndBlanks(Token, true, FSpec.NoSym);
}

void TvqIBFamilyScanner::ReadHeldToken(TvqToken &Token, TvqCursor &Cursor)
{
    const int unit = Cursor.Ch;
    const int16_t state = GetState(unit);
    // With NamedParameters a word beginning with x has state sX and is not taken here, because it
    // may turn out to be x'...'.
    if (state == sIdent) {
        const QChar *const from = Cursor.At;
        const int length = TakeHeldName(Cursor, kIdentCharAscii, IsIdentChar);
        FTextCache.SetNameText(Token, from, length);
        return;
    }
    // The kind is passed as a lambda because state - sOneChar is a kind only when the state is at
    // least sOneChar.
    if (TakeHeldPunctuationOf(
            Token, Cursor, state >= sOneChar, [&] { return state - sOneChar; }, state == sDot, FSpec.Dot,
            FTextCache))
        return;
    if (state == sString && TakeHeldString(Token, Cursor, FSpec.String, FTextCache))
        return;
    if ((state == sDigit || state == sZero) &&
        TakeHeldNumber(Token, Cursor, FSpec.Integer, FSpec.Float, FTextCache))
        return;
    if (TakeHeldOperator(Token, Cursor, OperatorAt(state, Cursor.At), FTextCache))
        return;
    // ReadToken reads from the fields, so the cursor's position has to be put back before the
    // call.
    PutCursor(Cursor);
    ReadToken(Token, unit);
}

TvqOperatorForm TvqIBFamilyScanner::OperatorAt(int16_t State, const QChar *At) const
{
    // Looks one unit past the operator's first, so that unit must be readable even at the end of
    // the text. "<>" gives two units of NotEqual, "<a" one unit of Less; a lone "!" or "|" gives
    // one invalid unit.
    const char16_t next = At[1].unicode();
    switch (State) {
    case sBang:
        if (next == '<')
            return {2, FSpec.NotLess};
        if (next == '>')
            return {2, FSpec.NotGreater};
        if (next == '=')
            return {2, FSpec.BangEqual};
        return {1, FSpec.NoSym};
    case sBar:
        if (next == '|')
            return {2, FSpec.Concat};
        return {1, FSpec.NoSym};
    case sLess:
        if (next == '=')
            return {2, FSpec.LessEqual};
        if (next == '>')
            return {2, FSpec.NotEqual};
        return {1, FSpec.Less};
    case sGreater:
        if (next == '=')
            return {2, FSpec.GreaterEqual};
        return {1, FSpec.Greater};
    default:
        return {};
    }
}

void TvqIBFamilyScanner::ReadToken(TvqToken &Token, int Unit)
{
    const int16_t state = GetState(Unit);
    if (state >= sOneChar) {
        TakePunctuation(Token, state - sOneChar, FTextCache);
        return;
    }
    // ScanToken has to run before the text is set, since the length is taken from the token's end.
    Token.Kind = ScanToken(state);
    // Words met before share their text and keyword kind (the kind CheckLiteral gives).
    FTextCache.SetText(Token, FInput.Text(), FTokenEnd - Token.Position);
}

int32_t TvqIBFamilyScanner::ScanToken(int16_t State)
{
    switch (State) {
    case sIdent:
        TakeThenWhile<TvqTaken::EndsToken>(kIdentCharAscii, IsIdentChar);
        return FSpec.Identifier;
    // Only a quote directly after the x makes a hexadecimal string; "x1" and "x 'a'" both begin
    // with an ordinary name.
    case sX:
        Take();
        if (FCh == '\'')
            return ScanQuoted('\'', FSpec.HexString);
        return ScanIdentifierRest();
    case sZero:
        Take();
        if (FCh == 'x') {
            Take();
            // At least one hexadecimal digit must follow: "0x1F" is one HexNumber, while "0xg"
            // gives the invalid token "0x", which ends before the g.
            if (!IsDigit(FCh) && !(FCh >= 'a' && FCh <= 'f'))
                return FSpec.NoSym;
            while (IsDigit(FCh) || (FCh >= 'a' && FCh <= 'f'))
                Take();
            return FSpec.HexNumber;
        }
        return ScanDecimalNumber(FSpec.Integer, FSpec.Float, FSpec.NoSym);
    case sDigit:
        Take();
        return ScanDecimalNumber(FSpec.Integer, FSpec.Float, FSpec.NoSym);
    case sQuotedIdent: {
        // The length handed to QuotedNameKind counts both quotes, so "ab" in quotes gives 4. An
        // unclosed name is returned as invalid without that check.
        const int start = FPos;
        const int32_t kind = ScanQuoted('"', FSpec.QuotedIdentifier);
        return kind == FSpec.NoSym ? kind : QuotedNameKind(FTokenEnd - start, kind, FSpec.NoSym);
    }
    case sString:
        return ScanQuoted('\'', FSpec.String);
    case sBrace:
        return ScanDateTime();
    case sDot:
        // ".*" is one token and ".5" a Float; with a blank between, ". *" gives Dot and then Star.
        Take();
        if (FCh == '*') {
            Take();
            return FSpec.DotStar;
        }
        if (IsDigit(FCh))
            return ScanDecimalFraction(FSpec.Float, FSpec.NoSym);
        return FSpec.Dot;
    case sBang:
    case sBar:
    case sLess:
    case sGreater:
        return TakeOperator(OperatorAt(State, FInput.Data() + FPos));
    case sQuestion:
        return ScanParameter(FSpec.QuestionParameter);
    case sColon:
        return ScanParameter(FSpec.ColonParameter);
    case sAt:
        return ScanParameter(FSpec.AtParameter);
    default:
        // The character is taken even though it is invalid, so that scanning moves on.
        Take();
        return FSpec.NoSym;
    }
}

int32_t TvqIBFamilyScanner::ScanIdentifierRest()
{
    TakeWhile(kIdentCharAscii, IsIdentChar);
    return FSpec.Identifier;
}

// From the opening quote Close to the closing one; a doubled quote continues the text. An unclosed text
// is one invalid token running to the end.
int32_t TvqIBFamilyScanner::ScanQuoted(int Close, int32_t Kind)
{
    Take();
    for (;;) {
        if (FCh < 0)
            return FSpec.NoSym;
        // In 'it''s' the first quote of the pair is taken, the second still equals Close, and the
        // Take at the loop's end consumes it. After the last quote another character follows, and
        // Kind is returned.
        if (FCh == Close) {
            Take();
            if (FCh != Close)
                return Kind;
        }
        Take();
    }
}

// { [blank] d|t|ts [blank] [n] '...' [blank] }
int32_t TvqIBFamilyScanner::ScanDateTime()
{
    // Each blank is optional and at most one is taken, so two in a row make the literal invalid,
    // as does a line feed, which IsBlank leaves out. On a mismatch the characters taken so far
    // form the invalid token.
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
        return FSpec.NoSym;
    }
    if (IsBlank())
        Take();
    if (FCh == 'n')
        Take();
    // ScanQuoted is called within the condition for its effect too: it takes the whole quoted
    // text, and the scan goes on behind it.
    if (FCh != '\'' || ScanQuoted('\'', FSpec.DateTimeLiteral) == FSpec.NoSym)
        return FSpec.NoSym;
    if (IsBlank())
        Take();
    if (FCh != '}')
        return FSpec.NoSym;
    Take();
    return FSpec.DateTimeLiteral;
}

// The sign, then a name (possibly empty) of letters, digits, "_", "$" and "#", or a double-quoted name.
int32_t TvqIBFamilyScanner::ScanParameter(int32_t Kind)
{
    Take();
    // A quoted name that is never closed gives NoSym instead of Kind.
    if (FCh == '"')
        return ScanQuoted('"', Kind);
    // kIdentCharAscii is not used here because it lacks "#", which only parameter names may
    // contain.
    TakeWhile([](int C) { return IsIdentChar(C) || C == '#'; });
    return Kind;
}

// The header declares this instantiation extern, so it is made here, after the inline members that
// the reading loop needs.
template class TvqScannerReading<TvqIBFamilyScanner>;
