/*
 * Keeps lines in order, each with an object pointer that is stored but never deleted here. Names
 * and values are not stored apart: they are cut from the line at its first "=" on each request.
 * Access by a caller's index goes through At, which throws EListError when the index is out of
 * range. Searches scan from the front, so the first of several equal lines or names wins.
 */
#include "sqlcore/common/vqWideStrings.h"

#include <algorithm>

const TvqWideStrings::TItem &TvqWideStrings::At(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FItems[static_cast<std::size_t>(Index)];
}

int TvqWideStrings::Add(const QString &Line, TObject *Object)
{
    FItems.push_back(TItem{Line, Object});
    return Count() - 1;
}

void TvqWideStrings::Clear()
{
    FItems.clear();
}

QString TvqWideStrings::Get(int Index) const
{
    return At(Index).Line;
}

void TvqWideStrings::Put(int Index, const QString &Line)
{
    // At returns a const reference for use by the const readers; casting it away is valid here
    // because this method runs on a non-const list.
    const_cast<TItem &>(At(Index)).Line = Line;
}

TObject *TvqWideStrings::GetObject(int Index) const
{
    return At(Index).Object;
}

void TvqWideStrings::PutObject(int Index, TObject *Object)
{
    const_cast<TItem &>(At(Index)).Object = Object;
}

void TvqWideStrings::Delete(int Index)
{
    // Called only for its range check, as erasing at a bad position would be undefined behaviour.
    At(Index);
    FItems.erase(FItems.begin() + Index);
}

int TvqWideStrings::IndexOf(const QString &Line) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<std::size_t>(i)].Line == Line)
            return i;
    return -1;
}

QString TvqWideStrings::Names(int Index) const
{
    const QString &line = At(Index).Line;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

QString TvqWideStrings::ValueFromIndex(int Index) const
{
    const QString &line = At(Index).Line;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Only the first "=" separates: "a=b=c" has the value "b=c". A line without "=" gives an empty
    // value, as "Key=" does.
    return eq < 0 ? QString() : line.mid(eq + 1);
}

int TvqWideStrings::IndexOfName(const QString &Name) const
{
    for (int i = 0; i < Count(); ++i)
        if (Names(i) == Name)
            return i;
    return -1;
}

void TvqWideStrings::SetValue(const QString &Name, const QString &Value)
{
    const int index = IndexOfName(Name);
    const QString line = Name + QLatin1Char('=') + Value;
    // Put changes the text alone, so a replaced line keeps its position and its object.
    if (index >= 0)
        Put(index, line);
    else
        Add(line);
}

void TvqWideStrings::SetText(const QString &Text)
{
    Clear();
    for (const QString &line : SplitLines(Text))
        Add(line);
}

QString TvqWideStrings::Text() const
{
    QStringList lines;
    for (const TItem &item : FItems)
        lines.append(item.Line);
    return lines.join(QLatin1String("\r\n"));
}

void TvqWideStrings::Sort(const std::function<int(const QString &, const QString &)> &Compare)
{
    // The sort is not stable: lines that compare equal may change their relative order. Compare
    // must order lines consistently, as std::sort requires.
    std::sort(FItems.begin(), FItems.end(),
              [&](const TItem &A, const TItem &B) { return Compare(A.Line, B.Line) < 0; });
}

QStringList TvqWideStrings::SplitLines(const QString &Text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype length = Text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = Text[i].unicode();
        if (c != u'\r' && c != u'\n' && c != 12 && c != 0x85 && c != 0x2028 && c != 0x2029)
            continue;
        lines.append(Text.mid(start, i - start));
        // CR LF counts as one break; without this skip the LF would add an empty line after each
        // such pair.
        if (c == u'\r' && i + 1 < length && Text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // For "a", LF, LF, "b", LF the loop yields "a", an empty line and "b"; start then equals
    // length and nothing more is added.
    if (start < length)
        lines.append(Text.mid(start));
    return lines;
}
