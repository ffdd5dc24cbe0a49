/*
 * Turns a failed check into a process abort with an escaped report on stderr, and reads settings
 * from the environment with a fallback.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

QString FuzzShowText(const QString &Text)
{
    QString out;
    out.reserve(Text.size());
    for (const QChar c : Text) {
        switch (c.unicode()) {
        case '\r':
            out += QStringLiteral("{CR}");
            break;
        case '\n':
            out += QStringLiteral("{LF}");
            break;
        case '\t':
            out += QStringLiteral("{TAB}");
            break;
        default:
            // Works on single UTF-16 units, so a character beyond U+FFFF comes out as two escapes:
            // U+1F600 becomes {U+d83d}{U+de00}.
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) || c.isSurrogate())
                out += QStringLiteral("{U+%1}").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

void FuzzFinding(const char *What, const QString &First, const QString &Second)
{
    std::fprintf(stderr, "\n==== FINDING: %s\n", What);
    // Only a null string is left out; an empty but non-null text still gets its heading, which
    // shows that the text was empty.
    if (!First.isNull())
        std::fprintf(stderr, "---- first:\n%s\n", FuzzShowText(First).toUtf8().constData());
    if (!Second.isNull())
        std::fprintf(stderr, "---- second:\n%s\n", FuzzShowText(Second).toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

QString FuzzEnvironment(const char *Name, const QString &Default)
{
    const QString value = qEnvironmentVariable(Name);
    return value.isEmpty() ? Default : value;
}
