/*
 * Hands the message to std::runtime_error as UTF-8 for what() and keeps the QString for message().
 */
#include "platform/dac/DacError.h"

namespace dac {

DacError::DacError(Kind kind, const QString &message, const QString &serverMessage, const QString &nativeCode)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message),
      m_serverMessage(serverMessage), m_nativeCode(nativeCode)
{
}

} // namespace dac
