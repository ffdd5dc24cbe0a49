/*
 * Maps words to token kinds whatever their case. Add puts each new word in FKinds and repeats it
 * in FAsciiKinds where its lower-cased form is all ASCII; Find answers from the second map,
 * turning to the first as soon as the text shows a character outside ASCII.
 */
#include "sqlcore/parser/vqKeywordTable.h"

#include <algorithm>

TvqKeywordTable::TvqKeywordTable(std::initializer_list<const char *> Words, int32_t FirstKind,
                                 std::initializer_list<int32_t> Skip)
{
    int32_t kind = FirstKind;
    for (const char *w : Words) {
        while (std::find(Skip.begin(), Skip.end(), kind) != Skip.end())
            ++kind;
        // A repeated word still uses up a kind though Add drops it: with FirstKind 10 and Skip
        // {11}, the words a, a, b draw 10, 12 and 13.
        Add(QString::fromLatin1(w), kind++);
    }
}

void TvqKeywordTable::Add(const QString &Word, int32_t Kind)
{
    const QString key = Word.toLower();
    if (FKinds.contains(key))
        return;
    FKinds.insert(key, Kind);
    bool ascii = true;
    for (QChar c : key)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        FAsciiKinds.emplace(key.toStdString(), Kind);
}

int32_t TvqKeywordTable::Find(QStringView Text) const
{
    // Keywords are short; a long word cannot be one, and needs no lower-casing.
    constexpr int kMaxLength = 64;
    // This limit also keeps the loop below within lower.
    if (Text.size() > kMaxLength)
        return -1;
    char lower[kMaxLength];
    const int length = static_cast<int>(Text.size());
    for (int i = 0; i < length; ++i) {
        const char16_t c = Text[i].unicode();
        // Other characters lower-case by the Unicode rules, some of them to ASCII letters.
        if (c >= 128)
            return FKinds.value(Text.toString().toLower(), -1);
        lower[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    // lower has no terminating zero, so the view must carry the length.
    const auto found = FAsciiKinds.find(std::string_view(lower, static_cast<std::size_t>(length)));
    return found == FAsciiKinds.end() ? -1 : found->second;
}
