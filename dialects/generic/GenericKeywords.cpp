#include "dialects/generic/GenericKeywords.h"

#include <QString>

TvqKeywordTable BuildGenericKeywordTable(const char *const *Words, int Count, int32_t (*KindOf)(int Index),
                                         int32_t TildeKind)
{
    TvqKeywordTable table;
    for (int i = 0; i < Count; ++i)
        table.Add(QString::fromLatin1(Words[i]), KindOf(i));
    table.Add(QStringLiteral("~"), TildeKind);
    return table;
}

TvqKeywordTable BuildKeywordTable(const TvqKeywordEntry *Entries, int Count)
{
    TvqKeywordTable table;
    for (int i = 0; i < Count; ++i)
        table.Add(QString::fromLatin1(Entries[i].Text), Entries[i].Kind);
    return table;
}

int32_t FindGenericKeyword(const TvqKeywordTable &Table, const QChar *Text, int Length, int32_t Identifier)
{
    // The scanner remembers the kind of every short word it met, so this runs once per new word.
    const int32_t kind = Table.Find(QString(Text, Length));
    return kind < 0 ? Identifier : kind;
}
