// The parse error EvqSQLError and the catalog/provider query error EvqQueryBuilderError.
#pragma once

#include "sqlcore/common/vqObject.h"

#include <cstdint>

class TvqToken;

// A text that does not parse. Carries where the offending token stands so that an editor can put the
// caret on it.
class EvqSQLError : public Exception
{
public:
    // Message + CR LF + the localized "Unexpected token ... at line ..., pos ..." text filled with the
    // token's text, line and column. Without a token: Message alone, empty text, position and column -1.
    static EvqSQLError CreateFromToken(const QString &Message, const TvqToken *Token);
    // The same with the message of MessageKey in the selected language, MessageDefault (ASCII) without
    // one: a refused statement's error, whose texts are then put together in one go.
    static EvqSQLError CreateFromToken(const char *MessageKey, const char *MessageDefault,
                                       const TvqToken *Token);
    // Message + CR LF + the localized "Unexpected token ..." text filled with TokenText; position and
    // column -1.
    static EvqSQLError CreateFromText(const QString &Message, const QString &TokenText);
    // The localized "Unexpected token ... at line ..., pos ..." text alone: a tree builder's refusal of a
    // token the grammar let through, which has no message of its own to put before it.
    static EvqSQLError CreateUnexpectedToken(const TvqToken *Token);

    int32_t TokenPosition() const { return FTokenPosition; }
    int32_t TokenColumn() const { return FTokenColumn; }
    int32_t TokenLine() const { return FTokenLine; }
    const QString &TokenText() const { return FTokenText; }

private:
    EvqSQLError(const QString &FullMessage, int32_t Position, int32_t Column, int32_t Line, QString Text);

    int32_t FTokenPosition = -1;
    int32_t FTokenColumn = -1;
    int32_t FTokenLine = -1;
    QString FTokenText;
};

// A failed catalog or provider query; the raiser supplies the message.
class EvqQueryBuilderError : public Exception
{
public:
    using Exception::Exception;
};
