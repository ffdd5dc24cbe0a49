/*
 * Turns corpus text into entries, and writes control characters back as escapes. ParseCorpus fills
 * one pending entry line by line; a blank line or the end of the text moves it to the result.
 * Values are unescaped after the text is split, so {LF} puts a break into a value without starting
 * a new line.
 */
#include "CorpusFile.h"

#include <QRegularExpression>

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

std::vector<CorpusEntry> ParseCorpus(const QString &Text, const QString &Name, QStringList &Problems)
{
    // "sql: a" gives the name "sql" and the value "a", and "ok:" gives an empty value. "a:b" has
    // no space after the colon, so it is no field.
    static const QRegularExpression field(QStringLiteral("^([a-z][a-z0-9_-]*):(?: (.*))?$"));
    std::vector<CorpusEntry> out;
    CorpusEntry current;
    int lineNo = 0;
    auto flush = [&]() {
        if (!current.Fields.empty())
            out.push_back(current);
        current = CorpusEntry();
    };
    QStringList lines = Text.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        ++lineNo;
        // A comment inside an entry does not end it, so a continuation line cannot start with "#".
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
            // The line is not trimmed, so its indentation becomes part of the value.
            current.Fields.back().second += u'\n' + Unescape(line);
        } else {
            Problems << QStringLiteral("%1:%2: not a field: %3").arg(Name).arg(lineNo).arg(line);
        }
    }
    // The last entry may have no blank line after it.
    flush();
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
