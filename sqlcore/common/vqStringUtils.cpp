#include "sqlcore/common/vqStringUtils.h"

QString SQLQuote(const QString &Text)
{
    QString body = Text;
    body.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + body + QLatin1Char('\'');
}

QString SQLUnquote(const QString &Text)
{
    if (Text.size() <= 1 || !Text.startsWith(QLatin1Char('\'')) || !Text.endsWith(QLatin1Char('\'')))
        return Text;
    QString inner = Text.mid(1, Text.size() - 2);
    inner.replace(QLatin1String("''"), QLatin1String("'"));
    return inner;
}

bool WideStartsText(const QString &Prefix, const QString &Text)
{
    return Text.startsWith(Prefix, Qt::CaseInsensitive);
}

QString WideStringReplace(const QString &Text, const QString &Old, const QString &New, int Flags)
{
    if (Old.isEmpty())
        return Text;
    const Qt::CaseSensitivity cs = (Flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result;
    qsizetype from = 0;
    while (from <= Text.size()) {
        const qsizetype at = Text.indexOf(Old, from, cs);
        if (at < 0)
            break;
        result += QStringView(Text).mid(from, at - from);
        result += New;
        from = at + Old.size();
        if (!(Flags & rfReplaceAll))
            break;
    }
    result += QStringView(Text).mid(from);
    return result;
}

QString QuoteIdentifier(const QString &Text, const QString &OpenQuote, const QString &CloseQuote)
{
    QString body = Text;
    if (!CloseQuote.isEmpty())
        body.replace(CloseQuote, CloseQuote + CloseQuote);
    return OpenQuote + body + CloseQuote;
}

QString UnquoteIdentifier(const QString &Text, const QString &OpenQuote, const QString &CloseQuote)
{
    if (CloseQuote.isEmpty() || Text.size() < OpenQuote.size() + CloseQuote.size() ||
        !Text.startsWith(OpenQuote, Qt::CaseInsensitive) || !Text.endsWith(CloseQuote, Qt::CaseInsensitive))
        return Text;
    QString inner = Text.mid(OpenQuote.size(), Text.size() - OpenQuote.size() - CloseQuote.size());
    inner.replace(CloseQuote + CloseQuote, CloseQuote);
    return inner;
}
