/*
 * Holds the keyword table and answers lookups in it. The word list macro yields upper case entries
 * with their kinds; a lower case copy of the texts is made on first use, and the lookup table is
 * built over that copy. Indexes follow the order of the macro in both arrays, so one index names
 * the same word in each.
 */
#include "dialects/informix/INFORMIXTokens.h"

#include "dialects/generic/GenericKeywords.h"

#include <string>
#include <vector>

namespace informix {

namespace {

#define INFORMIX_KEYWORD_ENTRY(Word) {#Word, kw##Word},
const TvqKeywordEntry kUpperKeywords[] = {INFORMIX_KEYWORDS(INFORMIX_KEYWORD_ENTRY)};
#undef INFORMIX_KEYWORD_ENTRY

constexpr int kKeywordTotal = static_cast<int>(sizeof(kUpperKeywords) / sizeof(kUpperKeywords[0]));
static_assert(kKeywordTotal == 114, "the keyword table holds 114 words");

const std::vector<std::string> &LowerKeywords()
{
    // Built once and not changed afterwards, which keeps the c_str pointers given to Table and to
    // callers of KeywordText valid.
    static const std::vector<std::string> words = [] {
        std::vector<std::string> w;
        for (const TvqKeywordEntry &k : kUpperKeywords) {
            std::string s(k.Text);
            for (char &c : s)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c + 32);
            w.push_back(std::move(s));
        }
        return w;
    }();
    return words;
}

const TvqKeywordTable &Table()
{
    static const TvqKeywordTable table = [] {
        std::vector<TvqKeywordEntry> entries;
        for (int i = 0; i < kKeywordTotal; ++i)
            entries.push_back({LowerKeywords()[static_cast<std::size_t>(i)].c_str(), kUpperKeywords[i].Kind});
        return BuildKeywordTable(entries.data(), kKeywordTotal);
    }();
    return table;
}

} // namespace

int KeywordCount()
{
    return kKeywordTotal;
}

// Index is not checked: it must lie between 0 and KeywordCount() - 1.
const char *KeywordText(int Index)
{
    return LowerKeywords()[static_cast<std::size_t>(Index)].c_str();
}

int32_t KeywordKind(int Index)
{
    return kUpperKeywords[Index].Kind;
}

int32_t LookupKeyword(const QChar *Text, int Length)
{
    return FindGenericKeyword(Table(), Text, Length, kIdentifier);
}

} // namespace informix
