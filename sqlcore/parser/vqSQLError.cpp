#include "sqlcore/parser/vqSQLError.h"

#include "sqlcore/parser/vqToken.h"

#include <QStringList>

namespace {

// Built-in English texts of the two message keys; the localizer may replace them.
const char *const kUnexpectedTokenAt = " Unexpected token \"%0:s\" at line %1:d, pos %2:d";
const char *const kUnexpectedToken = " Unexpected token \"%s\"";

QString Translate(const char *Key, const char *Default)
{
    Q_UNUSED(Key);
    return QString::fromUtf8(Default);
}

// Fills the %N:s / %N:d / %s placeholders of a message text by substitution: the values never act as
// format strings themselves.
QString FillPlaceholders(const QString &Format, const QStringList &Values)
{
    QString result;
    result.reserve(Format.size() + 32);
    int next = 0;
    for (qsizetype i = 0; i < Format.size(); ++i) {
        const QChar c = Format.at(i);
        if (c != u'%' || i + 1 >= Format.size()) {
            result += c;
            continue;
        }
        if (Format.at(i + 1) == u'%') {
            result += u'%';
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        int index = -1;
        if (Format.at(j).isDigit()) {
            index = 0;
            while (j < Format.size() && Format.at(j).isDigit())
                index = index * 10 + Format.at(j++).digitValue();
            if (j < Format.size() && Format.at(j) == u':')
                ++j;
            else {
                result += c;
                continue;
            }
        }
        if (j < Format.size() && (Format.at(j) == u's' || Format.at(j) == u'd')) {
            if (index < 0)
                index = next;
            next = index + 1;
            if (index < Values.size())
                result += Values.at(index);
            i = j;
            continue;
        }
        result += c;
    }
    return result;
}

} // namespace

EvqSQLError::EvqSQLError(const QString &FullMessage, int32_t Position, int32_t Column, int32_t Line,
                         QString Text)
    : Exception(FullMessage), FTokenPosition(Position), FTokenColumn(Column), FTokenLine(Line),
      FTokenText(std::move(Text))
{
}

EvqSQLError EvqSQLError::CreateFromToken(const QString &Message, const TvqToken *Token)
{
    if (!Token)
        return EvqSQLError(Message, -1, -1, -1, QString());
    const QString tail =
        FillPlaceholders(Translate("vqQBUnexpectedTokenAt", kUnexpectedTokenAt),
                         {Token->Text, QString::number(Token->Line), QString::number(Token->Column)});
    return EvqSQLError(Message + QStringLiteral("\r\n") + tail, Token->Position, Token->Column, Token->Line,
                       Token->Text);
}

EvqSQLError EvqSQLError::CreateFromText(const QString &Message, const QString &TokenText)
{
    const QString tail = FillPlaceholders(Translate("vqQBUnexpectedToken", kUnexpectedToken), {TokenText});
    return EvqSQLError(Message + QStringLiteral("\r\n") + tail, -1, -1, -1, TokenText);
}
