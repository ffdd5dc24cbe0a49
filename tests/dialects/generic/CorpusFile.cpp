#include "CorpusFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

QString Unescape(QString Text)
{
    Text.replace(QStringLiteral("{CR}"), QStringLiteral("\r"));
    Text.replace(QStringLiteral("{LF}"), QStringLiteral("\n"));
    Text.replace(QStringLiteral("{TAB}"), QStringLiteral("\t"));
    Text.replace(QStringLiteral("{NUL}"), QString(QChar(0)));
    return Text;
}

} // namespace

bool CorpusEntry::Has(const QString &Name) const
{
    for (const auto &f : Fields)
        if (f.first == Name)
            return true;
    return false;
}

QString CorpusEntry::Value(const QString &Name) const
{
    for (const auto &f : Fields)
        if (f.first == Name)
            return f.second;
    return QString();
}

std::vector<CorpusEntry> ReadCorpus(const QString &Name)
{
    return ReadCorpusFrom(QStringLiteral(LUMORA_GENERIC_TEST_DATA), Name);
}

std::vector<CorpusEntry> ReadCorpusFrom(const QString &Dir, const QString &Name)
{
    const QString path = Dir + QLatin1Char('/') + Name;
    QFile file(path);
    std::vector<CorpusEntry> out;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return out;
    }
    static const QRegularExpression field(QStringLiteral("^([a-z][a-z0-9_-]*):(?: (.*))?$"));
    QTextStream in(&file);
    CorpusEntry current;
    int lineNo = 0;
    auto flush = [&]() {
        if (!current.Fields.empty())
            out.push_back(current);
        current = CorpusEntry();
    };
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        if (line.startsWith(u'#'))
            continue;
        if (line.trimmed().isEmpty()) {
            flush();
            continue;
        }
        const QRegularExpressionMatch m = field.match(line);
        if (m.hasMatch()) {
            if (current.Fields.empty()) {
                current.Line = lineNo;
                current.Where = QStringLiteral("%1:%2").arg(Name).arg(lineNo);
            }
            current.Fields.emplace_back(m.captured(1), Unescape(m.captured(2)));
        } else if (!current.Fields.empty()) {
            current.Fields.back().second += u'\n' + Unescape(line);
        } else {
            ADD_FAILURE() << path.toStdString() << ":" << lineNo << ": not a field: " << line.toStdString();
        }
    }
    flush();
    if (out.empty())
        ADD_FAILURE() << path.toStdString() << " holds no entries";
    return out;
}

QString ShowEscapes(const QString &Text)
{
    QString s = Text;
    s.replace(QStringLiteral("\r"), QStringLiteral("{CR}"));
    s.replace(QStringLiteral("\n"), QStringLiteral("{LF}"));
    s.replace(QStringLiteral("\t"), QStringLiteral("{TAB}"));
    s.replace(QChar(0), QStringLiteral("{NUL}"));
    return s;
}
