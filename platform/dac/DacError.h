#pragma once

#include <QString>
#include <stdexcept>

namespace dac {

// Every failure of the data-access layer. what() is the text to show: for server errors it is the
// server's own message (and, for connection failures, which server was being reached), never a password.
class DacError : public std::runtime_error
{
public:
    enum class Kind {
        NoDriver,   // the provider has no driver on this system
        Connection, // connecting failed: host, port, credentials, database
        Statement,  // the server rejected a statement
        Usage,      // the layer was used wrongly: no connection, unknown parameter, wrong thread
        Closed,     // the session closed before the statement ran
    };

    // kind: what failed.
    // message: the full text (server message included).
    // serverMessage: the server's (driver's) own text, empty when the layer raised it itself.
    // nativeCode: the server's error code as text (SQLSTATE, errno, SQLCODE), may be empty.
    DacError(Kind kind, const QString &message, const QString &serverMessage = {},
             const QString &nativeCode = {});

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    QString serverMessage() const { return m_serverMessage; }
    QString nativeCode() const { return m_nativeCode; }

private:
    Kind m_kind;
    QString m_message;
    QString m_serverMessage;
    QString m_nativeCode;
};

} // namespace dac
