#include "app/SQLThread.h"

#include "platform/dac/Connection.h"
#include "platform/dac/Query.h"

#include <QDateTime>
#include <QLocale>

TSQLThread::Result TSQLThread::Execute(dac::Session &session, dac::Connection &connection, const QString &sql,
                                       const QVariantMap &params, QChar mode, int firstRows)
{
    auto query = std::make_unique<dac::Query>(connection);
    query->setSql(sql);
    // The grid reads its rows while completion lookups and the like use the connection.
    query->setInterleaved(true);
    for (auto it = params.begin(); it != params.end(); ++it)
        if (query->hasParam(it.key()))
            query->setParam(it.key(), it.value());
    Result result;
    if (mode == QLatin1Char('O'))
        query->open();
    else
        result.rowsAffected = query->execute();
    if (query->isSelect()) {
        // Only the first rows are read now; the grid asks the cursor for the rest as it scrolls.
        result.hasRows = true;
        result.fields = query->fieldDefinitions();
        result.first = dac::RowPage::read(*query, firstRows);
        // An error among the first rows fails the run, as it does when the rows are read whole.
        if (result.first.error)
            throw *result.first.error;
        if (!result.first.atEnd)
            result.cursor = session.keepCursor(std::move(query));
    } else if (result.rowsAffected < 0) {
        result.rowsAffected = query->rowsAffected();
    }
    return result;
}

QString TSQLThread::logLine(const QString &what)
{
    // The program speaks Brazilian Portuguese whatever the system's locale is: "13/12/2026 09:05:01".
    // Qt's long time format there adds the time zone's name, which the log has no use for.
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    const QDateTime now = QDateTime::currentDateTime();
    return brazil.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           brazil.toString(now.time(), QStringLiteral("HH:mm:ss")) + QStringLiteral(" - ") + what;
}
