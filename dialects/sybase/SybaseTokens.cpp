/*
 * Expands the SYBASE_KEYWORDS list into two tables built on first use: the lower-cased words, and
 * the lookup table that turns text into a token kind. A keyword's place in the list plus
 * kFirstKeyword is its kind, so this array and the enum have to be expanded from the same list in
 * the same order.
 */
#include "dialects/sybase/SybaseTokens.h"

#include "dialects/generic/GenericKeywords.h"

#include <string>
#include <vector>

namespace sybase {

namespace {

#define SYBASE_KEYWORD_TEXT(Word) #Word,
const char *const kUpperKeywords[] = {SYBASE_KEYWORDS(SYBASE_KEYWORD_TEXT)};
#undef SYBASE_KEYWORD_TEXT

constexpr int kKeywordTotal = static_cast<int>(sizeof(kUpperKeywords) / sizeof(kUpperKeywords[0]));
static_assert(kKeywordTotal == 173, "the keyword table holds 173 words");

const std::vector<std::string> &LowerKeywords()
{
    static const std::vector<std::string> words = [] {
        std::vector<std::string> w;
        for (const char *k : kUpperKeywords) {
            std::string s(k);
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
        std::vector<const char *> words;
        for (const std::string &w : LowerKeywords())
            words.push_back(w.c_str());
        // The pointers refer to the static strings of LowerKeywords, which outlive this table.
        return BuildGenericKeywordTable(words.data(), kKeywordTotal, KeywordKind, kTilde);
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
    return LowerKeywords()[static_cast<std::size_t>(Index)].c_str();
}

int32_t KeywordKind(int Index)
{
    // Index 0 (AVG) gives 9 and index 172 (SYSTEM_USER) gives 181, which is kLastKeyword.
    return kFirstKeyword + Index;
}

int32_t LookupKeyword(const QChar *Text, int Length)
{
    return FindGenericKeyword(Table(), Text, Length, kIdentifier);
}

} // namespace sybase
