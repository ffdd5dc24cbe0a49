#pragma once

#include "platform/dac/FieldDefinition.h"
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
    // Set by cancelling and when the run has ended. A run cancelled before its statement starts
    // never starts it.
    std::atomic<bool> Terminated{false};
    // The cancel reached the server: the statement's error is the cancel's, not a failure to show.
    bool Interrupted = false;

    // What a run brought back: the first rows of its first result set, and the cursor that reads
    // the rest on demand (0 when they are all there).
    struct Result
    {
        bool hasRows = false;
        dac::FieldDefinitions fields;
        dac::RowPage first;
        quint64 cursor = 0;
        qint64 rowsAffected = -1;
    };

    // The thread's body, on the session's worker: runs sql with the parameter values (all strings)
    // and reads up to firstRows rows; the open result set stays with the session as a cursor.
    // Throws the statement's error.
    static Result Execute(dac::Session &session, dac::Connection &connection, const QString &sql,
                          const QVariantMap &params, QChar mode, int firstRows);

    // A log line: the date in the short and the time in the long format of the system, " - ", what.
    static QString logLine(const QString &what);
};
