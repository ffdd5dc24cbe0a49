#pragma once

#include "sqlcore/common/vqObject.h"

#include <QString>
#include <stdexcept>

// A message meant for the user: validation failures, guard failures and wrapped data-access errors.
// The text is kept as a QString so that Portuguese accents survive unchanged.
class EAppError : public std::runtime_error
{
public:
    explicit EAppError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The silent abort (EAbort) is the core's: one class of that name in the program, so the builder's
// aborts are silent here too.

// The message of any exception, as the status line shows it (UTF-8 for foreign exceptions).
QString exceptionMessage(const std::exception &e);
// What the user reads of a failure that brought no message of its own.
QString unknownErrorMessage();
