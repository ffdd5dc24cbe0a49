/*
 * Holds the SQL-89 word lists and turns a scanned word into its token kind. Lookup goes through a
 * table built from the keyword list on first use, and a word that is not found comes back as a
 * plain identifier. The index-based functions read the same list, so an index means the same word
 * in each of them.
 */
#include "dialects/generic/SQL89Tokens.h"

#include "dialects/generic/GenericKeywords.h"

namespace sql89 {

// Position fixes the kind: entry i has kind kFirstDescriptor + i, so COBOL at index 7 is kind 85.
// Inserting or moving a word shifts the kinds after it, and the numbers written out in kKeywords
// must follow. A missing entry would still compile and leave a null pointer at the end.
const char *const kDescriptorWords[kLastDescriptor - kFirstDescriptor + 1] = {
    "ADA",
    "C",
    "CATALOG-NAME",
    "CHARACTER-SET-CATALOG",
    "CHARACTER-SET-NAME",
    "CHARACTER-SET-SCHEMA",
    "CLASS-ORIGIN",
    "COBOL",
    "COLLATION-CATALOG",
    "COLLATION-NAME",
    "COLLATION-SCHEMA",
    "COLUMN-NAME",
    "COMMAND-FUNCTION",
    "COMMITTED",
    "CONDITION-NUMBER",
    "CONNECTION-NAME",
    "CONSTRAINT-CATALOG",
    "CONSTRAINT-NAME",
    "CONSTRAINT-SCHEMA",
    "CURSOR-NAME",
    "DATA",
    "DATETIME-INTERVAL-CODE",
    "DATETIME-INTERVAL-PRECISION",
    "DYNAMIC-FUNCTION",
    "FORTRAN",
    "LENGTH",
    "MESSAGE-LENGTH",
    "MESSAGE-OCTET-LENGTH",
    "MESSAGE-TEXT",
    "MORE",
    "MUMPS",
    "NAME",
    "NULLABLE",
    "NUMBER",
    "PASCAL",
    "PLI",
    "REPEATABLE",
    "RETURNED-LENGTH",
    "RETURNED-OCTET-LENGTH",
    "RETURNED-SQLSTATE",
    "ROW-COUNT",
    "SCALE",
    "SCHEMA-NAME",
    "SERIALIZABLE",
    "SERVER-NAME",
    "SUBCLASS-ORIGIN",
    "TABLE-NAME",
    "TYPE",
    "UNCOMMITTED",
    "UNNAMED",
};

namespace {

struct TKeyword
{
    const char *Text;
    int32_t Kind;
};

// The words a name token may turn into, in compare order; the hyphenated descriptor words are read by
// the scanner itself and are not here.
const TKeyword kKeywords[] = {
    {"avg", kwAVG},
    {"min", kwMIN},
    {"max", kwMAX},
    {"sum", kwSUM},
    {"count", kwCOUNT},
    {"like", kwLIKE},
    {"between", kwBETWEEN},
    {"in", kwIN},
    {"order", kwORDER},
    {"by", kwBY},
    {"asc", kwASC},
    {"desc", kwDESC},
    {"union", kwUNION},
    {"except", kwEXCEPT},
    {"intersect", kwINTERSECT},
    {"all", kwALL},
    {"where", kwWHERE},
    {"having", kwHAVING},
    {"select", kwSELECT},
    {"distinct", kwDISTINCT},
    {"group", kwGROUP},
    {"as", kwAS},
    {"from", kwFROM},
    {"or", kwOR},
    {"and", kwAND},
    {"not", kwNOT},
    {"true", kwTRUE},
    {"false", kwFALSE},
    {"is", kwIS},
    {"null", kwNULL},
    {"escape", kwESCAPE},
    {"exists", kwEXISTS},
    {"some", kwSOME},
    {"any", kwANY},
    {"case", kwCASE},
    {"when", kwWHEN},
    {"then", kwTHEN},
    {"else", kwELSE},
    {"end", kwEND},
    {"int", kwINT},
    {"integer", kwINTEGER},
    {"smallint", kwSMALLINT},
    {"real", kwREAL},
    {"double", kwDOUBLE},
    {"precision", kwPRECISION},
    {"char", kwCHAR},
    {"character", kwCHARACTER},
    {"float", kwFLOAT},
    {"decimal", kwDECIMAL},
    {"dec", kwDEC},
    {"numeric", kwNUMERIC},
    {"cast", kwCAST},
    {"ada", 78},
    {"c", 79},
    {"cobol", 85},
    {"committed", 91},
    {"data", 98},
    {"fortran", 102},
    {"length", 103},
    {"more", 107},
    {"mumps", 108},
    {"name", 109},
    {"nullable", 110},
    {"number", 111},
    {"pascal", 112},
    {"pli", 113},
    {"repeatable", 114},
    {"scale", 119},
    {"serializable", 121},
    {"type", 125},
    {"uncommitted", 126},
    {"unnamed", 127},
    {"current_timestamp", kwCURRENT_TIMESTAMP},
    {"current_user", kwCURRENT_USER},
    {"session_user", kwSESSION_USER},
    {"system_user", kwSYSTEM_USER},
};

constexpr int kKeywordTotal = static_cast<int>(sizeof(kKeywords) / sizeof(kKeywords[0]));
// Stops the build when a word is added or removed without this count being changed too.
static_assert(kKeywordTotal == 76, "the keyword table holds 76 words besides \"~\"");

const TvqKeywordTable &Table()
{
    // Built once, on the first lookup; C++ makes the initialisation of a local static thread-safe.
    // The words array lasts only as long as the lambda, while the strings it points to are
    // literals and stay valid. KeywordKind is passed along because it takes the same indexes as
    // words.
    static const TvqKeywordTable table = [] {
        const char *words[kKeywordTotal];
        for (int i = 0; i < kKeywordTotal; ++i)
            words[i] = kKeywords[i].Text;
        return BuildGenericKeywordTable(words, kKeywordTotal, KeywordKind, kTilde);
    }();
    return table;
}

} // namespace

int KeywordCount()
{
    return kKeywordTotal;
}

// Index must lie between 0 and KeywordCount() - 1; it is not checked here.
const char *KeywordText(int Index)
{
    return kKeywords[Index].Text;
}

// Index is a place in the list, not a kind: index 52 is "ada", whose kind is 78. The same range
// applies as for KeywordText.
int32_t KeywordKind(int Index)
{
    return kKeywords[Index].Kind;
}

int32_t LookupKeyword(const QChar *Text, int Length)
{
    return FindGenericKeyword(Table(), Text, Length, kIdentifier);
}

} // namespace sql89
