/*
 * Holds the SQLite keywords with their token kinds and answers two sorts of question about them.
 * Walking the list by index goes straight to the array, through KeywordCount, KeywordText and
 * KeywordKind. Looking a word up goes through a TvqKeywordTable filled from the same array on the
 * first lookup, and a word it does not hold is an identifier.
 */
#include "dialects/sqlite/SQLiteTokens.h"

#include "sqlcore/parser/vqKeywordTable.h"

#include <QString>

namespace sqlite {

namespace {

struct TKeyword
{
    // Spelled in lower case in every entry, and read as Latin-1 when the lookup table is filled.
    const char *Text;
    int32_t Kind;
};

// Kinds are not consecutive: punctuation takes the numbers between some of them.
const TKeyword kKeywords[] = {
    {"avg", 15},        {"min", 16},        {"max", 17},       {"sum", 18},        {"count", 19},
    {"like", 20},       {"between", 21},    {"in", 22},        {"with", 27},       {"recursive", 28},
    {"as", 31},         {"order", 32},      {"by", 33},        {"collate", 34},    {"asc", 35},
    {"desc", 36},       {"limit", 37},      {"offset", 38},    {"union", 39},      {"all", 40},
    {"except", 41},     {"intersect", 42},  {"where", 43},     {"having", 44},     {"select", 45},
    {"distinct", 46},   {"group", 47},      {"from", 50},      {"cross", 51},      {"join", 52},
    {"inner", 53},      {"left", 54},       {"right", 55},     {"full", 56},       {"outer", 57},
    {"on", 58},         {"or", 59},         {"and", 60},       {"not", 61},        {"is", 62},
    {"null", 63},       {"glob", 64},       {"regexp", 65},    {"match", 66},      {"escape", 67},
    {"notnull", 68},    {"isnull", 69},     {"~", 80},         {"exists", 81},     {"$", 84},
    {"case", 85},       {"when", 86},       {"then", 87},      {"else", 88},       {"end", 89},
    {"bigint", 90},     {"int8", 91},       {"bigserial", 92}, {"serial8", 93},    {"int", 94},
    {"int4", 95},       {"integer", 96},    {"bool", 97},      {"boolean", 98},    {"box", 99},
    {"bytea", 100},     {"cidr", 101},      {"circle", 102},   {"date", 103},      {"double", 104},
    {"precision", 105}, {"float8", 106},    {"inet", 107},     {"line", 108},      {"lseg", 109},
    {"macaddr", 110},   {"money", 111},     {"point", 112},    {"polygon", 113},   {"real", 114},
    {"float4", 115},    {"smallint", 116},  {"int2", 117},     {"serial", 118},    {"serial4", 119},
    {"text", 120},      {"time", 121},      {"timetz", 122},   {"timestamp", 123}, {"timestamptz", 124},
    {"bit", 125},       {"varying", 126},   {"varbit", 127},   {"char", 128},      {"character", 129},
    {"varchar", 130},   {"interval", 131},  {"float", 132},    {"nchar", 133},     {"nvarchar", 134},
    {"binary", 135},    {"varbinary", 136}, {"decimal", 137},  {"numeric", 138},   {"without", 139},
    {"zone", 140},      {"cast", 141},      {"rowid", 143},    {"oid", 144},       {"_rowid_", 145},
    {"datetime", 146},  {"path", 147},
};

constexpr int kKeywordTotal = static_cast<int>(sizeof(kKeywords) / sizeof(kKeywords[0]));
// Adding or removing a word stops the build until this number is changed too, so the table cannot
// change size unnoticed.
static_assert(kKeywordTotal == 112, "the keyword table holds 112 words");

const TvqKeywordTable &Table()
{
    // The lambda fills the table once, on the first call; afterwards it is const and each lookup
    // shares it.
    static const TvqKeywordTable table = [] {
        TvqKeywordTable t;
        for (const TKeyword &k : kKeywords)
            t.Add(QString::fromLatin1(k.Text), k.Kind);
        return t;
    }();
    return table;
}

} // namespace

int KeywordCount()
{
    return kKeywordTotal;
}

const char *KeywordText(int Index)
{
    // Index must lie between 0 and KeywordCount() - 1, as it goes into the array unchecked: 0
    // gives "avg", 111 gives "path".
    return kKeywords[Index].Text;
}

int32_t KeywordKind(int Index)
{
    // Takes a place in the array, not a kind: index 8 is "with", whose kind is 27.
    return kKeywords[Index].Kind;
}

int32_t LookupKeyword(const QChar *Text, int Length)
{
    // The scanner remembers the kind of every short word it met, so this runs once per new word.
    const int32_t kind = Table().Find(QString(Text, Length));
    // A negative result from Find means the word is no keyword.
    return kind < 0 ? kIdentifier : kind;
}

} // namespace sqlite
