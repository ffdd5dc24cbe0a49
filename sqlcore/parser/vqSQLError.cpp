#include "sqlcore/parser/vqSQLError.h"

#include "sqlcore/common/vqFormat.h"
#include "sqlcore/common/vqLocalizer.h"
#include "sqlcore/parser/vqToken.h"

namespace {

const char *const kUnexpectedTokenAt = " Unexpected token \"%0:s\" at line %1:d, pos %2:d";
const char *const kUnexpectedToken = " Unexpected token \"%s\"";

QString Translate(const char *Key, const char *Default)
{
    return GetQBLocalizer()->Translate(QString::fromLatin1(Key), QString::fromUtf8(Default));
}

// Appends Value in decimal, as the formatter writes a %d.
void AppendDecimal(QString &Text, int32_t Value)
{
    char digits[12];
    char *end = digits + sizeof digits;
    char *p = end;
    uint32_t magnitude = Value < 0 ? 0u - uint32_t(Value) : uint32_t(Value);
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (Value < 0)
        *--p = '-';
    Text.append(QLatin1StringView(p, end - p));
}

// Appends the localized " Unexpected token ... at line ..., pos ..." text of Token. Only it is a format;
// the token text is plain data. The untranslated text is filled in directly: the general formatter costs a
// refused statement about a tenth of its parse.
void AppendUnexpectedTokenAt(QString &Text, const TvqToken &Token)
{
    if (GetQBLocalizer()->HasLanguage()) {
        const QString format = Translate("vqQBUnexpectedTokenAt", kUnexpectedTokenAt);
        if (format != QLatin1StringView(kUnexpectedTokenAt)) {
            Text.append(vqFormat(format, {Token.Text, Token.Line, Token.Column}));
            return;
        }
    }
    Text.append(QLatin1StringView(" Unexpected token \""));
    Text.append(Token.Text);
    Text.append(QLatin1StringView("\" at line "));
    AppendDecimal(Text, Token.Line);
    Text.append(QLatin1StringView(", pos "));
    AppendDecimal(Text, Token.Column);
}

// Room for the text AppendUnexpectedTokenAt appends in English, the numbers at their longest.
qsizetype UnexpectedTokenAtSize(const TvqToken &Token)
{
    return Token.Text.size() + 35 + 2 * 11;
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
    QString text;
    text.reserve(Message.size() + 2 + UnexpectedTokenAtSize(*Token));
    text.append(Message);
    text.append(QLatin1StringView("\r\n"));
    AppendUnexpectedTokenAt(text, *Token);
    return EvqSQLError(text, Token->Position, Token->Column, Token->Line, Token->Text);
}

EvqSQLError EvqSQLError::CreateFromToken(const char *MessageKey, const char *MessageDefault,
                                         const TvqToken *Token)
{
    if (!Token || GetQBLocalizer()->HasLanguage())
        return CreateFromToken(Translate(MessageKey, MessageDefault), Token);
    // Without a language the message is its default, copied in place rather than made a string first.
    const QLatin1StringView message(MessageDefault);
    QString text;
    text.reserve(message.size() + 2 + UnexpectedTokenAtSize(*Token));
    text.append(message);
    text.append(QLatin1StringView("\r\n"));
    AppendUnexpectedTokenAt(text, *Token);
    return EvqSQLError(text, Token->Position, Token->Column, Token->Line, Token->Text);
}

EvqSQLError EvqSQLError::CreateUnexpectedToken(const TvqToken *Token)
{
    QString text;
    text.reserve(UnexpectedTokenAtSize(*Token));
    AppendUnexpectedTokenAt(text, *Token);
    return EvqSQLError(std::move(text).trimmed(), Token->Position, Token->Column, Token->Line, Token->Text);
}

EvqSQLError EvqSQLError::CreateFromText(const QString &Message, const QString &TokenText)
{
    const QString tail = vqFormat(Translate("vqQBUnexpectedToken", kUnexpectedToken), {TokenText});
    return EvqSQLError(Message + QStringLiteral("\r\n") + tail, -1, -1, -1, TokenText);
}
