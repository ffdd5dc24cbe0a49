#pragma once

#include "platform/dac/Session.h"

#include <QChar>
#include <QString>
#include <QVariantMap>
#include <atomic>

namespace dac {
class Connection;
}

// One run of a query window's SQL. The statement runs on the window's session (its worker thread);
// everything the run shows (log lines, the label, the grid) is done on the UI thread by the window,
// in the order the run produces it.
class TSQLThread
{
public:
    // Mode "O": open the text and show its first result set; "E": execute it as a command (opened
    // instead when it returns rows).
    explicit TSQLThread(QChar mode) : Mode(mode) {}

    const QChar Mode;
    // Set by cancelling and when the run has ended; nothing stops the statement on the server.
    std::atomic<bool> Terminated{false};

    // The thread's body, on the session's worker: runs sql with the parameter values (all
    // strings) and copies every result set it returns. Throws the statement's error.
    static dac::StatementResult Execute(dac::Connection &connection, const QString &sql,
                                        const QVariantMap &params, QChar mode);

    // What a MySQL or MariaDB run adds to "Unable to fetch data" when the statement had parameters.
    static QString mysqlParameterColumnHint();

    // A log line: the date in the short and the time in the long format of the system, " - ", what.
    static QString logLine(const QString &what);
};
