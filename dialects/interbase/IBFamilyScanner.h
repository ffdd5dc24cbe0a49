// TvqIBFamilyScanner: the token automaton the InterBase and Firebird scanners share. Both read names
// (letters, digits, "_" and "$"), double-quoted names, strings, numbers, "0x" hexadecimal numbers, the
// brace date literal {d|t|ts [n]'...'}, nested block comments and "--" comments, and the operators
// "||", "<=", ">=", "<>", "!<", "!>", "!=" and ".*". The Firebird scanner also reads x'...' strings and
// parameters that carry their name (?name, :name, @name, or a double-quoted name). A dialect passes
// its kinds and keyword list as one TIBFamilyScannerSpec.
#pragma once

#include "sqlcore/parser/vqBaseScanner.h"
#include "sqlcore/parser/vqTokenTextCache.h"

#include <cstddef>
#include <cstdint>

class TvqKeywordTable;

struct TIBFamilyKeyword
{
    int32_t Kind;
    const char *Text;
};

// The table of Count keywords, for a dialect's LookupKeyword.
TvqKeywordTable IBFamilyKeywordTable(const TIBFamilyKeyword *Keywords, std::size_t Count);

struct TIBFamilyScannerSpec
{
    int32_t (*LookupKeyword)(const QString &Text) = nullptr;
    // The kind of a word: its keyword's, else Identifier.
    int32_t (*LookupWordKind)(const QChar *Chars, int Length) = nullptr;
    int (*KeywordCount)() = nullptr;
    const char *(*KeywordText)(int Index) = nullptr;
    // Token classes.
    int32_t Integer = 0, Float = 0, DateTimeLiteral = 0, Identifier = 0, QuotedIdentifier = 0, HexNumber = 0,
            String = 0;
    // Firebird only: with NamedParameters, "?", ":" and "@" begin parameter tokens that take their
    // name along, and x'...' is a HexString. Without, "?" and ":" are one-character tokens.
    bool NamedParameters = false;
    int32_t HexString = 0, QuestionParameter = 0, ColonParameter = 0, AtParameter = 0;
    // Punctuation and operators.
    int32_t Semicolon = 0, Comma = 0, LParen = 0, RParen = 0, Eq = 0, Plus = 0, Minus = 0, Concat = 0,
            Star = 0, Slash = 0, Tilde = 0, Question = 0, Colon = 0, DotStar = 0, Dot = 0, Less = 0,
            Greater = 0, LessEqual = 0, GreaterEqual = 0, NotLess = 0, NotGreater = 0, NotEqual = 0,
            BangEqual = 0, NoSym = 0;
};

// Sets the kinds every member of the family has from the token constants in scope (kInteger, ...).
#define IB_FAMILY_SCANNER_KINDS_FROM_SCOPE(Spec)                                                             \
    do {                                                                                                     \
        TIBFamilyScannerSpec &spec_ = (Spec);                                                                \
        spec_.Integer = kInteger;                                                                            \
        spec_.Float = kFloat;                                                                                \
        spec_.DateTimeLiteral = kDateTimeLiteral;                                                            \
        spec_.Identifier = kIdentifier;                                                                      \
        spec_.QuotedIdentifier = kQuotedIdentifier;                                                          \
        spec_.HexNumber = kHexNumber;                                                                        \
        spec_.String = kString;                                                                              \
        spec_.Semicolon = kSemicolon;                                                                        \
        spec_.Comma = kComma;                                                                                \
        spec_.LParen = kLParen;                                                                              \
        spec_.RParen = kRParen;                                                                              \
        spec_.Eq = kEq;                                                                                      \
        spec_.Plus = kPlus;                                                                                  \
        spec_.Minus = kMinus;                                                                                \
        spec_.Concat = kConcat;                                                                              \
        spec_.Star = kStar;                                                                                  \
        spec_.Slash = kSlash;                                                                                \
        spec_.Tilde = kTilde;                                                                                \
        spec_.DotStar = kDotStar;                                                                            \
        spec_.Dot = kDot;                                                                                    \
        spec_.Less = kLess;                                                                                  \
        spec_.Greater = kGreater;                                                                            \
        spec_.LessEqual = kLessEqual;                                                                        \
        spec_.GreaterEqual = kGreaterEqual;                                                                  \
        spec_.NotLess = kNotLess;                                                                            \
        spec_.NotGreater = kNotGreater;                                                                      \
        spec_.NotEqual = kNotEqual;                                                                          \
        spec_.BangEqual = kBangEqual;                                                                        \
        spec_.NoSym = kNoSym;                                                                                \
        spec_.LookupKeyword = LookupKeyword;                                                                 \
        spec_.LookupWordKind = [](const QChar *Chars, int Length) -> int32_t {                               \
            const int32_t kind_ = LookupKeyword(QString::fromRawData(Chars, Length));                        \
            return kind_ >= 0 ? kind_ : kIdentifier;                                                         \
        };                                                                                                   \
        spec_.KeywordCount = KeywordCount;                                                                   \
        spec_.KeywordText = KeywordText;                                                                     \
    } while (0)

class TvqIBFamilyScanner : public TvqScannerReading<TvqIBFamilyScanner>
{
    friend class TvqScannerReading<TvqIBFamilyScanner>;

public:
    QStringList KeywordTexts() const override;

protected:
    // Spec must outlive the scanner (dialects keep theirs in a function-local static).
    explicit TvqIBFamilyScanner(const TIBFamilyScannerSpec &Spec) : FSpec(Spec) {}

    void InitStartTable() override;
    void CheckLiteral(TvqToken &Token) override;

private:
    // The token at the current character, whose start state is State (no punctuation); returns the kind.
    // Inlined into ReadToken, its one caller (defined beside it): a call of its own, with a frame
    // of its own, cost as much again on every token.
    [[gnu::always_inline]] inline int32_t ScanToken(int16_t State);
    // An unclosed "/*" comment is an invalid token where it begins rather than swallowing the rest of
    // the text silently.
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
    // The operator whose first unit, of start state State, is at At (the comparisons, "!", "|", "||");
    // no units for any other state.
    TvqOperatorForm OperatorAt(int16_t State, const QChar *At) const;
    int32_t ScanQuoted(int Close, int32_t Kind);
    int32_t ScanDateTime();
    int32_t ScanParameter(int32_t Kind);
    int32_t ScanIdentifierRest();
    bool IsBlank() const { return FCh == 9 || FCh == 13 || FCh == 32; }

    const TIBFamilyScannerSpec &FSpec;
    TvqTokenTextCache FTextCache;
};

extern template class TvqScannerReading<TvqIBFamilyScanner>;
