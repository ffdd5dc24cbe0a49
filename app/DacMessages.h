#pragma once

#include <QString>

namespace dac {
class Connection;
class DacError;
} // namespace dac

// The message of a data-access error as the user reads it: the layer's own English wording gets a
// Portuguese lead-in, and the server's own message (which may be in any language) follows as it is.
QString userMessage(const dac::DacError &error);
// Why the builder could not read a saved layout, as the user reads it: the builder's English reason
// in Portuguese (a reason it does not know stays as it is).
QString layoutReadMessage(const QString &reason);
// True when the error is SQLite's finding, on this connection, that its file is damaged or is not a
// database at all.
bool isUnreadableSqliteFile(const dac::Connection &connection, const dac::DacError &error);
// What the user reads of such a file: what is wrong with it, and which file it is.
QString unreadableSqliteFileMessage(const QString &file);
