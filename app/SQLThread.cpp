#include "app/SQLThread.h"

#include "platform/dac/Connection.h"
#include "platform/dac/DacError.h"
#include "platform/dac/MemoryTable.h"
#include "platform/dac/Query.h"

#include <QDateTime>
#include <QLocale>

dac::StatementResult TSQLThread::Execute(dac::Connection &connection, const QString &sql,
                                         const QVariantMap &params, QChar mode)
{
    dac::Query query(connection);
    query.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        if (query.hasParam(it.key()))
            query.setParam(it.key(), it.value());
    dac::StatementResult result;
    try {
        if (mode == QLatin1Char('O'))
            query.open();
        else
            result.rowsAffected = query.execute();
        if (query.isSelect()) {
            // Every result set is copied while the statement is current; the viewer shows them all.
            do {
                result.resultSets << dac::MemoryTable::copyFrom(query);
            } while (query.nextResultSet());
        } else if (result.rowsAffected < 0) {
            result.rowsAffected = query.rowsAffected();
        }
    } catch (const dac::DacError &e) {
        // The MySQL driver sizes a result column from what the server says before the values are
        // bound: a bare parameter as a column then has no room for its value, and the driver only
        // says it cannot fetch. Say what helps.
        if (!params.isEmpty() && connection.driverName() == QLatin1String("QMYSQL") &&
            e.message().contains(QLatin1String("Unable to fetch data")))
            throw dac::DacError(e.kind(), e.message() + mysqlParameterColumnHint(), e.serverMessage(),
                                e.nativeCode());
        throw;
    }
    query.close();
    return result;
}

QString TSQLThread::mysqlParameterColumnHint()
{
    return QStringLiteral(" (no MySQL e no MariaDB, um parâmetro usado como coluna do resultado precisa "
                          "de um tipo com tamanho: escreva CAST(:NOME AS CHAR(200)))");
}

QString TSQLThread::logLine(const QString &what)
{
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral(" - ") + what;
}
