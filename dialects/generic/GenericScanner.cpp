/*
 * Splits SQL text into tokens with an automaton that a dialect's spec drives. The start state of a
 * token's first character picks the path: ReadHeldToken reads the frequent forms from the cursor
 * and leaves the others to ReadToken, which goes through ScanToken to the Scan methods. These take
 * characters, move FTokenEnd and return a kind; the text is then cut from the input and words are
 * looked up as keywords. Malformed forms become NoSym tokens. The spec must be filled in before
 * the scanner is built, since the constructor copies its start states and derives the name set
 * from it.
 */
#include "dialects/generic/GenericScanner.h"

#include <vector>

namespace {

inline bool IsDigit(int C)
{
    return C >= '0' && C <= '9';
}

// Tests lower-case letters only, because the current character is already lower-cased: the F of
// 0x1F arrives as f.
inline bool IsHexDigit(int C)
{
    return IsDigit(C) || (C >= 'a' && C <= 'f');
}

// Text holds exactly the Length units at Chars. Token texts are short: a plain loop beats a call.

} // namespace

TvqGenericScannerSpec::TvqGenericScannerSpec()
{
    // NUL keeps gsIdent, as the loop below starts at 1.
    for (int16_t &s : AsciiStates)
        s = gsIdent;
    // Reached only with ignoring switched off: a blank begins no token.
    for (int c = 1; c <= 32; ++c)
        AsciiStates[c] = gsInvalid;
}

// Each character sets one bit of IdentChars: '0' (48) is bit 48 of the first word, '_' (95) is bit
// 31 of the second.
void TvqGenericScannerSpec::SetUsualIdentChars()
{
    for (char c = 'a'; c <= 'z'; ++c)
        SetIdentChar(c);
    for (char c = 'A'; c <= 'Z'; ++c)
        SetIdentChar(c);
    for (char c = '0'; c <= '9'; ++c)
        SetIdentChar(c);
    SetIdentChar('_');
    SetIdentChar('\0');
}

// Overwrites the entries it names, so a dialect that wants another state for one of these
// characters must set it after this call.
void TvqGenericScannerSpec::SetUsualStartStates()
{
    AsciiStates[int('!')] = gsBang;
    AsciiStates[int('|')] = gsBar;
    AsciiStates[int('<')] = gsLess;
    AsciiStates[int('>')] = gsGreater;
    AsciiStates[int('"')] = gsDoubleQuote;
    AsciiStates[int('\'')] = gsSingleQuote;
    AsciiStates[int('{')] = gsBrace;
    AsciiStates[int('.')] = gsDot;
    AsciiStates[int('0')] = gsZero;
    for (int c = '1'; c <= '9'; ++c)
        AsciiStates[c] = gsDigit;
    // Read as a name like gsIdent; the separate state also switches on END-EXEC, which
    // ScanAfterHyphen tests for.
    AsciiStates[int('e')] = gsE;
}

void TvqGenericScanner::InitStartTable()
{
    FTextCache.SetLookup(FSpec.Identifier, FSpec.LookupKeyword);
    for (int c = 1; c <= 32; ++c)
        IgnoreSet().Put(c, true);
    TvqStartTable &t = StartTable();
    t.SetDefaultState(gsIdent);
    // Only the entries that differ from the default are added. NUL is left out and so takes the
    // default, gsIdent.
    for (char16_t c = 1; c < 128; ++c)
        if (FSpec.AsciiStates[c] != gsIdent)
            t.Add(c, FSpec.AsciiStates[c]);
}

void TvqGenericScanner::SetTokenText(TvqToken &Token)
{
    // The length comes from FTokenEnd, not FPos, which may already stand past blanks that follow
    // the token.
    FTextCache.SetText(Token, FInput.Text(), FTokenEnd - Token.Position);
}

int32_t TvqGenericScanner::ScanWord()
{
    const int start = FPos;
    TakeThenWhile<TvqTaken::EndsToken>(FIdentAscii, [this](int C) { return IsIdentChar(C); });
    // A name followed right after it (no blank stepped over) by one "-" (two begin a comment): END-EXEC,
    // or a hyphenated word. Looked at only then, so that the run of a name is read in one place.
    if (FCh == '-' && FPos == FTokenEnd && FInput.Peek() != '-') [[unlikely]]
        return ScanAfterHyphen(start);
    return FSpec.Identifier;
}

bool TvqGenericScanner::SkipBeforeToken(TvqToken &Token)
{
    // An unclosed "/*" comment is reported where it begins rather than swallowing the rest silently.
    return SkipCommentsAndBlanks(Token, false, FSpec.NoSym);
}

// Every shortcut here must yield the token that the Scan methods would give for the same text,
// because a form a shortcut declines falls through to ReadToken.
void TvqGenericScanner::ReadHeldToken(TvqToken &Token, TvqCursor &Cursor)
{
    const int unit = Cursor.Ch;
    const int16_t state = FAsciiStates[unit];
    // As ScanWord reads names.
    if (state == gsIdent || state == gsE) {
        const QChar *const from = Cursor.At;
        const int length = TakeHeldName(Cursor, FIdentAscii, [this](int C) { return IsIdentChar(C); });
        if (NameEndsInFields(Cursor, from + length, '-')) [[unlikely]] {
            // The fields stand just after the name here, so this is the hyphen test of ScanWord,
            // with Token.Position as the name's start.
            Token.Kind = FCh == '-' && FPos == FTokenEnd && FInput.Peek() != '-'
                             ? ScanAfterHyphen(Token.Position)
                             : FSpec.Identifier;
            SetTokenText(Token);
            return;
        }
        FTextCache.SetNameText(Token, from, length);
        return;
    }
    if (TakeHeldPunctuationOf(
            Token, Cursor, state >= gsOneCharState, [&] { return state - gsOneCharState; }, state == gsDot,
            FSpec.Dot, FTextCache))
        return;
    if (state == gsSingleQuote && TakeHeldString(Token, Cursor, FSpec.String, FTextCache))
        return;
    if ((state == gsDigit || state == gsZero) &&
        TakeHeldNumber(Token, Cursor, FSpec.Integer, FSpec.Real, FTextCache))
        return;
    if (TakeHeldOperator(Token, Cursor, OperatorAt(state, Cursor.At), FTextCache))
        return;
    // A word that begins with a string prefix but is no string, as ScanPrefixedWord reads it: a name, its
    // hyphen not looked at.
    if (static_cast<unsigned>(state - gsNationalPrefix) <= unsigned(gsHexPrefix - gsNationalPrefix) &&
        Cursor.At[1] != u'\'' && (state != gsUnicodePrefix || Cursor.At[1] != u'&')) {
        const QChar *const from = Cursor.At;
        const int length = TakeHeldName(Cursor, FIdentAscii, [this](int C) { return IsIdentChar(C); });
        FTextCache.SetNameText(Token, from, length);
        return;
    }
    // The Scan methods work on the fields, so the cursor must be written back before ReadToken
    // runs.
    PutCursor(Cursor);
    ReadToken(Token, unit);
}

// Looks one unit ahead and takes nothing. At[1] must be readable even when At is the last
// character of the text.
TvqOperatorForm TvqGenericScanner::OperatorAt(int16_t State, const QChar *At) const
{
    const char16_t next = At[1].unicode();
    switch (State) {
    case gsBang:
        if (next == '=')
            return {2, FSpec.BangEqual};
        if (next == '>' && FSpec.NotGreater >= 0)
            return {2, FSpec.NotGreater};
        if (next == '<' && FSpec.NotLess >= 0)
            return {2, FSpec.NotLess};
        return {1, FSpec.Bang >= 0 ? FSpec.Bang : FSpec.NoSym};
    case gsBar:
        if (next == '|')
            return {2, FSpec.Concat};
        return {1, FSpec.Bar >= 0 ? FSpec.Bar : FSpec.NoSym};
    case gsEq:
        // The optional forms are tested against -1 first, so that an absent one falls back to the
        // shorter operator: without ShiftLeft, "<<" is read as two Less tokens.
        if (next == '=' && FSpec.EqEq >= 0)
            return {2, FSpec.EqEq};
        if (next == '>' && FSpec.EqGreater >= 0)
            return {2, FSpec.EqGreater};
        return {1, FSpec.Eq};
    case gsLess:
        if (next == '<' && FSpec.ShiftLeft >= 0)
            return {2, FSpec.ShiftLeft};
        if (next == '>')
            return {2, FSpec.NotEqual};
        if (next == '=')
            return {2, FSpec.LessEqual};
        return {1, FSpec.Less};
    case gsGreater:
        if (next == '=')
            return {2, FSpec.GreaterEqual};
        if (next == '>' && FSpec.ShiftRight >= 0)
            return {2, FSpec.ShiftRight};
        return {1, FSpec.Greater};
    default:
        // No units tells ReadHeldToken that this is not an operator, and it goes on to the other
        // forms.
        return {};
    }
}

void TvqGenericScanner::ReadToken(TvqToken &Token, int Unit)
{
    const int16_t state = StartState(Unit);
    // The kind is packed into the state: SetOneChar with kind 7 stores 1007, and 1007 - 1000 gives
    // 7 back.
    if (state >= gsOneCharState) {
        TakePunctuation(Token, state - gsOneCharState, FTextCache);
        return;
    }
    // The kind is stored before SetTokenText, which may replace the identifier kind with a
    // keyword's.
    Token.Kind = ScanToken(state);
    SetTokenText(Token);
}

int32_t TvqGenericScanner::ScanToken(int16_t State)
{
    switch (State) {
    case gsIdent:
    case gsE:
        return ScanWord();
    case gsBang:
    case gsBar:
    case gsEq:
    case gsLess:
    case gsGreater:
        return TakeOperator(OperatorAt(State, FInput.Data() + FPos));
    case gsAt:
        return ScanAtParameter();
    case gsNamedParameter:
        return ScanNamedParameter();
    case gsNationalPrefix:
        return ScanPrefixedWord(false, FSpec.NationalString);
    case gsUnicodePrefix:
        return ScanPrefixedWord(true, FSpec.UnicodeString);
    case gsHexPrefix:
        return ScanPrefixedWord(false, FSpec.HexString);
    case gsBracket:
        return ScanQuoted(u']', FSpec.BracketedIdentifier);
    case gsDoubleQuote:
        return ScanQuoted(u'"', FSpec.QuotedIdentifier);
    case gsBackQuote:
        return ScanQuoted(u'`', FSpec.BackquotedIdentifier);
    case gsSingleQuote:
        return ScanQuoted(u'\'', FSpec.String);
    case gsBrace:
        return ScanOdbcLiteral();
    case gsDot:
        // What follows the dot decides: ".5" is a real number, ".*" is one DotStar token, and in
        // ".a" the dot stands alone.
        Take();
        if (IsDigit(FCh))
            return ScanDecimalFraction(FSpec.Real, FSpec.NoSym);
        if (FCh == '*') {
            Take();
            return FSpec.DotStar;
        }
        return FSpec.Dot;
    case gsZero:
        return ScanNumber(true);
    case gsDigit:
        return ScanNumber(false);
    default:
        // The character is taken even though it begins nothing, so that reading moves on.
        Take();
        return FSpec.NoSym;
    }
}

int32_t TvqGenericScanner::ScanAfterHyphen(int Start)
{
    // The length test comes first because IsEnd reads three units without checking. END is tried
    // before the dialect's hyphenated words.
    if (FTokenEnd - Start == 3 && FSpec.AsciiStates[int('e')] == gsE && IsEnd(Start))
        return ScanEndExec();
    if (FSpec.HyphenatedWordCount > 0)
        return ScanHyphenatedWord(Start);
    return FSpec.Identifier;
}

bool TvqGenericScanner::IsEnd(int Start) const
{
    const QChar *const word = FInput.Data() + Start;
    return LowerAscii(word[0].unicode()) == 'e' && LowerAscii(word[1].unicode()) == 'n' &&
           LowerAscii(word[2].unicode()) == 'd';
}

int32_t TvqGenericScanner::ScanEndExec()
{
    Take();
    for (char c : {'e', 'x', 'e', 'c'}) {
        // The mismatching character stays outside the invalid token: "end-exit" gives "end-ex",
        // and reading resumes at "i".
        if (FCh != c)
            return FSpec.NoSym;
        Take();
    }
    return FSpec.EndExec;
}

int32_t TvqGenericScanner::ScanHyphenatedWord(int Start)
{
    const int nameLength = FTokenEnd - Start;
    // The words whose part before their first hyphen is the name read, kept on the stack: most names
    // before a hyphen are none of them (a minus between operands).
    constexpr int kOnStack = 64;
    const char *onStack[kOnStack];
    std::vector<const char *> onHeap;
    const char **candidates = onStack;
    if (FSpec.HyphenatedWordCount > kOnStack) {
        // Each word is added at most once, so room for HyphenatedWordCount pointers is enough.
        onHeap.resize(static_cast<std::size_t>(FSpec.HyphenatedWordCount));
        candidates = onHeap.data();
    }
    int count = 0;
    // A word whose first letter differs from the name's (most of them) is passed with one compare.
    const QChar *const name = FInput.Data() + Start;
    const int first = LowerAscii(name[0].unicode());
    for (int i = 0; i < FSpec.HyphenatedWordCount; ++i) {
        const char *word = FSpec.HyphenatedWords[i];
        if (LowerAscii(word[0]) != first)
            continue;
        int n = 0;
        while (n < nameLength && word[n] != '\0' && word[n] != '-' &&
               LowerAscii(name[n].unicode()) == LowerAscii(word[n]))
            ++n;
        // The name must fill the whole part before the first hyphen: for the word "foo-bar", the
        // name "foo" is a candidate and "fo" is not.
        if (n == nameLength && word[n] == '-')
            candidates[count++] = word;
    }
    if (count == 0)
        return FSpec.Identifier;
    // Every candidate has the current character at place typed; take it and keep those that go on.
    int typed = nameLength;
    // On "foo-bar+" with the word "foo-bar", typed goes from 3 to 7, where the word has ended and
    // nothing is kept. The candidates of the last successful step then stay in place, because
    // count is lowered only when some were kept; the search below needs them.
    for (;;) {
        Take();
        ++typed;
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const char *word = candidates[i];
            if (word[typed] != '\0' && FCh >= 0 && LowerAscii(word[typed]) == FCh)
                candidates[kept++] = word;
        }
        if (kept == 0)
            break;
        count = kept;
    }
    // The candidates are pointers without an index, so the list is searched again for i, which
    // gives the kind. A candidate counts only if it ends exactly at typed: "foo-b+" stops at 5,
    // inside the word, and is invalid.
    for (int i = 0; i < FSpec.HyphenatedWordCount; ++i)
        for (int c = 0; c < count; ++c)
            if (candidates[c] == FSpec.HyphenatedWords[i] && candidates[c][typed] == '\0')
                return FSpec.FirstHyphenatedKind + i;
    return FSpec.NoSym;
}

int32_t TvqGenericScanner::ScanAtParameter()
{
    Take();
    TakeWhile(FIdentAscii, [this](int C) { return IsIdentChar(C); });
    return FSpec.AtParameter;
}

int32_t TvqGenericScanner::ScanNamedParameter()
{
    // The kind is chosen before Take, which replaces the prefix in FCh.
    const int32_t kind = FCh == '?'   ? FSpec.QuestionParameter
                         : FCh == ':' ? FSpec.ColonParameter
                                      : FSpec.AmpParameter;
    Take();
    if (FCh == '"')
        return ScanQuoted(u'"', kind);
    TakeWhile(FIdentAscii, [this](int C) { return IsIdentChar(C); });
    return kind;
}

int32_t TvqGenericScanner::ScanPrefixedWord(bool Ampersand, int32_t Kind)
{
    Take();
    if (Ampersand && FCh == '&') {
        Take();
        if (FCh != '\'')
            return FSpec.NoSym;
    }
    if (FCh == '\'') {
        // Scanned as a plain String so that ScanQuoted skips its check for quoted names. Only
        // success is mapped to the prefixed kind; NoSym for an unclosed string passes through.
        const int32_t kind = ScanQuoted(u'\'', FSpec.String);
        return kind == FSpec.String ? Kind : kind;
    }
    TakeWhile(FIdentAscii, [this](int C) { return IsIdentChar(C); });
    return FSpec.Identifier;
}

// A doubled closing character belongs to the content: in 'it''s' the second quote makes the loop
// go on, and the one after s ends the token. The text keeps both quotes as written.
int32_t TvqGenericScanner::ScanQuoted(char16_t Close, int32_t Kind)
{
    const int start = FPos;
    Take();
    for (;;) {
        // Up to the next closing character a run at a time (none is a letter, so the lower-cased
        // current character is it exactly where the written one is).
        TakeWhile([Close](int C) { return C != Close; });
        if (FCh < 0) {
            // Unclosed: the token is stretched to the end of the input, so the whole rest becomes
            // one invalid token.
            FTokenEnd = FInput.Length();
            return FSpec.NoSym;
        }
        Take();
        // A string may be empty, so only names go through QuotedNameKind. The length passed counts
        // both quotes, 2 for an empty name.
        if (FCh != Close)
            return Kind == FSpec.String ? Kind : QuotedNameKind(FTokenEnd - start, Kind, FSpec.NoSym);
        Take();
    }
}

// Accepts d, t or ts, then an optional n and a quoted string, as in {ts n'x'}. At most one blank
// is allowed at each of three places, so two in a row make the token invalid. The string's content
// is not checked.
int32_t TvqGenericScanner::ScanOdbcLiteral()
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
        return FSpec.NoSym;
    }
    if (IsBlank())
        Take();
    if (FCh == 'n')
        Take();
    if (FCh != '\'')
        return FSpec.NoSym;
    if (ScanQuoted(u'\'', FSpec.String) != FSpec.String)
        return FSpec.NoSym;
    if (IsBlank())
        Take();
    if (FCh != '}')
        return FSpec.NoSym;
    Take();
    return FSpec.OdbcLiteral;
}

int32_t TvqGenericScanner::ScanNumber(bool StartsWithZero)
{
    Take();
    // "0x" needs at least one hexadecimal digit, else it is an invalid token; 0x1F is a
    // HexInteger. Any other number starting with zero is read as a decimal.
    if (StartsWithZero && FCh == 'x') {
        Take();
        if (!IsHexDigit(FCh))
            return FSpec.NoSym;
        TakeWhile(IsHexDigit);
        return FSpec.HexInteger;
    }
    return ScanDecimalNumber(FSpec.Integer, FSpec.Real, FSpec.NoSym);
}

void TvqGenericScanner::CheckLiteral(TvqToken &Token)
{
    // LookupKeyword returns the identifier kind for a text that is no keyword, so the result can
    // be stored without a test.
    Token.Kind = FSpec.LookupKeyword(Token.Text.constData(), static_cast<int>(Token.Text.size()));
}

QStringList TvqGenericScanner::KeywordTexts() const
{
    QStringList words;
    // A spec without KeywordText yields an empty list; one that sets it must set KeywordCount too.
    for (int i = 0; FSpec.KeywordText && i < FSpec.KeywordCount(); ++i)
        words << QString::fromLatin1(FSpec.KeywordText(i));
    return words;
}

// Matches the extern template in the header. It stands at the end of this file because the reading
// loop inlines private methods defined above.
template class TvqScannerReading<TvqGenericScanner>;
