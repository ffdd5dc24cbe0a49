// Token kinds of the SQL-89 dialect: what the SQL-89 scanner hands the SQL-89 grammar.
#pragma once

#include <QChar>
#include <cstdint>

namespace sql89 {

enum TokenKind : int32_t {
    kEnd = 0,
    // Token classes.
    kInteger = 1,
    kReal = 2,
    kOdbcLiteral = 3,
    kIdentifier = 4,
    kQuotedIdentifier = 5,
    kHexInteger = 6,
    kString = 7,
    kwAVG = 8,
    kwMIN = 9,
    kwMAX = 10,
    kwSUM = 11,
    kwCOUNT = 12,
    kwLIKE = 13,
    kwBETWEEN = 14,
    kwIN = 15,
    // 16 and 17 belong to no token; the grammar uses 16 for the productions SQL-89 does not have.
    kNoToken = 16,
    kSemicolon = 18,
    kwORDER = 19,
    kwBY = 20,
    kComma = 21,
    kwASC = 22,
    kwDESC = 23,
    kwUNION = 24,
    kwEXCEPT = 25,
    kwINTERSECT = 26,
    kwALL = 27,
    kLParen = 28,
    kRParen = 29,
    kwWHERE = 30,
    kwHAVING = 31,
    kwSELECT = 32,
    kwDISTINCT = 33,
    kwGROUP = 34,
    kStar = 35,
    kEq = 36,
    kDotStar = 37,
    kwAS = 38,
    kwFROM = 39,
    kwOR = 40,
    kwAND = 41,
    kwNOT = 42,
    kwTRUE = 43,
    kwFALSE = 44,
    kwIS = 45,
    kwNULL = 46,
    kwESCAPE = 47,
    kwEXISTS = 48,
    kwSOME = 49,
    kwANY = 50,
    kPlus = 51,
    kMinus = 52,
    kConcat = 53,
    kSlash = 54,
    kPercent = 55,
    kTilde = 56,
    kQuestion = 57,
    kColon = 58,
    kwCASE = 59,
    kwWHEN = 60,
    kwTHEN = 61,
    kwELSE = 62,
    kwEND = 63,
    kwINT = 64,
    kwINTEGER = 65,
    kwSMALLINT = 66,
    kwREAL = 67,
    kwDOUBLE = 68,
    kwPRECISION = 69,
    kwCHAR = 70,
    kwCHARACTER = 71,
    kwFLOAT = 72,
    kwDECIMAL = 73,
    kwDEC = 74,
    kwNUMERIC = 75,
    kwCAST = 76,
    kDot = 77,
    // The 50 descriptor words (ADA ... UNNAMED) in alphabetical order; 30 of them are spelt with hyphens.
    kFirstDescriptor = 78,
    kLastDescriptor = 127,
    kwCURRENT_TIMESTAMP = 128,
    kwCURRENT_USER = 129,
    kwSESSION_USER = 130,
    kwSYSTEM_USER = 131,
    kNotEqual = 132,     // <>
    kBangEqual = 133,    // !=
    kLessEqual = 134,    // <=
    kNotGreater = 135,   // !>
    kLess = 136,         // <
    kGreaterEqual = 137, // >=
    kNotLess = 138,      // !<
    kGreater = 139,      // >
    kNoSym = 140,
    kMaxKind = 140,
    // SQL-89 has no END-EXEC.
    kEndExec = kNoSym,
};

// The descriptor words in kind order (kinds 78 to 127), upper case, hyphens included.
extern const char *const kDescriptorWords[kLastDescriptor - kFirstDescriptor + 1];

// The keyword list in compare order (76 words; "~" is looked up besides), lower case, and their kinds.
int KeywordCount();
const char *KeywordText(int Index);
int32_t KeywordKind(int Index);
// The kind of a keyword written in any case ("~" alone included), or kIdentifier when the word is none.
int32_t LookupKeyword(const QChar *Text, int Length);

} // namespace sql89
