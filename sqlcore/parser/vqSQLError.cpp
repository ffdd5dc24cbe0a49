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

// The localized "Unexpected token ... at line ..., pos ..." text of Token. Only it is a format; the token
// text is plain data.
QString UnexpectedTokenAt(const TvqToken &Token)
{
    return vqFormat(Translate("vqQBUnexpectedTokenAt", kUnexpectedTokenAt),
                    {Token.Text, Token.Line, Token.Column});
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
    return EvqSQLError(Message + QStringLiteral("\r\n") + UnexpectedTokenAt(*Token), Token->Position,
                       Token->Column, Token->Line, Token->Text);
}

EvqSQLError EvqSQLError::CreateUnexpectedToken(const TvqToken *Token)
{
    return EvqSQLError(UnexpectedTokenAt(*Token).trimmed(), Token->Position, Token->Column, Token->Line,
                       Token->Text);
}

EvqSQLError EvqSQLError::CreateFromText(const QString &Message, const QString &TokenText)
{
    const QString tail = vqFormat(Translate("vqQBUnexpectedToken", kUnexpectedToken), {TokenText});
    return EvqSQLError(Message + QStringLiteral("\r\n") + tail, -1, -1, -1, TokenText);
}
