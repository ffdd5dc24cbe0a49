/*
 * Tells keywords from names for the universal scanner. A word is lower-cased and hashed in one
 * pass over its characters, looked up in a hash table built once from the keyword list, and the
 * index found there is turned into a token kind by arithmetic. A word's position in the list thus
 * decides its kind, so the list must stay in step with the enumerators of UNIVERSALTokens.h: a
 * word added, dropped or moved shifts kinds the grammar relies on.
 */
#include "dialects/generic/UNIVERSALTokens.h"

#include <QChar>
#include <array>
#include <cstring>

namespace universal {

namespace {

// Kinds 12 to 398 in this order, skipping 109.
const char *const kKeywords[] = {
    "absent",
    "absolute",
    "according",
    "action",
    "add",
    "all",
    "allocate",
    "alter",
    "and",
    "any",
    "are",
    "as",
    "asc",
    "assertion",
    "at",
    "authorization",
    "avg",
    "base64",
    "begin",
    "between",
    "binary",
    "bit",
    "bit_length",
    "boolean",
    "both",
    "breadth",
    "by",
    "call",
    "cascade",
    "cascaded",
    "case",
    "cast",
    "catalog",
    "char",
    "char_length",
    "character",
    "character_length",
    "check",
    "close",
    "coalesce",
    "collate",
    "collation",
    "collection",
    "column",
    "columns",
    "commit",
    "connect",
    "connection",
    "constant",
    "constraint",
    "constraints",
    "content",
    "continue",
    "convert",
    "corresponding",
    "count",
    "create",
    "cross",
    "current",
    "current_date",
    "current_time",
    "current_timestamp",
    "current_user",
    "cursor",
    "cycle",
    "d",
    "date",
    "day",
    "days",
    "deallocate",
    "dec",
    "decimal",
    "declare",
    "default",
    "deferrable",
    "deferred",
    "delete",
    "dense_rank",
    "depth",
    "desc",
    "describe",
    "descriptor",
    "diagnostics",
    "disconnect",
    "distinct",
    "do",
    "document",
    "domain",
    "double",
    "dow",
    "doy",
    "drop",
    "element",
    "else",
    "elseif",
    "empty",
    "end",
    "epoch",
    "escape",
    "except",
    "exception",
    "exclude",
    "exec",
    "execute",
    "exists",
    "external",
    "extract",
    "false",
    "fetch",
    "first",
    "float",
    "fn",
    "following",
    "for",
    "foreign",
    "from",
    "full",
    "get",
    "global",
    "go",
    "goto",
    "grant",
    "group",
    "having",
    "hex",
    "hour",
    "hours",
    "id",
    "identity",
    "if",
    "ignore",
    "immediate",
    "in",
    "independent",
    "index",
    "indicator",
    "initially",
    "inner",
    "inout",
    "input",
    "insensitive",
    "insert",
    "int",
    "integer",
    "intersect",
    "interval",
    "into",
    "is",
    "isolation",
    "iterate",
    "join",
    "keep",
    "key",
    "language",
    "last",
    "latest",
    "leading",
    "leave",
    "left",
    "level",
    "like",
    "local",
    "location",
    "longvarchar",
    "loop",
    "lower",
    "match",
    "max",
    "microsecond",
    "microseconds",
    "millisecond",
    "milliseconds",
    "min",
    "minute",
    "minutes",
    "module",
    "month",
    "months",
    "name",
    "names",
    "namespace",
    "national",
    "natural",
    "nchar",
    "next",
    "nil",
    "no",
    "not",
    "null",
    "nullif",
    "nulls",
    "numeric",
    "octet_length",
    "of",
    "offset",
    "oj",
    "on",
    "only",
    "open",
    "option",
    "or",
    "order",
    "others",
    "out",
    "outer",
    "output",
    "over",
    "overlaps",
    "pad",
    "partial",
    "partition",
    "passing",
    "path",
    "pipe",
    "position",
    "preceding",
    "precision",
    "prepare",
    "preserve",
    "primary",
    "prior",
    "privileges",
    "procedure",
    "public",
    "quarter",
    "raise",
    "range",
    "read",
    "real",
    "recursive",
    "ref",
    "references",
    "relative",
    "repeat",
    "replace",
    "restrict",
    "returning",
    "revoke",
    "right",
    "rollback",
    "row",
    "rows",
    "schema",
    "scroll",
    "search",
    "second",
    "seconds",
    "section",
    "select",
    "sequence",
    "session",
    "session_user",
    "set",
    "size",
    "smallint",
    "some",
    "source",
    "space",
    "sql",
    "sql_bigint",
    "sql_binary",
    "sql_bit",
    "sql_char",
    "sql_date",
    "sql_decimal",
    "sql_double",
    "sql_float",
    "sql_guid",
    "sql_integer",
    "sql_interval_day",
    "sql_interval_day_to_hour",
    "sql_interval_day_to_minute",
    "sql_interval_day_to_second",
    "sql_interval_hour",
    "sql_interval_hour_to_minute",
    "sql_interval_hour_to_second",
    "sql_interval_minute",
    "sql_interval_minute_to_second",
    "sql_interval_month",
    "sql_interval_second",
    "sql_interval_year",
    "sql_interval_year_to_month",
    "sql_longvarbinary",
    "sql_longvarchar",
    "sql_numeric",
    "sql_real",
    "sql_smallint",
    "sql_time",
    "sql_timestamp",
    "sql_tinyint",
    "sql_tsi_day",
    "sql_tsi_frac_second",
    "sql_tsi_hour",
    "sql_tsi_minute",
    "sql_tsi_month",
    "sql_tsi_quarter",
    "sql_tsi_second",
    "sql_tsi_week",
    "sql_tsi_year",
    "sql_varbinary",
    "sql_varchar",
    "sql_wchar",
    "sql_wlongvarchar",
    "sql_wvarchar",
    "sqlcode",
    "sqlerror",
    "sqlstate",
    "strip",
    "substring",
    "sum",
    "system_user",
    "table",
    "temporary",
    "then",
    "ties",
    "time",
    "timeseries",
    "timestamp",
    "timestampadd",
    "timestampdiff",
    "timezone_hour",
    "timezone_minute",
    "to",
    "top",
    "trailing",
    "transaction",
    "translate",
    "translation",
    "trim",
    "true",
    "ts",
    "type",
    "unbounded",
    "union",
    "unique",
    "unknown",
    "until",
    "untyped",
    "update",
    "upper",
    "uri",
    "usage",
    "use",
    "user",
    "using",
    "value",
    "values",
    "varbinary",
    "varchar",
    "varying",
    "vector",
    "view",
    "week",
    "when",
    "whenever",
    "where",
    "while",
    "whitespace",
    "with",
    "within",
    "work",
    "write",
    "xml",
    "xmlagg",
    "xmlattributes",
    "xmlbinary",
    "xmlcast",
    "xmlcomment",
    "xmlconcat",
    "xmldocument",
    "xmlelement",
    "xmlexists",
    "xmlforest",
    "xmliterate",
    "xmlnamespaces",
    "xmlparse",
    "xmlpi",
    "xmlquery",
    "xmlschema",
    "xmlserialize",
    "xmltable",
    "xmltext",
    "xmlvalidate",
    "year",
    "years",
    "zone",
};

constexpr int kKeywordTotal = static_cast<int>(sizeof(kKeywords) / sizeof(kKeywords[0]));
// Kinds 12 to 398 are 387 numbers, and leaving out 109 makes 386. The check notices a changed
// count, not a changed order.
static_assert(kKeywordTotal == 386, "the keyword table holds 386 words");
// Sizes the buffer in LookupKeyword and is its cut-off for longer words. It may exceed the longest
// keyword, sql_interval_minute_to_second with 29 characters, but below that the word would be read
// as a name.
constexpr int kLongestKeyword = 32;

// Open addressing over the lower-cased ASCII bytes: one probe sequence instead of a linear run of
// string comparisons for every identifier.
class KeywordTable
{
public:
    KeywordTable()
    {
        // -1 marks a free slot; 0 would not do, being the index of "absent". This comes before the
        // first insertion because both probe loops stop at a negative entry.
        FSlots.fill(-1);
        for (int i = 0; i < kKeywordTotal; ++i) {
            const std::size_t len = std::strlen(kKeywords[i]);
            FLengths[static_cast<std::size_t>(i)] = static_cast<uint8_t>(len);
            // Linear probing: a word whose slot is taken moves on to the next free one, and slot
            // 2047 is followed by 0.
            uint32_t slot = Hash(kKeywords[i], len) & kMask;
            while (FSlots[slot] >= 0)
                slot = (slot + 1) & kMask;
            FSlots[slot] = static_cast<int16_t>(i);
        }
    }

    // Hash is Word's HashStep chain from kHashSeed, as the caller computed it while lower-casing.
    int Find(const char *Word, std::size_t Length, uint32_t Hash) const
    {
        // Starts at the slot the constructor started from for the same word. The parameter hides
        // the static function Hash in this body.
        uint32_t slot = Hash & kMask;
        for (;;) {
            const int16_t i = FSlots[slot];
            // A free slot ends the search, since insertion would have put the word there. The loop
            // always ends, because 386 words cannot fill 2048 slots.
            if (i < 0)
                return -1;
            // The lengths must agree first, or memcmp would accept a prefix: "in" matches the
            // first two bytes of "int".
            if (FLengths[static_cast<std::size_t>(i)] == Length &&
                std::memcmp(kKeywords[i], Word, Length) == 0)
                return i;
            slot = (slot + 1) & kMask;
        }
    }

    static constexpr uint32_t kHashSeed = 2166136261u;
    // The 32-bit FNV-1a step: xor the byte in, then multiply, wrapping on overflow. The table and
    // LookupKeyword both hash through it, so a change here reaches both.
    static uint32_t HashStep(uint32_t H, char C) { return (H ^ static_cast<uint8_t>(C)) * 16777619u; }

private:
    // One less than the number of slots, which must stay a power of two for the mask to wrap a
    // slot number correctly.
    static constexpr uint32_t kMask = 2047;
    static uint32_t Hash(const char *Word, std::size_t Length)
    {
        uint32_t h = kHashSeed;
        for (std::size_t i = 0; i < Length; ++i)
            h = HashStep(h, Word[i]);
        return h;
    }
    std::array<int16_t, kMask + 1> FSlots;
    std::array<uint8_t, kKeywordTotal> FLengths;
};

const KeywordTable &Table()
{
    // Built on the first lookup; the language makes concurrent first calls wait for the one
    // construction, and afterwards the table is only read.
    static const KeywordTable table;
    return table;
}

} // namespace

int KeywordCount()
{
    return kKeywordTotal;
}

const char *KeywordText(int Index)
{
    // Index must lie between 0 and KeywordCount() - 1; it is not checked.
    return kKeywords[Index];
}

int32_t KeywordKind(int Index)
{
    const int32_t kind = kFirstKeyword + Index;
    // Index 96, "end", gives 12 + 96 = 108. Index 97, "epoch", would give 109, the kind of
    // END-EXEC, so from there on the kinds move up by one: 110 for "epoch", and 398 for "zone" at
    // index 385.
    return kind >= kEndExec ? kind + 1 : kind;
}

int32_t LookupKeyword(const QChar *Text, int Length)
{
    // The tilde has a kind of its own but is not in the keyword table, so it is answered before
    // the search.
    if (Length == 1 && Text[0] == u'~')
        return kTilde;
    if (Length <= 0 || Length > kLongestKeyword)
        return kIdentifier;
    char word[kLongestKeyword];
    uint32_t hash = KeywordTable::kHashSeed;
    for (int i = 0; i < Length; ++i) {
        char16_t c = Text[i].unicode();
        // Characters outside ASCII go through Qt because lowering can turn one into an ASCII
        // letter: the Kelvin sign, U+212A, becomes "k" and can still spell a keyword. ASCII
        // capitals need only the fixed distance, "A" 65 to "a" 97.
        if (c >= 128)
            c = Text[i].toLower().unicode();
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char16_t>(c + 32);
        // Keywords are plain ASCII words; anything else is a name.
        if (c >= 128 || c == 0)
            return kIdentifier;
        word[i] = static_cast<char>(c);
        hash = KeywordTable::HashStep(hash, word[i]);
    }
    // "SELECT" in any case is found at index 248 and returned as 12 + 248 + 1 = 261, kwSELECT.
    const int i = Table().Find(word, static_cast<std::size_t>(Length), hash);
    return i < 0 ? kIdentifier : KeywordKind(i);
}

} // namespace universal
