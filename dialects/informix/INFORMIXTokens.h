// Token kinds of the Informix dialect, shared by its scanner and its grammar: 0 the end of the text, 1 to 8
// the token classes, the keywords in five runs between the symbols, 151 an invalid token. Kinds 20 and 21
// are never produced.
#pragma once

#include <QChar>
#include <QString>
#include <cstdint>

// clang-format off
#define INFORMIX_KEYWORDS_AGGREGATES(X) \
    X(AVG) X(MIN) X(MAX) X(SUM) X(COUNT) X(RANGE) X(STDEV) X(VARIANCE) X(LIKE) X(BETWEEN) X(IN)
// Kinds 23 to 27, between kSemicolon and kComma.
#define INFORMIX_KEYWORDS_FOR(X) X(FOR) X(READ) X(ONLY) X(UPDATE) X(OF)
#define INFORMIX_KEYWORDS_ORDER(X) X(ORDER) X(BY) X(ASC) X(DESC) X(UNION) X(ALL)
// Kinds 37 to 46: WHERE follows kRParen (36), and GROUP ends just below kStar (47).
#define INFORMIX_KEYWORDS_SELECT(X) \
    X(WHERE) X(HAVING) X(SELECT) X(SKIP) X(FIRST) X(LIMIT) X(MIDDLE) X(DISTINCT) X(UNIQUE) X(GROUP)
#define INFORMIX_KEYWORDS_FROM(X) \
    X(AS) X(FROM) X(CROSS) X(JOIN) X(INNER) X(LEFT) X(RIGHT) X(FULL) X(OUTER) X(ON) X(OR) X(AND) X(NOT) \
    X(TRUE) X(FALSE) X(IS) X(NULL) X(ESCAPE) X(EXISTS) X(SOME) X(ANY)
// A run of one word, kind 77, kept apart because symbols stand on both sides of it.
#define INFORMIX_KEYWORDS_ROWID(X) X(ROWID)
// Kinds 82 to 130: 49 words counted on from kColon (81), up to kHash (131).
#define INFORMIX_KEYWORDS_TYPES(X) \
    X(ROW) X(SET) X(MULTISET) X(LIST) X(CASE) X(WHEN) X(THEN) X(ELSE) X(END) X(YEAR) X(MONTH) X(DAY) \
    X(HOUR) X(MINUTE) X(SECOND) X(FRACTION) X(INT) X(INTEGER) X(SMALLINT) X(INT8) X(SMALLFLOAT) X(REAL) \
    X(TEXT) X(BYTE) X(DATE) X(BOOLEAN) X(BLOB) X(CLOB) X(COLLECTION) X(CHAR) X(CHARACTER) X(NCHAR) \
    X(LVARCHAR) X(SERIAL) X(SERIAL8) X(FLOAT) X(DOUBLE) X(PRECISION) X(NVARCHAR) X(VARCHAR) X(VARYING) \
    X(DECIMAL) X(DEC) X(NUMERIC) X(MONEY) X(INTERVAL) X(DATETIME) X(TO) X(CAST)
#define INFORMIX_KEYWORDS_CONSTANTS(X) \
    X(EXTEND) X(CURRENT) X(CURRENT_ROLE) X(DEFAULT_ROLE) X(DBSERVERNAME) X(SITENAME) X(TODAY) X(USER) \
    X(UNITS) X(CURRVAL) X(NEXTVAL)
// The runs must be joined in the order the enum uses them, because the keyword arrays are indexed
// in this order and are expected to be in kind order.
#define INFORMIX_KEYWORDS(X) \
    INFORMIX_KEYWORDS_AGGREGATES(X) INFORMIX_KEYWORDS_FOR(X) INFORMIX_KEYWORDS_ORDER(X) \
    INFORMIX_KEYWORDS_SELECT(X) INFORMIX_KEYWORDS_FROM(X) INFORMIX_KEYWORDS_ROWID(X) \
    INFORMIX_KEYWORDS_TYPES(X) INFORMIX_KEYWORDS_CONSTANTS(X)
// clang-format on

namespace informix {

// Gives no value, so each word takes the kind before it plus one. The order of words within a run
// therefore fixes their kinds.
#define INFORMIX_KEYWORD_ENUM(Word) kw##Word,

enum TokenKind : int32_t {
    kEnd = 0,
    kInteger = 1,
    kReal = 2,
    kDateTimeEscape = 3,
    kIdentifier = 4,
    kQuotedIdentifier = 5,
    kHexNumber = 6,
    kString = 7,
    kAtName = 8,
    // Repeats kAtName's value to mark the base of the first run: AVG becomes 9 and IN 19.
    kBeforeAggregates = 8,
    INFORMIX_KEYWORDS_AGGREGATES(INFORMIX_KEYWORD_ENUM) kSemicolon = 22,
    INFORMIX_KEYWORDS_FOR(INFORMIX_KEYWORD_ENUM) kComma = 28,
    INFORMIX_KEYWORDS_ORDER(INFORMIX_KEYWORD_ENUM) kLParen = 35,
    kRParen = 36,
    INFORMIX_KEYWORDS_SELECT(INFORMIX_KEYWORD_ENUM) kStar = 47,
    kEq = 48,
    kDotStar = 49,
    INFORMIX_KEYWORDS_FROM(INFORMIX_KEYWORD_ENUM) kPlus = 71,
    kMinus = 72,
    kSlash = 73,
    kConcat = 74, // ||
    kCast = 75,   // ::
    kDot = 76,
    INFORMIX_KEYWORDS_ROWID(INFORMIX_KEYWORD_ENUM) kLBracket = 78,
    kRBracket = 79,
    kQuestion = 80,
    kColon = 81,
    INFORMIX_KEYWORDS_TYPES(INFORMIX_KEYWORD_ENUM) kHash = 131,
    INFORMIX_KEYWORDS_CONSTANTS(INFORMIX_KEYWORD_ENUM) kNotEqual = 143, // <>
    kBangEqual = 144,                                                   // !=
    kLessEqual = 145,
    kNotGreater = 146, // !>
    kLess = 147,
    kGreaterEqual = 148,
    kNotLess = 149, // !<
    kGreater = 150,
    kNoSym = 151,
    // Equal to kNoSym, the last kind; a kind added beyond it must raise this too.
    kMaxKind = 151,
};

#undef INFORMIX_KEYWORD_ENUM

// Checks the last word of each run. A word put before OF, for example, would move OF from 27 to
// 28, the value of kComma, and stop the build here. A word put after OF leaves OF at 27 and is
// caught by the word count in INFORMIXTokens.cpp instead.
static_assert(kwIN == 19 && kwOF == 27 && kwALL == 34 && kwGROUP == 46 && kwANY == 70 && kwROWID == 77 &&
                  kwCAST == 130 && kwNEXTVAL == 142,
              "keyword kinds sit between the symbols' kinds");

int KeywordCount();
// Lower case, in kind order.
const char *KeywordText(int Index);
// Index is a position in the word list, not a kind: 0 (AVG) gives 9, and 11 (FOR) gives 23, as
// symbols and unused kinds lie between the runs.
int32_t KeywordKind(int Index);
// The kind of a word written in any case: a keyword's, else kIdentifier.
int32_t LookupKeyword(const QChar *Text, int Length);
inline int32_t LookupKeyword(const QString &Text)
{
    return LookupKeyword(Text.constData(), static_cast<int>(Text.size()));
}

} // namespace informix
