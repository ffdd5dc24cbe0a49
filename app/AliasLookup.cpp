#include "app/AliasLookup.h"

QString aliasTableName(const QString &text, QChar alias)
{
    const QString blank(QLatin1Char(' '));
    qsizetype p = text.indexOf(blank + alias + blank);
    if (p < 0)
        p = text.indexOf(blank + alias + QStringLiteral("\n\r"));
    if (p < 0)
        p = text.indexOf(blank + alias + QStringLiteral("\r\n"));
    if (p < 0)
        return QString();
    // Back from the character before the leading blank to the start of the word. A line break
    // ends the word too, so a table name on its own line is not joined to the line before.
    qsizetype start = p - 1;
    while (start > 0 && !text.at(start).isSpace())
        --start;
    if (start < 0)
        start = 0;
    return text.mid(start, p - start).trimmed();
}
