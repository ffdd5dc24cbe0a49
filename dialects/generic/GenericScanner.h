// TvqGenericScanner: the token automaton the generic dialects share. Their scanners read the same
// lexical forms (names, quoted names, strings, numbers, ODBC escape literals, hexadecimal numbers, the
// comparison operators with "!", "||", END-EXEC) and differ only in which characters start or continue
// a name, which one-character tokens exist, the kind numbers and the keyword list. A dialect scanner
// passes those as one TvqGenericScannerSpec and keeps nothing else.
#pragma once

#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqTokenTextCache.h"

#include <QChar>
#include <algorithm>
#include <cstdint>
#include <iterator>

// What a character begins. A state at or above kOneCharState is a one-character token of kind
// state - kOneCharState.
enum TvqGenericStartState : int16_t {
    gsInvalid = 0,
    gsIdent,
    gsE,
    gsBang,
    gsBar,
    gsLess,
    gsGreater,
    gsBracket,
    gsDoubleQuote,
    gsBackQuote,
    gsSingleQuote,
    gsBrace,
    gsDot,
    gsZero,
    gsDigit,
    gsEq,
    gsAt,
    // n, u and x: a name, or a string with that prefix (n'...', u&'...', x'...').
    gsNationalPrefix,
    gsUnicodePrefix,
    gsHexPrefix,
    // "?", ":" or "&" with the name written after it (a word, or a name in double quotes).
    gsNamedParameter,
    gsOneCharState = 1000,
};

struct TvqGenericScannerSpec
{
    // The start state of every ASCII character; every character above ASCII starts an identifier.
    int16_t AsciiStates[128] = {};
    // The ASCII characters (as the automaton sees them, lower-cased) that continue a name; every
    // character from "~" (126) upwards always does.
    uint64_t IdentChars[2] = {0, 0};
    // The kind of a word written in any case: a keyword's, or the identifier kind.
    int32_t (*LookupKeyword)(const QChar *Text, int Length) = nullptr;
    // The keyword list in kind order, lower case, for KeywordTexts.
    int (*KeywordCount)() = nullptr;
    const char *(*KeywordText)(int Index) = nullptr;
    // Token kinds; a form the dialect lacks keeps NoSym (its start state is never set).
    int32_t End = 0, Integer = 0, Real = 0, OdbcLiteral = 0, Identifier = 0, QuotedIdentifier = 0,
            BracketedIdentifier = 0, BackquotedIdentifier = 0, HexInteger = 0, String = 0, Dot = 0,
            DotStar = 0, EndExec = 0, BangEqual = 0, NotGreater = 0, NotLess = 0, Concat = 0, NotEqual = 0,
            LessEqual = 0, Less = 0, GreaterEqual = 0, Greater = 0, NoSym = 0;
    // Forms only some dialects have; -1 where the dialect lacks them. A lone "!" or "|" is then an
    // invalid token, "!<" and "!>" are read only where NotLess and NotGreater are set (not -1), "=" and
    // "@" start the gsEq and gsAt states only where the dialect puts them in AsciiStates.
    int32_t Bang = -1, Bar = -1, ShiftLeft = -1, ShiftRight = -1, Eq = -1, EqEq = -1, AtParameter = -1;
    // Prefixed strings; read only where the dialect puts their prefix letter's state in AsciiStates.
    int32_t NationalString = -1, UnicodeString = -1, HexString = -1;
    // "=>" where the dialect has it (gsEq must start "=").
    int32_t EqGreater = -1;
    // Parameters that carry their name, by prefix; read only where the prefix's state is gsNamedParameter.
    int32_t QuestionParameter = -1, ColonParameter = -1, AmpParameter = -1;
    // Words of the dialect (any case), word i of kind FirstHyphenatedKind + i; those spelt with a hyphen
    // are read as one token: a name that is the part before such a word's first hyphen goes on into the
    // word at that hyphen (unless "--" begins a comment there), and a text that then fits no word is an
    // invalid token up to the first character that does not fit.
    const char *const *HyphenatedWords = nullptr;
    int HyphenatedWordCount = 0;
    int32_t FirstHyphenatedKind = 0;

    // Every ASCII character starts an identifier; codes 1 to 32 begin no token.
    TvqGenericScannerSpec();
    void SetOneChar(char Char, int32_t Kind)
    {
        AsciiStates[int(Char)] = static_cast<int16_t>(gsOneCharState + Kind);
    }
    void SetIdentChar(char Char) { IdentChars[uint8_t(Char) >> 6] |= uint64_t(1) << (uint8_t(Char) & 63); }
    // Letters, digits, "_" and NUL continue a name in every generic dialect.
    void SetUsualIdentChars();
    // The starts every generic dialect has: "!", "|", "<", ">", both quotes, "{", ".", digits and e.
    void SetUsualStartStates();
};

// Sets the kinds of the forms every generic dialect reads from its token constants in scope (kEnd,
// kInteger, ..., kNoSym); the dialect sets the others.
#define GENERIC_SCANNER_KINDS_FROM_SCOPE(Spec)                                                               \
    do {                                                                                                     \
        TvqGenericScannerSpec &spec_ = (Spec);                                                               \
        spec_.End = kEnd;                                                                                    \
        spec_.Integer = kInteger;                                                                            \
        spec_.Real = kReal;                                                                                  \
        spec_.OdbcLiteral = kOdbcLiteral;                                                                    \
        spec_.Identifier = kIdentifier;                                                                      \
        spec_.QuotedIdentifier = kQuotedIdentifier;                                                          \
        spec_.HexInteger = kHexInteger;                                                                      \
        spec_.String = kString;                                                                              \
        spec_.Dot = kDot;                                                                                    \
        spec_.DotStar = kDotStar;                                                                            \
        spec_.EndExec = kEndExec;                                                                            \
        spec_.BangEqual = kBangEqual;                                                                        \
        spec_.NotGreater = kNotGreater;                                                                      \
        spec_.NotLess = kNotLess;                                                                            \
        spec_.Concat = kConcat;                                                                              \
        spec_.NotEqual = kNotEqual;                                                                          \
        spec_.LessEqual = kLessEqual;                                                                        \
        spec_.Less = kLess;                                                                                  \
        spec_.GreaterEqual = kGreaterEqual;                                                                  \
        spec_.Greater = kGreater;                                                                            \
        spec_.NoSym = kNoSym;                                                                                \
        spec_.BracketedIdentifier = kNoSym;                                                                  \
        spec_.BackquotedIdentifier = kNoSym;                                                                 \
    } while (0)

class TvqGenericScanner : public TvqScannerReading<TvqGenericScanner>
{
    friend class TvqScannerReading<TvqGenericScanner>;

public:
    QStringList KeywordTexts() const override;

protected:
    // Spec must outlive the scanner (dialects keep theirs in a function-local static).
    explicit TvqGenericScanner(const TvqGenericScannerSpec &Spec)
        : FSpec(Spec), FIdentAscii(TvqAsciiSet::Of([this](int C) { return IsIdentChar(C); }))
    {
        std::copy(std::begin(Spec.AsciiStates), std::end(Spec.AsciiStates), FAsciiStates);
    }

    // Ignore set: codes 1 to 32. Start table as the dialect's TvqGenericScannerSpec gives it.
    void InitStartTable() override;
    // An identifier whose text is a keyword (any case) takes the keyword's kind.
    void CheckLiteral(TvqToken &Token) override;

private:
    // Reads the token at the current character, whose start state is State (no punctuation); the caller
    // has skipped blanks and comments. Inlined into ReadToken, its one caller (defined beside it): a call
    // of its own, with a frame of its own, cost as much again on every token.
    [[gnu::always_inline]] inline int32_t ScanToken(int16_t State);
    // Strings, quoted names and ODBC literals keep the exact characters of the query (line breaks
    // included), so a literal that spans lines is written back unchanged. An unclosed "/*" comment is an
    // invalid token where it begins rather than swallowing the rest silently.
    // Skips blanks and comments before a token (not after one blank: see ReadStartedTokensBy); true when
    // Token was made an unclosed comment's invalid token.
    [[gnu::always_inline]] inline bool SkipBeforeToken(TvqToken &Token);
    // One token, read into the token made where it starts (never the end of the text), from the cursor
    // held in the loop of ReadTokens (TvqScannerReading), into which it is inlined: names and punctuation
    // there, the others by ReadToken.
    [[gnu::always_inline]] inline void ReadHeldToken(TvqToken &Token, TvqCursor &Cursor);
    // The same from the fields, Unit the current character: out of line, so that the loop keeps its
    // registers for names and punctuation.
    [[gnu::noinline]] void ReadToken(TvqToken &Token, int Unit);
    // The operator whose first unit, of start state State, is at At (the comparisons, "!", "|", "||",
    // "="); no units for any other state.
    TvqOperatorForm OperatorAt(int16_t State, const QChar *At) const;
    int32_t ScanQuoted(char16_t Close, int32_t Kind);
    int32_t ScanNumber(bool StartsWithZero);
    int32_t ScanOdbcLiteral();
    // A name; inlined into ReadToken as the names' run is most of the reading. Its hyphen goes out of line.
    [[gnu::always_inline]] inline int32_t ScanWord();
    // At a "-" right after a name that began at Start (not "--"): END-EXEC, a hyphenated word, or the name.
    int32_t ScanAfterHyphen(int Start);
    // The name of three units at Start is END, in any case (read as END-EXEC before a "-" where "e"
    // starts gsE).
    bool IsEnd(int Start) const;
    // At the "-" after END: END-EXEC, or an invalid token when what follows is not EXEC.
    int32_t ScanEndExec();
    // At the "-" after a name that began at Start: the hyphenated word it begins, an invalid token, or
    // the name alone when no hyphenated word begins with it.
    int32_t ScanHyphenatedWord(int Start);
    // "@" and the name characters after it; no keyword check.
    int32_t ScanAtParameter();
    // The prefix, then the name characters after it or a name in double quotes (none: the prefix alone).
    int32_t ScanNamedParameter();
    // A word that began with a string prefix letter (already taken): the string when a quote follows
    // the prefix, else the rest of the name.
    int32_t ScanPrefixedWord(bool Ampersand, int32_t Kind);
    // Takes the current character into the token and reads the next one.
    bool IsIdentChar(int C) const
    {
        return C >= 126 || (C >= 0 && (FSpec.IdentChars[C >> 6] >> (C & 63)) & 1);
    }
    // Sets the token's text to the characters [Position, FTokenEnd) of the input, and the kind of a
    // word: a keyword's or the identifier kind (through the cache of recent words).
    [[gnu::always_inline]] inline void SetTokenText(TvqToken &Token);
    bool IsBlank() const { return FCh == 9 || FCh == 10 || FCh == 13 || FCh == 32; }
    // The start state of Unit, the current character.
    int16_t StartState(int Unit) const { return Unit < 128 ? FSpec.AsciiStates[Unit] : int16_t(gsIdent); }

    const TvqGenericScannerSpec &FSpec;
    // The spec's start states, read for every token: in the scanner, where the held reading finds them
    // without going through FSpec.
    int16_t FAsciiStates[128];
    // IsIdentChar's plain ASCII units, for reading names a run at a time.
    TvqAsciiSet FIdentAscii;
    TvqTokenTextCache FTextCache;
};

extern template class TvqScannerReading<TvqGenericScanner>;
