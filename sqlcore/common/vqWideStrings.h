// TvqWideStrings: a list of text lines with one object per line, name=value access and line splitting.
#pragma once

#include "sqlcore/common/vqObject.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Lines of a language text. A line's name is the text before its first "=" (the whole line when it
// has none) and its value the text after it; names compare case-sensitively. Objects are not owned.
class TvqWideStrings : public TObject
{
public:
    int Add(const QString &Line, TObject *Object = nullptr);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    QString Get(int Index) const;
    void Put(int Index, const QString &Line);
    TObject *GetObject(int Index) const;
    void PutObject(int Index, TObject *Object);
    void Delete(int Index);
    // The first line equal to Line, or -1.
    int IndexOf(const QString &Line) const;
    QString Names(int Index) const;
    QString ValueFromIndex(int Index) const;
    // The first line whose name is Name, or -1.
    int IndexOfName(const QString &Name) const;
    // Replaces the value of the first line named Name, or adds Name=Value.
    void SetValue(const QString &Name, const QString &Value);
    // Replaces every line by the lines of Text (split as by SplitLines).
    void SetText(const QString &Text);
    // The lines joined with CR LF.
    QString Text() const;
    // Sorts lines (with their objects) by Compare (negative, zero, positive).
    void Sort(const std::function<int(const QString &, const QString &)> &Compare);

    // Splits Text at CR, LF, CR LF, form feed, next line (U+0085), line and paragraph separators. Text
    // after the last break is the last line; a final break adds no empty line.
    static QStringList SplitLines(const QString &Text);

private:
    struct TItem
    {
        QString Line;
        TObject *Object;
    };
    const TItem &At(int Index) const;
    std::vector<TItem> FItems;
};
