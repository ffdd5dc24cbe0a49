// Test tables kept as data files: entries of "field: value" lines, separated by blank lines.
//
//     # a comment
//     sql: SELECT [a] FROM t
//     tokens: 261⟨SELECT⟩ 5⟨[a]⟩ 128⟨FROM⟩ 4⟨t⟩ 0⟨EOF⟩
//
// In values, {CR}, {LF}, {TAB} and {NUL} stand for those characters. A line that does not start with
// a field name continues the previous value after a line break ({LF} keeps a value on one line).
#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

struct CorpusEntry
{
    // Line of the entry's first field, for failure messages.
    int Line = 0;
    std::vector<std::pair<QString, QString>> Fields;

    bool Has(const QString &Name) const;
    // The first value of Name, or an empty string.
    QString Value(const QString &Name) const;
    // "file:line" for failure messages.
    QString Where;
};

// Reads tests/dialects/generic/data/<Name>; a missing or unreadable file fails the calling test.
std::vector<CorpusEntry> ReadCorpus(const QString &Name);
// Reads Dir/Name, for the corpora of dialects tested in their own folders.
std::vector<CorpusEntry> ReadCorpusFrom(const QString &Dir, const QString &Name);

// The entries of a corpus text (Name only goes into Where); a line before any field that is no field
// adds "Name:line: not a field: ..." to Problems. Needs no test framework (CorpusText.cpp), so that
// tools can read the corpora too.
std::vector<CorpusEntry> ParseCorpus(const QString &Text, const QString &Name, QStringList &Problems);

// The escapes written back, so that failure messages show invisible characters.
QString ShowEscapes(const QString &Text);
