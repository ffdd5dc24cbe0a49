// Token kinds of the universal dialect: what the universal scanner hands the universal grammar.
#pragma once

#include <QChar>
#include <cstdint>

namespace universal {

enum TokenKind : int32_t {
    kEnd = 0,
    // Token classes.
    kInteger = 1,
    kReal = 2,
    kOdbcLiteral = 3,
    kIdentifier = 4,
    kBracketedIdentifier = 5,
    kQuotedIdentifier = 6,
    kBackquotedIdentifier = 7,
    kHexInteger = 8,
    kString = 9,
    kDot = 10,
    kComma = 11,
    // Keywords take 12 to 398 in alphabetical order; 109 is END-EXEC, a word of its own form.
    kFirstKeyword = 12,
    kEndExec = 109,
    kLastKeyword = 398,
    // Operators and punctuation.
    kSemicolon = 401,
    kLParen = 402,
    kRParen = 403,
    kStar = 404,
    kEq = 405,
    kDotStar = 406,
    kPlus = 407,
    kMinus = 408,
    kConcat = 409,
    kSlash = 410,
    kPercent = 411,
    kTilde = 412,
    kQuestion = 413,
    kColon = 414,
    kAt = 415,
    kNotEqual = 416,     // <>
    kBangEqual = 417,    // !=
    kLessEqual = 418,    // <=
    kNotGreater = 419,   // !>
    kLess = 420,         // <
    kGreaterEqual = 421, // >=
    kNotLess = 422,      // !<
    kGreater = 423,      // >
    kNoSym = 424,
    kMaxKind = 424,

    // The keywords the grammar uses; every other keyword makes a text invalid where it stands.
    kwALL = 17,
    kwAND = 20,
    kwANY = 21,
    kwAS = 23,
    kwASC = 24,
    kwAVG = 28,
    kwBETWEEN = 31,
    kwBIT = 33,
    kwBIT_LENGTH = 34,
    kwBY = 38,
    kwCASE = 42,
    kwCAST = 43,
    kwCHAR = 45,
    kwCHAR_LENGTH = 46,
    kwCHARACTER = 47,
    kwCHARACTER_LENGTH = 48,
    kwCOALESCE = 51,
    kwCONVERT = 65,
    kwCOUNT = 67,
    kwCROSS = 69,
    kwCURRENT_DATE = 71,
    kwCURRENT_TIME = 72,
    kwCURRENT_TIMESTAMP = 73,
    kwCURRENT_USER = 74,
    kwDATE = 78,
    kwDAY = 79,
    kwDEC = 82,
    kwDECIMAL = 83,
    kwDESC = 91,
    kwDISTINCT = 96,
    kwDOUBLE = 100,
    kwELSE = 105,
    kwEND = 108,
    kwESCAPE = 111,
    kwEXCEPT = 112,
    kwEXISTS = 117,
    kwEXTRACT = 119,
    kwFALSE = 120,
    kwFLOAT = 123,
    kwFOR = 126,
    kwFROM = 128,
    kwFULL = 129,
    kwGROUP = 135,
    kwHAVING = 136,
    kwHOUR = 138,
    kwIN = 145,
    kwINNER = 150,
    kwINT = 155,
    kwINTEGER = 156,
    kwINTERSECT = 157,
    kwINTERVAL = 158,
    kwIS = 160,
    kwJOIN = 163,
    kwLEFT = 171,
    kwLIKE = 173,
    kwLOWER = 178,
    kwMAX = 180,
    kwMICROSECOND = 181,
    kwMIN = 185,
    kwMINUTE = 186,
    kwMONTH = 189,
    kwNATIONAL = 194,
    kwNCHAR = 196,
    kwNOT = 200,
    kwNULL = 201,
    kwNULLIF = 202,
    kwNUMERIC = 204,
    kwOCTET_LENGTH = 205,
    kwON = 209,
    kwOR = 213,
    kwORDER = 214,
    kwOUTER = 217,
    kwPOSITION = 227,
    kwPRECISION = 229,
    kwREAL = 241,
    kwRIGHT = 251,
    kwSECOND = 258,
    kwSELECT = 261,
    kwSESSION_USER = 264,
    kwSMALLINT = 267,
    kwSOME = 268,
    kwSUBSTRING = 321,
    kwSUM = 322,
    kwSYSTEM_USER = 323,
    kwTHEN = 326,
    kwTIME = 328,
    kwTIMESTAMP = 330,
    kwTO = 335,
    kwTRANSLATE = 339,
    kwTRIM = 341,
    kwTRUE = 342,
    kwUNION = 346,
    kwUPPER = 352,
    kwVARCHAR = 361,
    kwVARYING = 362,
    kwWHEN = 366,
    kwWHERE = 368,
    kwWITH = 371,
    kwYEAR = 396,
    kwZONE = 398,
};

// The keywords in kind order (kinds 12 to 398 without 109), lower case.
int KeywordCount();
const char *KeywordText(int Index);
int32_t KeywordKind(int Index);
// The kind of a keyword written in any case, or kIdentifier when the word is none.
int32_t LookupKeyword(const QChar *Text, int Length);

} // namespace universal
