#include "sqlcore/parser/vqKeywordTable.h"

#include <algorithm>

TvqKeywordTable::TvqKeywordTable(std::initializer_list<const char *> Words, int32_t FirstKind,
                                 std::initializer_list<int32_t> Skip)
{
    int32_t kind = FirstKind;
    for (const char *w : Words) {
        while (std::find(Skip.begin(), Skip.end(), kind) != Skip.end())
            ++kind;
        Add(QString::fromLatin1(w), kind++);
    }
}

void TvqKeywordTable::Add(const QString &Word, int32_t Kind)
{
    const QString key = Word.toLower();
    if (!FKinds.contains(key))
        FKinds.insert(key, Kind);
}

int32_t TvqKeywordTable::Find(const QString &Text) const
{
    // Keywords are short; a long word cannot be one, and needs no lower-casing.
    if (Text.size() > 64)
        return -1;
    return FKinds.value(Text.toLower(), -1);
}
