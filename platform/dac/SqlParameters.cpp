/*
 * Scans an SQL text once, left to right, and builds the "?" and "$n" forms side by side. At each
 * position parse() either copies a stretch unchanged to both or records a marker. The skip helpers
 * return the index past a quoted stretch, so a colon inside it is never looked at. Every step
 * moves the index forward, and unterminated quotes or comments run to the end, so the scan always
 * finishes. Distinct names are gathered afterwards.
 */
#include "platform/dac/SqlParameters.h"

namespace dac {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Index just past a quoted run that starts at `start` with `open` and ends with `close`; a doubled
// closing character stands for itself. Unterminated text runs to the end.
qsizetype skipQuoted(const QString &sql, qsizetype start, QChar close, bool backslashEscapes)
{
    qsizetype i = start + 1;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        // Tested before the closing character, so that \' does not end the text. A backslash in
        // last place moves i beyond n; the loop stops and n is returned.
        if (backslashEscapes && c == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        if (c == close) {
            // In 'it''s' from index 0, the pair at 3 and 4 is stepped over and the quote at 6 ends
            // the run, giving 7.
            if (i + 1 < n && sql.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

// PostgreSQL dollar quoting: $tag$ ... $tag$. Returns the index past the closing tag, or -1 when
// `start` does not open one.
qsizetype skipDollarQuoted(const QString &sql, qsizetype start)
{
    const qsizetype n = sql.size();
    qsizetype i = start + 1;
    while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_')))
        ++i;
    if (i >= n || sql.at(i) != QLatin1Char('$'))
        return -1;
    if (i > start + 1 && sql.at(start + 1).isDigit())
        return -1; // $1 is a positional parameter, not a tag
    // The tag keeps both dollars, so $$ works with an empty name. For $a$x$a$ the tag is $a$,
    // found again at 4, and the result is 7.
    const QString tag = sql.mid(start, i - start + 1);
    const qsizetype end = sql.indexOf(tag, i + 1);
    return end < 0 ? n : end + tag.size();
}

} // namespace

SqlParameters SqlParameters::parse(const QString &sql, bool mysqlSyntax)
{
    SqlParameters result;
    QString &out = result.positionalSql;
    QString &numbered = result.numberedSql;
    out.reserve(sql.size());
    numbered.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyTo = [&](qsizetype end) {
        out += QStringView(sql).mid(i, end - i);
        numbered += QStringView(sql).mid(i, end - i);
        i = end;
    };
    // Leaves i alone, so the caller must move it past the marker. Numbers count occurrences, not
    // names: a = :x or b = :x gives $1 and $2.
    auto marker = [&](const QString &name) {
        result.occurrences << name;
        out += QLatin1Char('?');
        numbered += QLatin1Char('$') + QString::number(result.occurrences.size());
    };
    bool ended = false; // a ";" has been read
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        const bool comment = (c == QLatin1Char('-') && next == QLatin1Char('-')) ||
                             (c == QLatin1Char('/') && next == QLatin1Char('*')) ||
                             (mysqlSyntax && c == QLatin1Char('#'));
        // Tested before this character can set ended, so the first ";" does not count against
        // itself, while a second one does.
        if (ended && !comment && !c.isSpace())
            result.severalStatements = true;
        if (c == QLatin1Char(';'))
            ended = true;
        if (c == QLatin1Char('\'')) {
            // E'...' on PostgreSQL takes backslash escapes as well.
            const bool eString = i > 0 &&
                                 (sql.at(i - 1) == QLatin1Char('E') || sql.at(i - 1) == QLatin1Char('e')) &&
                                 (i < 2 || !isNameChar(sql.at(i - 2)));
            // The character before the E must not belong to a name, so that a longer word ending
            // in E does not turn on backslash escapes.
            copyTo(skipQuoted(sql, i, c, mysqlSyntax || eString));
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            copyTo(skipQuoted(sql, i, c, mysqlSyntax && c == QLatin1Char('"')));
        } else if (c == QLatin1Char('[')) {
            copyTo(skipQuoted(sql, i, QLatin1Char(']'), false));
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // The line break is left for the next step, which copies it like any other character.
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            copyTo(end < 0 ? n : end);
        } else if (mysqlSyntax && c == QLatin1Char('#')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            copyTo(end < 0 ? n : end);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            copyTo(end < 0 ? n : end + 2);
        } else if (c == QLatin1Char('$') && (i == 0 || !isNameChar(sql.at(i - 1)))) {
            const qsizetype end = skipDollarQuoted(sql, i);
            copyTo(end < 0 ? i + 1 : end);
        } else if (c == QLatin1Char(':') && (next == QLatin1Char(':') || next == QLatin1Char('='))) {
            // Both characters go at once; otherwise the second colon of x::int would start a
            // parameter named int.
            copyTo(i + 2);
        } else if (c == QLatin1Char(':') && next == QLatin1Char('"')) {
            const qsizetype end = skipQuoted(sql, i + 1, next, false);
            marker(sql.mid(i + 2, end - i - 3).replace(QLatin1String("\"\""), QLatin1String("\"")));
            i = end;
        } else if (c == QLatin1Char(':') && isNameStart(next)) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            marker(sql.mid(i + 1, end - i - 1));
            i = end;
        } else if (isNameChar(c)) {
            // A whole word at once, so that a "$" inside it never opens a dollar quote.
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            copyTo(end);
        } else {
            copyTo(i + 1);
        }
    }
    // The first spelling wins: :Id and :ID give one name, Id, but stay two occurrences.
    for (const QString &name : result.occurrences) {
        if (!result.names.contains(name, Qt::CaseInsensitive))
            result.names << name;
    }
    return result;
}

} // namespace dac
