// The data-access layer's own English texts reach the user with a Portuguese lead-in; the server's
// own message follows unchanged.
#include "app/DacMessages.h"

#include "AppTestSupport.h"
#include "platform/dac/DacError.h"

#include <gtest/gtest.h>

namespace {

using Kind = dac::DacError::Kind;

// Checks userMessage row by row. Texts the layer is known to produce come out in Portuguese with
// their variable parts, such as names and paths, kept; a text it does not know comes out
// unchanged.
TEST(DacMessages, TheLayersWordsArePortugueseAndTheServersStayAsTheyAre)
{
    // The server text marks what came from the server and is empty where the message is the
    // layer's alone. It can contain ": " itself, as in "connection refused: is it up?", which must
    // arrive whole. "no answer within 15 seconds" is translated even though it is in that place,
    // with its number kept: "sem resposta em 15 segundos".
    const struct
    {
        Kind kind;
        const char *message;
        const char *server;
        const char *shown;
    } cases[] = {
        {Kind::Connection,
         "cannot connect to PostgreSQL postgres@127.0.0.1:1/postgres: connection refused: is it up?",
         "connection refused: is it up?",
         "Não foi possível conectar a PostgreSQL postgres@127.0.0.1:1/postgres: connection refused: is it "
         "up?"},
        {Kind::Connection, "cannot connect to InterBase db:3050/x: no answer within 15 seconds",
         "no answer within 15 seconds",
         "Não foi possível conectar a InterBase db:3050/x: sem resposta em 15 segundos"},
        {Kind::NoDriver, "no driver for MongoDB on this system", "",
         "Não há driver de acesso a dados para MongoDB neste sistema"},
        {Kind::NoDriver, "no data-access provider is set for this connection", "",
         "Nenhum provedor de acesso a dados foi definido para esta conexão"},
        {Kind::Usage, "the statement is empty", "", "A instrução SQL está vazia"},
        {Kind::Statement, "commit failed: deadlock", "deadlock", "Falha ao confirmar a transação: deadlock"},
        {Kind::Statement, "no such table: clientes", "no such table: clientes", "no such table: clientes"},
        {Kind::Statement, "something the layer does not know", "", "something the layer does not know"},
        {Kind::Statement, "the statement could not be prepared", "", "A instrução não pôde ser preparada"},
        {Kind::Statement, "the statement failed", "", "A instrução falhou"},
        {Kind::Statement, "reading the next row failed", "", "Falha ao ler o próximo registro"},
        {Kind::Statement,
         "the rows not yet shown could not be kept aside: cannot create /tmp/f/lumora-rows-XXXXXX: Not a "
         "directory",
         "",
         "Os registros ainda não exibidos não puderam ser guardados: não foi possível criar "
         "/tmp/f/lumora-rows-XXXXXX: Not a directory"},
        {Kind::Statement,
         "the rows not yet shown could not be kept aside: cannot write /tmp/lumora-rows-a1: No space", "",
         "Os registros ainda não exibidos não puderam ser guardados: não foi possível gravar "
         "/tmp/lumora-rows-a1: No space"},
        {Kind::Statement,
         "the rows not yet shown could not be kept aside: cannot read /tmp/lumora-rows-a1: I/O error", "",
         "Os registros ainda não exibidos não puderam ser guardados: não foi possível ler "
         "/tmp/lumora-rows-a1: I/O error"},
    };
    for (const auto &c : cases) {
        // Decoded as UTF-8 because the expected texts contain accented letters. The original
        // message is printed on a failure, since it is what identifies the row.
        const dac::DacError error(c.kind, QString::fromUtf8(c.message), QString::fromUtf8(c.server));
        EXPECT_EQ(userMessage(error), QString::fromUtf8(c.shown)) << c.message;
    }
}

} // namespace
