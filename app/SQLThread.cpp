#include "app/SQLThread.h"

#include "platform/dac/Connection.h"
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
    query.close();
    return result;
}

QString TSQLThread::logLine(const QString &what)
{
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral(" - ") + what;
}
