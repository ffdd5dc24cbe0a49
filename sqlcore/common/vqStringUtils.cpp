#include "sqlcore/common/vqStringUtils.h"

#include <algorithm>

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

namespace {
// A unit that only itself matches in any letter case: ASCII that is no letter, as quote characters are.
bool CaselessUnit(char16_t Unit)
{
    return Unit < 0x80 && !((Unit | 0x20) >= u'a' && (Unit | 0x20) <= u'z');
}
} // namespace

QString UnquoteIdentifier(const QString &Text, const QString &OpenQuote, const QString &CloseQuote)
{
    // Quotes of one unit each, as every dialect's are: compared and reduced unit by unit, and a name
    // without a doubled quote in it costs one copy. Builders unquote every quoted name they read.
    if (OpenQuote.size() == 1 && CloseQuote.size() == 1 && CaselessUnit(OpenQuote.front().unicode()) &&
        CaselessUnit(CloseQuote.front().unicode())) {
        const qsizetype Size = Text.size();
        const char16_t Close = CloseQuote.front().unicode();
        if (Size < 2 || Text.front() != OpenQuote.front() || Text.back().unicode() != Close)
            return Text;
        const QChar *In = Text.constData() + 1;
        const qsizetype Length = Size - 2;
        qsizetype First = 0;
        while (First < Length && In[First].unicode() != Close)
            ++First;
        if (First == Length)
            return Text.mid(1, Length);
        // Each pair of quotes from the left gives one; a quote standing alone stays.
        QString Inner(Length, Qt::Uninitialized);
        QChar *Out = std::copy(In, In + First, Inner.data());
        for (qsizetype I = First; I < Length; ++I) {
            *Out++ = In[I];
            if (In[I].unicode() == Close && I + 1 < Length && In[I + 1].unicode() == Close)
                ++I;
        }
        Inner.truncate(Out - Inner.constData());
        return Inner;
    }
    if (CloseQuote.isEmpty() || Text.size() < OpenQuote.size() + CloseQuote.size() ||
        !Text.startsWith(OpenQuote, Qt::CaseInsensitive) || !Text.endsWith(CloseQuote, Qt::CaseInsensitive))
        return Text;
    QString inner = Text.mid(OpenQuote.size(), Text.size() - OpenQuote.size() - CloseQuote.size());
    inner.replace(CloseQuote + CloseQuote, CloseQuote);
    return inner;
}
