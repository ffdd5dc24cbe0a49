// Token kinds of the SQL-92 dialect: what the SQL-92 scanner hands the SQL-92 grammar.
#pragma once

#include <QChar>
#include <cstdint>

namespace sql92 {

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
    kDot = 8,
    kComma = 9,
    // Keywords take 10 to 236 in the order of the keyword list; 87 is END-EXEC, a word of its own form.
    kFirstKeyword = 10,
    kEndExec = 87,
    kLastKeyword = 236,
    // Operators and punctuation (237 and 238 are never produced).
    kSemicolon = 239,
    kLParen = 240,
    kRParen = 241,
    kStar = 242,
    kEq = 243,
    kDotStar = 244,
    kPlus = 245,
    kMinus = 246,
    kConcat = 247,
    kSlash = 248,
    kPercent = 249,
    kTilde = 250,
    kQuestion = 251,
    kColon = 252,
    kNotEqual = 253,     // <>
    kBangEqual = 254,    // !=
    kLessEqual = 255,    // <=
    kNotGreater = 256,   // !>
    kLess = 257,         // <
    kGreaterEqual = 258, // >=
    kNotLess = 259,      // !<
    kGreater = 260,      // >
    kNoSym = 261,
    kMaxKind = 261,

    // The keywords the grammar uses; every other keyword makes a text invalid where it stands.
    kwAVG = 10,
    kwMIN = 11,
    kwMAX = 12,
    kwSUM = 13,
    kwCOUNT = 14,
    kwALL = 18,
    kwAND = 21,
    kwANY = 22,
    kwAS = 24,
    kwASC = 25,
    kwBETWEEN = 30,
    kwBIT = 31,
    kwBIT_LENGTH = 32,
    kwBY = 34,
    kwCASE = 37,
    kwCAST = 38,
    kwCHAR = 40,
    kwCHARACTER = 41,
    kwCHAR_LENGTH = 42,
    kwCHARACTER_LENGTH = 43,
    kwCOALESCE = 46,
    kwCONVERT = 56,
    kwCROSS = 59,
    kwCURRENT_DATE = 61,
    kwCURRENT_TIME = 62,
    kwCURRENT_TIMESTAMP = 63,
    kwCURRENT_USER = 64,
    kwDATE = 66,
    kwDAY = 67,
    kwDEC = 69,
    kwDECIMAL = 70,
    kwDESC = 76,
    kwDISTINCT = 81,
    kwDOUBLE = 83,
    kwELSE = 85,
    kwEND = 86,
    kwESCAPE = 88,
    kwEXCEPT = 89,
    kwEXISTS = 93,
    kwEXTRACT = 95,
    kwFALSE = 96,
    kwFLOAT = 99,
    kwFOR = 100,
    kwFROM = 103,
    kwFULL = 104,
    kwGROUP = 110,
    kwHAVING = 111,
    kwHOUR = 112,
    kwIN = 115,
    kwINNER = 118,
    kwINT = 122,
    kwINTEGER = 123,
    kwINTERSECT = 124,
    kwINTERVAL = 125,
    kwIS = 127,
    kwJOIN = 129,
    kwLEFT = 134,
    kwLIKE = 136,
    kwLOWER = 138,
    kwMINUTE = 140,
    kwMONTH = 142,
    kwNATIONAL = 144,
    kwNCHAR = 146,
    kwNOT = 149,
    kwNULL = 150,
    kwNULLIF = 151,
    kwNUMERIC = 152,
    kwOCTET_LENGTH = 153,
    kwON = 155,
    kwOR = 159,
    kwORDER = 160,
    kwOUTER = 161,
    kwPOSITION = 166,
    kwPRECISION = 167,
    kwREAL = 176,
    kwRIGHT = 181,
    kwSECOND = 186,
    kwSELECT = 188,
    kwSESSION_USER = 190,
    kwSMALLINT = 193,
    kwSOME = 194,
    kwSUBSTRING = 200,
    kwSYSTEM_USER = 201,
    kwTHEN = 204,
    kwTIME = 205,
    kwTIMESTAMP = 206,
    kwTIMEZONE_HOUR = 207,
    kwTIMEZONE_MINUTE = 208,
    kwTO = 209,
    kwTRANSLATE = 212,
    kwTRIM = 214,
    kwTRUE = 215,
    kwUNION = 216,
    kwUPPER = 220,
    kwVARCHAR = 226,
    kwVARYING = 227,
    kwWHEN = 229,
    kwWHERE = 231,
    kwWITH = 232,
    kwYEAR = 235,
    kwZONE = 236,
};

// The keywords in kind order (kinds 10 to 236 without 87), lower case.
int KeywordCount();
const char *KeywordText(int Index);
int32_t KeywordKind(int Index);
// The kind of a keyword written in any case ("~" alone included), or kIdentifier when the word is none.
int32_t LookupKeyword(const QChar *Text, int Length);

} // namespace sql92
