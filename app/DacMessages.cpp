#include "app/DacMessages.h"

#include "platform/dac/Connection.h"
#include "platform/dac/DacError.h"

#include <QRegularExpression>

namespace {

struct TextPair
{
    const char *layer;
    const char *user;
};

// The data-access layer's own texts and how the program says them. %1 and %2 stand for the same
// pieces in both: the server reached, the server's own message.
const TextPair kDacTexts[] = {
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
    {"the statement could not be prepared", "A instrução não pôde ser preparada"},
    {"the statement failed", "A instrução falhou"},
    {"reading the next row failed", "Falha ao ler o próximo registro"},
    {"the rows not yet shown could not be kept aside: cannot create %1: %2",
     "Os registros ainda não exibidos não puderam ser guardados: não foi possível criar %1: %2"},
    {"the rows not yet shown could not be kept aside: cannot write %1: %2",
     "Os registros ainda não exibidos não puderam ser guardados: não foi possível gravar %1: %2"},
    {"the rows not yet shown could not be kept aside: cannot read %1: %2",
     "Os registros ainda não exibidos não puderam ser guardados: não foi possível ler %1: %2"},
};

// Why the builder could not read a saved layout. The XML reader's own description of a broken text
// is English and says nothing a user can act on, so only its position is kept.
const TextPair kLayoutTexts[] = {
    {"the layout is not XML: %1 at offset %2", "o texto salvo não é um XML válido (erro na posição %2)"},
    {"the layout has no root element", "o texto salvo não tem um elemento raiz"},
    {"the layout has no \"SQL\" element", "o texto salvo não tem o elemento \"SQL\""},
    {"the layout's SQL does not parse: %1", "o SQL salvo no layout não pôde ser lido: %1"},
    {"SubQuery \"%1\" holds something other than an element",
     "a subconsulta \"%1\" contém algo que não é um elemento"},
    {"DataSource \"%1\": attribute %2 is negative: %3",
     "a fonte de dados \"%1\" tem o atributo %2 negativo: %3"},
    {"DataSource \"%1\": attribute %2 is %3", "a fonte de dados \"%1\" tem o atributo %2 inválido: %3"},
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

// Puts piece n where the user's text says %n; a piece the user's text leaves out is dropped.
QString fill(const QString &user, const QStringList &pieces)
{
    QString text;
    for (qsizetype i = 0; i < user.size(); ++i) {
        const QChar c = user.at(i);
        if (c == QLatin1Char('%') && i + 1 < user.size() && user.at(i + 1).isDigit()) {
            text += pieces.value(user.at(i + 1).digitValue() - 1);
            ++i;
        } else {
            text += c;
        }
    }
    return text;
}

template <std::size_t N> QString translate(const QString &text, const TextPair (&table)[N], int depth)
{
    for (const TextPair &entry : table) {
        const QRegularExpressionMatch match = patternOf(QString::fromUtf8(entry.layer)).match(text);
        if (!match.hasMatch())
            continue;
        QStringList pieces;
        for (int piece = 1; piece <= match.lastCapturedIndex(); ++piece)
            // A piece may itself be one of the layer's texts (a connect that got no answer).
            pieces << (depth == 0 ? translate(match.captured(piece), table, 1) : match.captured(piece));
        return fill(QString::fromUtf8(entry.user), pieces);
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
    return translate(message, kDacTexts, 0);
}

QString layoutReadMessage(const QString &reason)
{
    return translate(reason, kLayoutTexts, 0);
}

bool isUnreadableSqliteFile(const dac::Connection &connection, const dac::DacError &error)
{
    if (connection.driverName() != QLatin1String("QSQLITE"))
        return false;
    // SQLITE_CORRUPT and SQLITE_NOTADB; an extended code keeps its primary one in the low byte.
    bool isNumber = false;
    const int code = error.nativeCode().toInt(&isNumber) & 0xff;
    return isNumber && (code == 11 || code == 26);
}

QString unreadableSqliteFileMessage(const QString &file)
{
    return QStringLiteral("O Arquivo Está Danificado ou Não É um Banco de Dados SQLite: ") + file;
}
