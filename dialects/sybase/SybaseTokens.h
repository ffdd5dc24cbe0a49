// Token kinds of the Sybase dialect (ASA and ASE), shared by its scanner and its grammar: 0 the end of
// the text, 1 to 8 the token classes, 9 to 181 the keywords, 182 to 210 the symbols, 211 an invalid
// token. Keywords are not reserved here: which of them may stand as a name is the grammar's matter.
#pragma once

#include <QChar>
#include <QString>
#include <cstdint>

// clang-format off
#define SYBASE_KEYWORDS(X) \
    X(AVG) X(SUM) X(COUNT) X(COUNT_BIG) X(MAX) X(MIN) X(LIKE) X(BETWEEN) X(IN) \
    X(WITH) X(AS) X(ORDER) X(BY) X(ASC) X(DESC) X(UNION) X(ALL) X(EXCEPT) X(INTERSECT) X(WHERE) X(HAVING) \
    X(SELECT) X(DISTINCT) X(FIRST) X(TOP) X(START) X(AT) X(GROUP) X(OPTION) \
    X(HASH) X(JOIN) X(CONCAT) X(MERGE) X(LOOP) X(FAST) X(FORCE) X(MAXDOP) X(ROBUST) X(PLAN) X(KEEP) \
    X(KEEPFIXED) X(EXPAND) X(VIEWS) \
    X(FOR) X(BROWSE) X(XML) X(RAW) X(AUTO) X(EXPLICIT) X(XMLDATA) X(ELEMENTS) X(BINARY) X(BASE64) \
    X(OR) X(AND) X(NOT) X(TRUE) X(FALSE) X(IS) X(NULL) X(UNKNOWN) X(ESCAPE) X(EXISTS) X(SOME) X(ANY) \
    X(BIGINT) X(INT) X(INTEGER) X(SMALLINT) X(TINYINT) X(BIT) X(REAL) X(MONEY) X(SMALLMONEY) X(DATETIME) \
    X(SMALLDATETIME) X(TEXT) X(NTEXT) X(NATIONAL) X(IMAGE) X(CURSOR) X(DOUBLE) X(PRECISION) X(SQL_VARIANT) \
    X(TABLE) X(TIMESTAMP) X(ROWVERSION) X(UNIQUEIDENTIFIER) X(FLOAT) X(NCHAR) X(NVARCHAR) X(VARCHAR) \
    X(CHAR) X(CHARACTER) X(VARYING) X(VARBINARY) X(DECIMAL) X(DEC) X(NUMERIC) \
    X(CAST) X(CONVERT) \
    X(FROM) X(CROSS) X(INNER) X(LEFT) X(RIGHT) X(FULL) X(OUTER) X(ON) X(REMOTE) \
    X(FASTFIRSTROW) X(HOLDLOCK) X(NOLOCK) X(PAGLOCK) X(READCOMMITTED) X(READPAST) X(READUNCOMMITTED) \
    X(REPEATABLEREAD) X(ROWLOCK) X(SERIALIZABLE) X(TABLOCK) X(TABLOCKX) X(UPDLOCK) X(XLOCK) \
    X(IF) X(THEN) X(ELSE) X(ENDIF) X(CASE) X(WHEN) X(END) \
    X(IDENTITYCOL) X(ROWGUIDCOL) \
    X(F_CONNECTIONS) X(F_CPU_BUSY) X(F_CURSOR_ROWS) X(F_DATEFIRST) X(F_DBTS) X(F_ERROR) X(F_FETCH_STATUS) \
    X(F_IDENTITY) X(F_IDLE) X(F_IO_BUSY) X(F_LANGID) X(F_LANGUAGE) X(F_LOCK_TIMEOUT) X(F_MAX_CONNECTIONS) \
    X(F_MAX_PRECISION) X(F_NESTLEVEL) X(F_OPTIONS) X(F_PACK_RECEIVED) X(F_PACK_SENT) X(F_PACKET_ERRORS) \
    X(F_PROCID) X(F_REMSERVER) X(F_ROWCOUNT) X(F_SERVERNAME) X(F_SERVICENAME) X(F_SPID) X(F_TEXTSIZE) \
    X(F_TIMETICKS) X(F_TOTAL_ERRORS) X(F_TOTAL_READ) X(F_TOTAL_WRITE) X(F_TRANCOUNT) X(F_VERSION) \
    X(CUBE) X(ROLLUP) X(TIES) \
    X(CURRENT_TIMESTAMP) X(CURRENT_USER) X(SESSION_USER) X(SYSTEM_USER)
// clang-format on

namespace sybase {

enum TokenKind : int32_t {
    kEnd = 0,
    kInteger = 1,
    kReal = 2,
    kHexNumber = 3,
    kString = 4,
    kBracketIdentifier = 5,
    kQuotedIdentifier = 6,
    kDateTimeEscape = 7,
    kIdentifier = 8,
    kFirstKeyword = 9,
#define SYBASE_KEYWORD_ENUM(Word) kw##Word,
    kBeforeKeywords = kFirstKeyword - 1,
    SYBASE_KEYWORDS(SYBASE_KEYWORD_ENUM)
#undef SYBASE_KEYWORD_ENUM
        kLastKeyword = kwSYSTEM_USER,
    kTilde = 182, // ~ (through the keyword table)
    kSemicolon = 183,
    kComma = 184,
    kLParen = 185,
    kRParen = 186,
    kEq = 187,
    kPlus = 188,
    kMinus = 189,
    kStar = 190,
    kSlash = 191,
    kPercent = 192,
    kAmp = 193,
    kCaret = 194,
    kBar = 195,
    kConcat = 196, // ||
    kQuestion = 197,
    kColon = 198,
    kAt = 199,
    kAtAt = 200,
    kDot = 201,
    kDotStar = 202,
    kLess = 203,
    kLessEqual = 204,
    kNotEqual = 205, // <>
    kGreater = 206,
    kGreaterEqual = 207,
    kBangEqual = 208,
    kNotLess = 209,    // !<
    kNotGreater = 210, // !>
    kNoSym = 211,
    // Never produced: stands for the words of shared productions this dialect does not have.
    kAbsent = 212,
    kMaxKind = 212,
};

static_assert(kLastKeyword == 181, "the keyword table holds 173 words");

int KeywordCount();
// Lower case, in kind order.
const char *KeywordText(int Index);
int32_t KeywordKind(int Index);
// The kind of a word written in any case: a keyword's (or "~"), else kIdentifier.
int32_t LookupKeyword(const QChar *Text, int Length);
inline int32_t LookupKeyword(const QString &Text)
{
    return LookupKeyword(Text.constData(), static_cast<int>(Text.size()));
}

} // namespace sybase
