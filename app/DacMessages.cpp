#include "app/DacMessages.h"

#include "platform/dac/DacError.h"

#include <QRegularExpression>

namespace {

// The data-access layer's own texts and how the program says them. %1 and %2 stand for the same
// pieces in both: the server reached, the server's own message.
const struct
{
    const char *layer;
    const char *user;
} kTexts[] = {
    {"cannot connect to %1: %2", "Não foi possível conectar a %1: %2"},
    {"no driver for %1 on this system", "Não há driver de acesso a dados para %1 neste sistema"},
    {"no data-access provider is set for this connection",
     "Nenhum provedor de acesso a dados foi definido para esta conexão"},
    {"cannot start a transaction: %1", "Não foi possível iniciar uma transação: %1"},
    {"commit failed: %1", "Falha ao confirmar a transação: %1"},
    {"commit failed", "Falha ao confirmar a transação"},
    {"rollback failed: %1", "Falha ao desfazer a transação: %1"},
    {"the statement is empty", "A instrução SQL está vazia"},
    {"the statement has no parameter named %1", "A instrução não tem um parâmetro chamado %1"},
    {"the session was closed before the statement ran",
     "A conexão foi fechada antes da execução da instrução"},
    {"catalog listings are not available for %1", "O catálogo não pode ser listado para %1"},
    {"no answer within %1 seconds", "sem resposta em %1 segundos"},
};

// The layer's text as a pattern whose %n pieces are captured in their order.
QRegularExpression patternOf(const QString &layer)
{
    QStringList parts;
    for (const QString &part : layer.split(QRegularExpression(QStringLiteral("%\\d"))))
        parts << QRegularExpression::escape(part);
    const QString pattern = parts.join(QStringLiteral("(.*?)"));
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption);
}

QString translate(const QString &text, int depth)
{
    for (const auto &entry : kTexts) {
        const QString layer = QString::fromUtf8(entry.layer);
        const QRegularExpressionMatch match = patternOf(layer).match(text);
        if (!match.hasMatch())
            continue;
        QStringList pieces;
        for (int piece = 1; piece <= match.lastCapturedIndex(); ++piece)
            // A piece may itself be one of the layer's texts (a connect that got no answer).
            pieces << (depth == 0 ? translate(match.captured(piece), 1) : match.captured(piece));
        const QString user = QString::fromUtf8(entry.user);
        switch (pieces.size()) {
        case 0:
            return user;
        case 1:
            return user.arg(pieces[0]);
        default:
            return user.arg(pieces[0], pieces[1]);
        }
    }
    return text;
}

} // namespace

QString userMessage(const dac::DacError &error)
{
    const QString message = error.message();
    // The server's own message stands as it is.
    if (!error.serverMessage().isEmpty() && message == error.serverMessage())
        return message;
    return translate(message, 0);
}
