// TvqBaseScanner: the engine every dialect scanner derives from. It reads the text one UTF-16 unit at
// a time (line breaks folded to CR, lines and columns counted, a lower-cased copy for the automaton),
// and tokenises a whole text before parsing starts.
#pragma once

#include "sqlcore/parser/vqScannerSupport.h"
#include "sqlcore/parser/vqToken.h"

#include <QStringList>
#include <memory>
#include <new>
#include <vector>

// Whether what a Take reads ends its token, the reader looking no further at what follows it: then one
// blank to skip after it, before a unit that begins a token, is stepped over in the same reading, as the
// next token's AtTokenAfterOneBlank would, without the blank read on its own first.
enum class TvqTaken {
    Open,      // the reader may look at what follows
    EndsToken, // see above
};

// An operator as its first unit and those after it give it: how many units it takes and its kind. No
// units where the state of its first unit leaves the token to the long way (a parameter, say).
struct TvqOperatorForm
{
    int Length = 0;
    int32_t Kind = 0;
};

// What a comment probe found at the current character.
enum class TvqCommentProbe {
    NotComment, // the scanner is back where it was
    Skipped,    // the comment is consumed; its line breaks come as pending CRs
    Unclosed,   // "/*" without "*/": the rest of the text is consumed, see MakeUnclosedCommentToken
};

class TvqBaseScanner
{
public:
    TvqBaseScanner();
    virtual ~TvqBaseScanner();
    TvqBaseScanner(const TvqBaseScanner &) = delete;
    TvqBaseScanner &operator=(const TvqBaseScanner &) = delete;

    // Tokenises Text into the token list, which then ends with exactly one end token (kind 0, "EOF").
    void ScanText(const QString &Text);
    int TokenCount() const { return FTokenCount; }
    // The token at Index; any index outside the list gives the last (end) token. Only valid after
    // ScanText.
    TvqToken *GetToken(int Index) const
    {
        if (Index < 0 || Index >= FTokenCount)
            return FTokenCount == 0 ? EndOfNothing() : TokenAt(FTokenCount - 1);
        return TokenAt(Index);
    }

    // The tables the tokens are kept in (kTokenBlock tokens each, see TokenAt), for a reader that looks
    // up many tokens by index without a call each (the replay).
    TvqToken *const *TokenBlocks() const { return FTokenBlocks.data(); }
    static constexpr int kTokenBlockShift = 11;
    static constexpr int kTokenBlock = 1 << kTokenBlockShift;

    // Grows by one with every ScanText, so that a parser reusing this scanner sees a new text.
    uint32_t ScanGeneration() const { return FScanGeneration; }

    bool SkipComments() const { return FSkipComments; }
    void SetSkipComments(bool Value)
    {
        FSkipComments = Value;
        FBeforeTokenStale = true;
    }
    bool SkipIgnoreChars() const { return FSkipIgnoreChars; }
    void SetSkipIgnoreChars(bool Value)
    {
        FSkipIgnoreChars = Value;
        FBeforeTokenStale = true;
    }

    // What is put in the set is seen from the next ScanText on.
    TvqCharSet &IgnoreSet()
    {
        FBeforeTokenStale = true;
        return FIgnoreSet;
    }
    TvqStartTable &StartTable() { return FStartTable; }
    // A plain ASCII unit (not a letter) that begins a comment of the dialect, as "#" in MySQL: a token
    // after one blank is not looked for at it, so that the dialect's skip of blanks and comments meets it.
    void SetCommentStart(char16_t Unit)
    {
        FCommentStart = Unit;
        FBeforeTokenStale = true;
    }

    // The words CheckLiteral takes for keywords, lower case; for tools that list a dialect's vocabulary
    // (the fuzzing dictionaries). None unless the dialect lists them.
    virtual QStringList KeywordTexts() const { return {}; }

protected:
    // The dialect compares the lower-cased text with its keywords and sets the kind of a keyword.
    virtual void CheckLiteral(TvqToken &Token) = 0;
    // Fills the ignore set, the start table's pairs and its default state. Runs once, before the first
    // scan (a constructor cannot call the dialect's override).
    virtual void InitStartTable() = 0;
    // The loop of ScanText, from the current character: ReadTokensBy with the dialect's reading of one
    // token, called directly, so that a token costs no call through the table and the reading may be
    // inlined into the loop.
    virtual void ReadTokens() = 0;
    // Appends a fresh token (kind 0, no text) and has Read read the token at the current character into
    // it, until the end of the text gives kind 0.
    template <class TRead> [[gnu::always_inline]] void ReadTokensBy(TRead Read)
    {
        for (;;) {
            TvqToken &token = AppendToken();
            Read(token);
            if (token.Kind == 0)
                break;
        }
    }

    // The loop the dialect scanners read with (TvqScannerReading): a token that follows no blank or one,
    // and no comment (most), is made at once where it starts, its kind 0 and text null; before any other,
    // Skip(Token), on a fresh Token, skips blanks and comments and says whether it made Token itself (an
    // unclosed comment). Read(Token, Unit) then reads the token at the current character, never the end
    // of the text, into the token made there; Unit is the current character (FCh), handed over in a
    // register, as the token's stores would have it read again. The end of the text gives the end token
    // (kind 0), as does a Read that leaves the kind 0.
    template <class TSkip, class TRead>
    [[gnu::always_inline]] void ReadStartedTokensBy(TSkip Skip, TRead Read)
    {
        for (;;) {
            TvqToken *const place = NextTokenPlace();
            int unit = UnitAtTokenAfterOneBlank();
            if (unit < 0) [[unlikely]] {
                // At the end there is nothing to skip (most texts end right after their last token).
                if (FCh < 0) {
                    ::new (place) TvqToken(0, FPos, FPos - FLineStart + 1, FLine);
                    break;
                }
                ::new (place) TvqToken();
                if (Skip(*place))
                    continue;
                if (FCh < 0) {
                    StartTokenHere(*place);
                    break;
                }
                unit = FCh;
                // The fresh token, its text null, is made again below where it starts.
            }
            TvqToken &token = *::new (place) TvqToken(0, FPos, FPos - FLineStart + 1, FLine);
            Read(token, unit);
            if (token.Kind == 0)
                break;
        }
    }

    // The read position of the token loop while tokens follow one another with one blank or none
    // between them (most do), kept in registers rather than in the fields: At is the current unit, a
    // plain ASCII one above 13 that begins a token, and Ch its lower-cased value, with no line break
    // pending. Ch below 0 says the fields hold the position instead (FPos, FCh...), as after a token read
    // the long way. A line break (folded, or pending after a comment) or a unit beyond ASCII is never
    // held: the fields alone say what it stands for.
    struct TvqCursor
    {
        const QChar *At;
        int Ch;
    };
    // The loop of a scanner that reads with a held cursor (TvqScannerReading, for a scanner with
    // ReadHeldToken): as ReadStartedTokensBy, but Read(Token, Cursor) is handed the cursor at the token's
    // first unit and the token already made there. A Read that ends its token at a unit that begins the
    // next one (after one blank or none) leaves the cursor there (EndTokenAt), and the next token is made
    // without the fields read or written; any other puts the cursor in the fields first (PutCursor) and
    // reads the long way. A token left with a held cursor is never the end token. A token that begins
    // at a unit the cursor cannot stand at (a line break, a unit beyond ASCII) is read by ReadLong(Token,
    // Unit), as ReadStartedTokensBy's Read.
    template <class TSkip, class TRead, class TReadLong>
    [[gnu::always_inline]] void ReadHeldTokensBy(TSkip Skip, TRead Read, TReadLong ReadLong)
    {
        const QChar *const data = FInput.Data();
        for (;;) {
            TvqToken *place = NextTokenPlace();
            int unit = UnitAtTokenAfterOneBlank();
            if (unit < 0) [[unlikely]] {
                if (FCh < 0) {
                    ::new (place) TvqToken(0, FPos, FPos - FLineStart + 1, FLine);
                    break;
                }
                ::new (place) TvqToken();
                if (Skip(*place))
                    continue;
                if (FCh < 0) {
                    StartTokenHere(*place);
                    break;
                }
                unit = FCh;
            }
            if (static_cast<unsigned>(unit - 14) >= kAsciiUnits - 14) [[unlikely]] {
                TvqToken &token = *::new (place) TvqToken(0, FPos, FPos - FLineStart + 1, FLine);
                ReadLong(token, unit);
                if (token.Kind == 0)
                    break;
                continue;
            }
            TvqCursor cursor{data + FPos, unit};
            for (;;) {
                const int pos = static_cast<int>(cursor.At - data);
                TvqToken &token = *::new (place) TvqToken(0, pos, pos - FLineStart + 1, FLine);
                Read(token, cursor);
                if (cursor.Ch < 0) {
                    if (token.Kind == 0)
                        return;
                    break;
                }
                place = NextTokenPlace();
            }
        }
    }
    // Puts a held cursor in the fields, for a reading the long way: Take, NextCh and the others then go on
    // from its unit. The cursor is no longer held.
    void PutCursor(TvqCursor &Cursor)
    {
        const int pos = static_cast<int>(Cursor.At - FInput.Data());
        FPos = pos;
        FInput.SetPosWithin(pos + 1);
        FSourceCh = Cursor.At->unicode();
        FCh = Cursor.Ch;
        Cursor.Ch = -1;
    }
    // The token read from a held cursor ends before At: the cursor moves to At when a token begins there,
    // or to the unit after it when At is one blank before one, as the next token's head would step. Else
    // the unit before At (the token's last) is put in the fields and taken, as Take() would, for the long
    // way.
    [[gnu::always_inline]] void EndTokenAt(TvqCursor &Cursor, const QChar *At)
    {
        const unsigned unit = At[0].unicode();
        if (unit < kAsciiUnits) {
            const unsigned written = FWrittenBefore[unit];
            if (written < kAsciiUnits) {
                Cursor = {At, static_cast<int>(written)};
                return;
            }
            // The unit after the blank is read only after a blank, as the zero unit may end the text.
            if (written == kWrittenSkipped) {
                const unsigned next = At[1].unicode();
                if (next < kAsciiUnits && FWrittenBefore[next] < kAsciiUnits) {
                    Cursor = {At + 1, static_cast<int>(FWrittenBefore[next])};
                    return;
                }
            }
        }
        TakeUpTo(At);
        Cursor.Ch = -1;
    }
    // The long way of EndTokenAt, out of line (given the cursor, it would keep it in memory). At the end
    // of the text, where most texts' last token ends, FCh is -1 at once, without a reading.
    [[gnu::noinline]] void TakeUpTo(const QChar *At);
    // A name read from a held cursor: its first unit whatever it is, then the run of units Ascii holds
    // (TvqAsciiSet::Of (Accept)), then, when the run ends at a unit that is not plain ASCII above 13, the
    // long way with Accept from there. Gives the name's length; the cursor ends it as EndTokenAt does.
    template <class TAccept>
    [[gnu::always_inline]] int TakeHeldName(TvqCursor &Cursor, const TvqAsciiSet &Ascii, TAccept Accept)
    {
        const QChar *const from = Cursor.At;
        const QChar *const at =
            RunEnd(from + 1, [&Ascii](unsigned C) { return C < kAsciiUnits && Ascii.Contains(C); });
        EndTokenAt(Cursor, at);
        if (Cursor.Ch >= 0) [[likely]]
            return static_cast<int>(at - from);
        if (FSourceCh <= 13 || FSourceCh >= kAsciiUnits)
            TakeWhile(Ascii, Accept);
        return FTokenEnd - static_cast<int>(from - FInput.Data());
    }
    // After TakeHeldName, for a dialect that looks at what directly follows some names: true when the
    // reading is in the fields, or when the cursor is held at one of Units right after the name (at End,
    // no blank between), which is then put in the fields with the name taken (FTokenEnd), as
    // TakeThenWhile would have left them.
    template <class... TUnits>
    [[gnu::always_inline]] bool NameEndsInFields(TvqCursor &Cursor, const QChar *End, TUnits... Units)
    {
        if (Cursor.Ch < 0)
            return true;
        if (Cursor.At != End || ((Cursor.Ch != Units) && ...)) [[likely]]
            return false;
        PutCursor(Cursor);
        FTokenEnd = FPos;
        return true;
    }
    // A token of one punctuation unit read from a held cursor, as TakePunctuation.
    template <class TTexts>
    [[gnu::always_inline]] void TakeHeldPunctuation(TvqToken &Token, TvqCursor &Cursor, int32_t Kind,
                                                    const TTexts &Texts)
    {
        const char16_t unit = Cursor.At->unicode();
        EndTokenAt(Cursor, Cursor.At + 1);
        Token.Kind = Kind;
        Texts.SetPunctuationText(Token, unit);
    }
    // Punctuation read from a held cursor, as ScanToken reads it: a one-unit token (OneChar; its kind from
    // KindOf, asked only then) or a dot (Dot) before neither a digit nor "*", which would make it part of a
    // number or of a qualified star. False, with nothing read, for any other unit.
    template <class TKindOf, class TTexts>
    [[gnu::always_inline]] bool TakeHeldPunctuationOf(TvqToken &Token, TvqCursor &Cursor, bool OneChar,
                                                      TKindOf KindOf, bool Dot, int32_t DotKind,
                                                      const TTexts &Texts)
    {
        if (OneChar) {
            TakeHeldPunctuation(Token, Cursor, KindOf(), Texts);
            return true;
        }
        if (Dot) {
            const int next = Cursor.At[1].unicode();
            if (!(next >= '0' && next <= '9') && next != '*') {
                TakeHeldPunctuation(Token, Cursor, DotKind, Texts);
                return true;
            }
        }
        return false;
    }
    // A token of Length units from a held cursor (an operator, a number), of Kind, its text through Texts
    // (the scanner's token text cache) as the long way sets it.
    template <class TTexts>
    [[gnu::always_inline]] void TakeHeldUnits(TvqToken &Token, TvqCursor &Cursor, int Length, int32_t Kind,
                                              TTexts &Texts)
    {
        EndTokenAt(Cursor, Cursor.At + Length);
        Token.Kind = Kind;
        Texts.SetText(Token, FInput.Text(), Length);
    }
    // A token read from a held cursor of its first unit and the run after it of the units InRun holds for
    // (plain ASCII above 13 only): the cursor ends it as EndTokenAt does. Gives the run's end.
    template <class TInRun> [[gnu::always_inline]] const QChar *TakeHeldRun(TvqCursor &Cursor, TInRun InRun)
    {
        const QChar *const at = RunEnd(Cursor.At + 1, InRun);
        EndTokenAt(Cursor, at);
        return at;
    }
    // The operator Form read from a held cursor: false, with nothing read, where it has no units.
    template <class TTexts>
    [[gnu::always_inline]] bool TakeHeldOperator(TvqToken &Token, TvqCursor &Cursor, TvqOperatorForm Form,
                                                 TTexts &Texts)
    {
        if (Form.Length == 0)
            return false;
        TakeHeldUnits(Token, Cursor, Form.Length, Form.Kind, Texts);
        return true;
    }
    // The operator Form read the long way, from its first unit (the current one): its kind.
    int32_t TakeOperator(TvqOperatorForm Form)
    {
        for (int i = 0; i < Form.Length; ++i)
            Take();
        return Form.Kind;
    }
    // A decimal number read from a held cursor at its first digit, as ScanDecimalNumber reads one where
    // it ends at neither a point nor an exponent, or has digits after either: Integer, or Real with a
    // fraction or an exponent. False, with nothing read, for the other forms ("1.", "1e", "1e+", a digit
    // before "x", which may begin a hexadecimal number): the long way reads them.
    template <class TTexts>
    [[gnu::always_inline]] bool TakeHeldNumber(TvqToken &Token, TvqCursor &Cursor, int32_t Integer,
                                               int32_t Real, TTexts &Texts)
    {
        const auto digit = [](unsigned C) { return C - '0' < 10u; };
        const QChar *const from = Cursor.At;
        const QChar *at = RunEnd(from + 1, digit);
        int32_t kind = Integer;
        // A letter as written: "E" and "X" are read as their lower case.
        unsigned unit = at[0].unicode();
        if (unit == '.') {
            if (!digit(at[1].unicode()))
                return false;
            at = RunEnd(at + 2, digit);
            unit = at[0].unicode();
            kind = Real;
        }
        if ((unit | 0x20) == 'e') {
            const QChar *exponent = at + 1;
            if (exponent[0] == u'+' || exponent[0] == u'-')
                ++exponent;
            if (!digit(exponent[0].unicode()))
                return false;
            at = RunEnd(exponent + 1, digit);
            kind = Real;
        } else if ((unit | 0x20) == 'x') {
            return false;
        }
        TakeHeldUnits(Token, Cursor, static_cast<int>(at - from), kind, Texts);
        return true;
    }
    // The end of a string whose opening quote is at From, as the long way reads one whose body is plain
    // ASCII above 13 (a doubled quote stands for one): the unit after its closing quote. Null where the
    // body holds a line break, a unit beyond ASCII, Escape (a dialect's escape unit; none when zero) or
    // no closing quote: the long way reads those from the opening quote.
    [[gnu::always_inline]] static const QChar *HeldStringEnd(const QChar *From, char16_t Escape = 0)
    {
        const char16_t quote = From->unicode();
        const auto inBody = [quote, Escape](unsigned C) {
            return C - 14 < kAsciiUnits - 14 && C != quote && C != Escape;
        };
        const QChar *at = RunEnd(From + 1, inBody);
        for (;;) {
            if (at[0].unicode() != quote) [[unlikely]]
                return nullptr;
            if (at[1].unicode() != quote) [[likely]]
                return at + 1;
            at = RunEnd(at + 2, inBody);
        }
    }
    // A string of Kind read from a held cursor at its opening quote, as HeldStringEnd reads it. False,
    // with nothing read, for the forms it leaves to the long way.
    template <class TTexts>
    [[gnu::always_inline]] bool TakeHeldString(TvqToken &Token, TvqCursor &Cursor, int32_t Kind,
                                               TTexts &Texts, char16_t Escape = 0)
    {
        const QChar *const end = HeldStringEnd(Cursor.At, Escape);
        if (end == nullptr)
            return false;
        TakeHeldUnits(Token, Cursor, static_cast<int>(end - Cursor.At), Kind, Texts);
        return true;
    }
    // The held reading of a scanner whose tokens read from a held cursor are each told by the start
    // state of their first unit (Forms.State): punctuation (Forms.IsOneChar, its kind Forms.OneCharKind;
    // or a dot, Forms.Dot, as TakeHeldPunctuationOf reads it), a name (Forms.IsName: its units those of
    // Forms.NameAscii and Forms.IsNameUnit, its kind the identifier kind of Texts or a keyword's, then
    // Named(Token) for a dialect that looks at a name again), a string (Forms.SingleQuote, its kind
    // Forms.String, its escape unit Forms.Escape, as HeldStringEnd reads it), a decimal number
    // (Forms.IsNumber) and an operator (Forms.OperatorAt, at its first unit). Any other token, and a form
    // left to the long way, is put in the fields and read by ReadLong(Token, Unit).
    template <class TForms, class TTexts, class TNamed, class TReadLong>
    [[gnu::always_inline]] void ReadHeldForms(TvqToken &Token, TvqCursor &Cursor, const TForms &Forms,
                                              TTexts &Texts, TNamed Named, TReadLong ReadLong)
    {
        const int unit = Cursor.Ch;
        const int16_t state = Forms.State(unit);
        // Names first: most tokens are.
        if (Forms.IsName(state, Cursor.At)) {
            const QChar *const from = Cursor.At;
            const int length =
                TakeHeldName(Cursor, Forms.NameAscii(), [&Forms](int C) { return Forms.IsNameUnit(C); });
            Texts.SetNameText(Token, from, length);
            Named(Token);
            return;
        }
        if (TakeHeldPunctuationOf(
                Token, Cursor, Forms.IsOneChar(state), [&] { return Forms.OneCharKind(state, unit); },
                state == Forms.Dot, Forms.DotKind, Texts))
            return;
        if (state == Forms.SingleQuote && TakeHeldString(Token, Cursor, Forms.String, Texts, Forms.Escape))
            return;
        if (Forms.IsNumber(state) && TakeHeldNumber(Token, Cursor, Forms.Integer, Forms.Real, Texts))
            return;
        if (TakeHeldOperator(Token, Cursor, Forms.OperatorAt(state, Cursor.At), Texts))
            return;
        PutCursor(Cursor);
        ReadLong(Token, unit);
    }

    // Advances to the next character: pending line breaks first (as CR, without reading); CR LF, CR or LF
    // becomes one CR that counts a line; the current character is lower-cased, -1 at the end.
    void NextCh()
    {
        // Plain ASCII other than line breaks, outside pending breaks: the common case stays inline. The
        // zero unit after the text goes the slow way, which ends the text.
        if (FPendingLineBreaks <= 0) {
            const int c = FInput.PeekUnit();
            if (c > 13 && c < 128) {
                FInput.SetPosWithin(FInput.Pos() + 1);
                ++FPos;
                FSourceCh = static_cast<char16_t>(c);
                FCh = LowerAscii(c);
                return;
            }
        }
        NextChSlow();
    }
    void NextChSlow();

    // Token starts at the current character: its position, column and line.
    void StartTokenHere(TvqToken &Token) const
    {
        Token.Position = FPos;
        Token.Column = FPos - FLineStart + 1;
        Token.Line = FLine;
    }
    // The state of the current character; only meaningful before the end of the text.
    int16_t GetState() const { return FStartTable.GetState(static_cast<char16_t>(FCh)); }
    // The same for Unit, the current character as ReadToken is handed it.
    int16_t GetState(int Unit) const { return FStartTable.GetState(static_cast<char16_t>(Unit)); }
    void SkipIgnored()
    {
        while (FCh >= 0 && FIgnoreSet.Contains(FCh))
            NextCh();
    }

    // Takes the current character into the token being read, which then ends after it.
    void Take()
    {
        FTokenEnd = FPos + 1;
        NextCh();
    }
    // Takes characters while Accept holds for the current one (lower-cased, as FCh), as Take() in a loop
    // would. Names and numbers are most of a text: a run of plain ASCII in them is read straight from the
    // text, without a Take() for each character. These three are inlined, so that a run reads its class's
    // table where it stands, without a call and a frame for each name.
    template <class TAccept> [[gnu::always_inline]] void TakeWhile(TAccept Accept)
    {
        TakeRuns(Accept, [&Accept](unsigned C) {
            return C - 14 < kAsciiUnits - 14 && Accept(LowerAscii(static_cast<int>(C)));
        });
    }
    // The same for a class of name characters whose plain ASCII units Ascii holds (TvqAsciiSet::Of (Accept)):
    // a unit of a run costs a table look-up (the set holds no unit below 14).
    template <class TAccept> [[gnu::always_inline]] void TakeWhile(const TvqAsciiSet &Ascii, TAccept Accept)
    {
        TakeRuns(Accept, [&Ascii](unsigned C) { return C < kAsciiUnits && Ascii.Contains(C); });
    }
    // Take() and then TakeWhile(Ascii, Accept), for a name whose first character is taken whatever it is:
    // the run after it is read straight away, without first reading the next character alone. A name
    // that ends its token (Taken) also steps over one blank after it.
    template <TvqTaken Taken = TvqTaken::Open, class TAccept>
    [[gnu::always_inline]] void TakeThenWhile(const TvqAsciiSet &Ascii, TAccept Accept)
    {
        const auto inRun = [&Ascii](unsigned C) { return C < kAsciiUnits && Ascii.Contains(C); };
        if (FPendingLineBreaks > 0)
            Take();
        else if (TakeWithRun<Taken>(inRun))
            return;
        TakeRuns(Accept, inRun);
    }
    // Take() for the one unit of a token that it ends (punctuation), stepping over one blank after it
    // as a name that ends its token does.
    void TakeLast()
    {
        if (FPendingLineBreaks > 0)
            Take();
        else
            TakeWithRun<TvqTaken::EndsToken>([](unsigned) { return false; });
    }
    // A token of one punctuation unit: Kind (worked out before the unit is taken), the unit's own text from
    // Texts (the scanner's token text cache), one blank after it stepped over.
    template <class TTexts>
    [[gnu::always_inline]] void TakePunctuation(TvqToken &Token, int32_t Kind, const TTexts &Texts)
    {
        const char16_t unit = FSourceCh;
        TakeLast();
        Token.Kind = Kind;
        Texts.SetPunctuationText(Token, unit);
    }
    // The decimal number most dialects read: digits, then a fraction after "." and an exponent after "e" (a
    // sign allowed, at least one digit). ScanDecimalNumber reads from the digits on, ScanDecimalFraction from
    // just after the ".", ScanDecimalExponent from the "e". The answer is Integer, Real, or NoSym for an
    // exponent without digits.
    int32_t ScanDecimalNumber(int32_t Integer, int32_t Real, int32_t NoSym);
    int32_t ScanDecimalFraction(int32_t Real, int32_t NoSym);
    int32_t ScanDecimalExponent(int32_t Real, int32_t NoSym);
    // The Transact-SQL quoted forms, read after their opening character. ScanQuotedBody reads up to the
    // closing Quote, two in a row standing for one: false when the text ends first. ScanDateTimeEscapeBody
    // reads the rest of "{" [blank] ( d | t | ts ) [blank] [n] 'text' [blank] "}": false when a part is
    // missing (the token then ends where reading stopped).
    bool ScanQuotedBody(char16_t Quote);
    bool ScanDateTimeEscapeBody();

    // Comment probes for the two usual comment forms. Called with the current character "-" or "/";
    // when the next character does not continue a comment, every reading state is put back.
    // A "--" comment runs to the end of its line (or of the text). Second is the character that must
    // follow the current one ('-' for "--"; a dialect with "//" comments passes '/'); 0 accepts the
    // current character alone (a "#" comment).
    TvqCommentProbe SkipLineComment(int Second = '-');
    // A "/*" comment ends at "*/"; with Nested, inner "/*" "*/" pairs nest. An unclosed one is reported
    // as Unclosed rather than ending the text silently.
    TvqCommentProbe SkipBlockComment(bool Nested);
    // After an Unclosed probe: makes Token the invalid token (of kind NoSymKind, text "/*") standing
    // where the comment began. The rest of the text is consumed, so the next token is the end token.
    void MakeUnclosedCommentToken(TvqToken &Token, int32_t NoSymKind) const;
    // Skips the ignored characters and the "--" and "/*" comments before a token (each as its switch
    // says). False when a token (or the end) comes next; true when an unclosed "/*" comment was met,
    // Token then being its invalid token. Most tokens follow a blank or none and no comment: those are
    // passed here.
    bool SkipBlanksAndComments(TvqToken &Token, bool NestedBlockComments, int32_t NoSymKind)
    {
        if (AtTokenAfterOneBlank())
            return false;
        return SkipCommentsAndBlanks(Token, NestedBlockComments, NoSymKind);
    }
    // SkipBlanksAndComments without its first look for a token after one blank: the long way, from any
    // character (the Skip of ReadStartedTokensBy, which has looked already).
    bool SkipCommentsAndBlanks(TvqToken &Token, bool NestedBlockComments, int32_t NoSymKind);
    // True when a token begins at the current unit, or at the one after it when that is a blank to skip:
    // plain ASCII that is neither skipped nor "-" or "/" (with comments skipped), passed with a table
    // look-up or two (the blank stepped over). False, with nothing read, for anything else: the long way
    // then skips what there is. Most tokens follow no blank or one, and no comment.
    bool AtTokenAfterOneBlank() { return UnitAtTokenAfterOneBlank() >= 0; }
    // The same, giving the unit the token begins with (FCh then), or -1 for the long way.
    int UnitAtTokenAfterOneBlank()
    {
        const int ch = FCh;
        if (static_cast<unsigned>(ch) >= kAsciiUnits)
            return -1;
        const uint8_t before = FBeforeToken[ch];
        if (before == kTokenUnit)
            return ch;
        return before == kSkippedUnit ? StepOverBlank() : -1;
    }

    // The kind of a quoted name of Length characters, delimiters included, that has just been closed:
    // Kind, or NoSymKind when nothing stands between the delimiters. An empty quoted name ("", [], ``)
    // names nothing in any dialect, and a tree holding one would write nothing in its place, so a
    // scanner reports it as an invalid token where it stands.
    static int32_t QuotedNameKind(int Length, int32_t Kind, int32_t NoSymKind)
    {
        return Length > 2 ? Kind : NoSymKind;
    }

    // Held in place, not behind pointers: every character reads them.
    TvqStartTable FStartTable;
    TvqBuffer FInput;
    // Lower-cased current unit; 13 for any line break; -1 at the end.
    int FCh = -1;
    // The current unit as written (13 for a line break, 65535 at the end).
    char16_t FSourceCh = 0xFFFF;
    int FPos = -1;
    int FLine = 1;
    int FLineStart = 0;
    int FPendingLineBreaks = 0;
    // One past the last character taken into the token being read.
    int FTokenEnd = 0;
    TvqCharSet FIgnoreSet;
    bool FSkipComments = true;
    bool FSkipIgnoreChars = true;

private:
    // What a plain ASCII unit may be before a token, as the skip switches and the ignore set say.
    static constexpr unsigned kAsciiUnits = 128;
    static constexpr uint8_t kTokenUnit = 0;   // it begins the token
    static constexpr uint8_t kSkippedUnit = 1; // an ignored unit, skipped
    static constexpr uint8_t kCommentUnit = 2; // "-" or "/", which may begin a comment
    // FWrittenBefore's values besides a lower-cased unit.
    static constexpr uint16_t kWrittenSkipped = 0x100;
    static constexpr uint16_t kWrittenOther = 0x200;
    // Makes FBeforeToken and FWrittenBefore from the switches, the ignore set and FCommentStart.
    void FillBeforeToken();
    // The current unit, a skipped one, is one blank before a plain ASCII unit above 13 that begins the
    // token: steps to that unit, as NextCh would, and gives it lower-cased (the new FCh). -1, and nothing
    // read, for anything else.
    int StepOverBlank()
    {
        if (FPendingLineBreaks > 0)
            return -1;
        const auto c = static_cast<unsigned>(FInput.PeekUnit());
        if (c >= kAsciiUnits || FWrittenBefore[c] >= kAsciiUnits)
            return -1;
        FInput.SetPosWithin(FInput.Pos() + 1);
        ++FPos;
        FSourceCh = static_cast<char16_t>(c);
        const int lower = FWrittenBefore[c];
        FCh = lower;
        return lower;
    }
    // The loop of both TakeWhile: an accepted character is taken with the run of units after it that
    // InRun holds for (as written; it must take plain ASCII above 13 only, never the zero unit that
    // ends the text), read straight from the text.
    // Inlined, as the loops it serves are on every name and number.
    template <class TAccept, class TInRun> [[gnu::always_inline]] void TakeRuns(TAccept &Accept, TInRun InRun)
    {
        while (FCh >= 0 && Accept(FCh)) {
            if (FPendingLineBreaks > 0) {
                Take();
                continue;
            }
            if (TakeWithRun<TvqTaken::Open>(InRun))
                return;
        }
    }
    // Takes the current character, no pending line break, with the run of units after it that InRun holds
    // for. True when plain ASCII above 13 ended the run: InRun, and so the class, refused it; or, for a
    // run that ends its token (Taken), when one blank after it was stepped over too.
    template <TvqTaken Taken, class TInRun> [[gnu::always_inline]] bool TakeWithRun(TInRun InRun)
    {
        const QChar *const data = FInput.Data();
        const QChar *const from = data + FInput.Pos();
        const QChar *const at = RunEnd(from, InRun);
        // The last unit of the run.
        const int last = FPos + static_cast<int>(at - from);
        if constexpr (Taken == TvqTaken::EndsToken) {
            // Both plain ASCII above 13 (no line break to count), as the table gives them written; the
            // unit after the blank is read only after a blank, as the zero unit may end the text.
            const unsigned blank = at[0].unicode();
            if (blank < kAsciiUnits && FWrittenBefore[blank] == kWrittenSkipped) {
                const unsigned next = at[1].unicode();
                if (next < kAsciiUnits && FWrittenBefore[next] < kAsciiUnits) {
                    FTokenEnd = last + 1;
                    FInput.SetPosWithin(static_cast<int>(at - data) + 2);
                    FPos = last + 2;
                    FSourceCh = static_cast<char16_t>(next);
                    FCh = FWrittenBefore[next];
                    return true;
                }
            }
        }
        // The last unit becomes the current one, and is taken.
        FInput.SetPosWithin(static_cast<int>(at - data));
        FPos = last;
        Take();
        return FSourceCh > 13 && FSourceCh < 128;
    }
    // The end of the run of units from From that InRun holds for: the first unit it refuses.
    template <class TInRun> [[gnu::always_inline]] static const QChar *RunEnd(const QChar *From, TInRun InRun)
    {
        const QChar *at = From;
        // The zero unit after the text ends any run, so no unit is checked against the end; four units
        // a round, so that one jump back serves four. Each way out says how far into its round the run
        // ended, and the end is made from that once, after the loop, opaque to the compiler: made at each
        // way out, the ways out were joined and every unit's address worked out before its test; the
        // unit that ended the run is read again by the caller rather than copied at every unit.
        long into;
        for (;;) {
            if (!InRun(at[0].unicode())) [[unlikely]] {
                into = 0;
                break;
            }
            if (!InRun(at[1].unicode())) [[unlikely]] {
                into = 1;
                break;
            }
            if (!InRun(at[2].unicode())) [[unlikely]] {
                into = 2;
                break;
            }
            if (!InRun(at[3].unicode())) [[unlikely]] {
                into = 3;
                break;
            }
            at += 4;
        }
        asm("" : "+r"(at), "+r"(into));
        return at + into;
    }

    // The end token a scanner answers with before it has scanned anything.
    static TvqToken *EndOfNothing();
    struct TSavedState;
    TSavedState Save() const;
    void Restore(const TSavedState &State);
    // The tokens of the text, in blocks of kTokenBlock tokens, each a table of its full size made when
    // the block is begun, so that a token stays where it is while the text is read (a long text needs no
    // list of pointers besides its tokens, nor a token block of the node memory for each). The tables of
    // a long text go back to the system with the scanner or the next text; the first one stays.
    TvqToken *TokenAt(int Index) const
    {
        return FTokenBlocks[static_cast<std::size_t>(Index >> kTokenBlockShift)] +
               (Index & (kTokenBlock - 1));
    }
    // A fresh token at the end of the list, for the reading to fill where it stays. The count is not
    // kept up token by token: it follows from where the tokens end (AppendedCount).
    TvqToken &AppendToken() { return *::new (NextTokenPlace()) TvqToken(); }
    // The place of the next token, which the caller makes there before anything else can happen (the
    // tokens appended are destroyed as made).
    TvqToken *NextTokenPlace()
    {
        if (FNextToken == FBlockEnd) [[unlikely]]
            BeginTokenBlock();
        return FNextToken++;
    }
    // Points FNextToken at the start of the next token's block and FBlockEnd at its end, making the block
    // unless the last text's first one is there.
    void BeginTokenBlock();
    // The tokens appended since the list was last cleared.
    int AppendedCount() const;
    // Destroys the tokens and gives back every block but the first (all of them with All).
    void ClearTokens(bool All);
    std::vector<TvqToken *> FTokenBlocks;
    // Where the next token goes, in the last block begun, and the end of that block.
    TvqToken *FNextToken = nullptr;
    TvqToken *FBlockEnd = nullptr;
    int FBlocksBegun = 0;
    // Set when the text is read.
    int FTokenCount = 0;
    bool FInitialized = false;
    // FBeforeToken no longer follows the switches or the ignore set: made again at the next ScanText.
    bool FBeforeTokenStale = true;
    uint8_t FBeforeToken[kAsciiUnits] = {};
    // FBeforeToken by the unit as written, for a reader of the text itself: the lower-cased unit where
    // it begins a token, kWrittenSkipped where it is skipped, kWrittenOther for the rest, the line breaks
    // and the zero unit after the text among them (units 0 to 13, which only the long way reads). A unit
    // that begins a token is then told with one compare, and its lower case comes with it.
    uint16_t FWrittenBefore[kAsciiUnits] = {};
    // A plain ASCII unit besides "-" and "/" that may begin a comment of the dialect, 0 for none.
    char16_t FCommentStart = 0;
    uint32_t FScanGeneration = 0;
    int FUnclosedPos = -1;
    int FUnclosedLine = 1;
    int FUnclosedColumn = 1;
};

// The base of a dialect scanner TScanner that reads one token with its own
// `[[gnu::always_inline]] inline void ReadToken(TvqToken &, int Unit)` (Unit the current character) and
// skips what comes before a token with `bool SkipBeforeToken(TvqToken &)` (TScanner makes this class its
// friend): ReadTokens runs ReadStartedTokensBy over them, the reading inlined into the loop. A scanner
// with `void ReadHeldToken(TvqToken &, TvqCursor &)` reads from the held cursor instead
// (ReadHeldTokensBy). The reading is defined in the scanner's source only, so ReadTokens is made there
// alone: the scanner's header declares `extern template class TvqScannerReading<TScanner>;` and its
// source ends with `template class TvqScannerReading<TScanner>;`.
template <class TScanner> class TvqScannerReading : public TvqBaseScanner
{
protected:
    void ReadTokens() final;
};

template <class TScanner> void TvqScannerReading<TScanner>::ReadTokens()
{
    if constexpr (requires(TScanner & S, TvqToken & T, TvqCursor & C) { S.ReadHeldToken(T, C); })
        ReadHeldTokensBy(
            [this](TvqToken &Token) { return static_cast<TScanner *>(this)->SkipBeforeToken(Token); },
            [this](TvqToken &Token, TvqCursor &Cursor) {
                static_cast<TScanner *>(this)->ReadHeldToken(Token, Cursor);
            },
            [this](TvqToken &Token, int Unit) { static_cast<TScanner *>(this)->ReadToken(Token, Unit); });
    else
        ReadStartedTokensBy(
            [this](TvqToken &Token) { return static_cast<TScanner *>(this)->SkipBeforeToken(Token); },
            [this](TvqToken &Token, int Unit) { static_cast<TScanner *>(this)->ReadToken(Token, Unit); });
}
