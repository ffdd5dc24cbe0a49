/*
 * Loads corpus files for the tests and turns a file that cannot be opened, a line the parser
 * reports and a text without entries into failures of the running test.
 */
#include "CorpusFile.h"

#include <QFile>
#include <gtest/gtest.h>

std::vector<CorpusEntry> ReadCorpus(const QString &Name)
{
    return ReadCorpusFrom(QStringLiteral(LUMORA_GENERIC_TEST_DATA), Name);
}

std::vector<CorpusEntry> ReadCorpusFrom(const QString &Dir, const QString &Name)
{
    const QString path = Dir + QLatin1Char('/') + Name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    QStringList problems;
    std::vector<CorpusEntry> out = ParseCorpus(QString::fromUtf8(file.readAll()), Name, problems);
    // Reported lines do not discard the rest: the entries that did parse are still returned.
    for (const QString &p : problems)
        ADD_FAILURE() << path.toStdString() << ": " << p.toStdString();
    if (out.empty())
        ADD_FAILURE() << path.toStdString() << " holds no entries";
    return out;
}
