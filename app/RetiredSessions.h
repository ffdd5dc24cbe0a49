#pragma once

#include <memory>

namespace dac {
class Session;
}

// Where a query window's session goes when the window does: it is closed on a thread of its own,
// so a statement or a connection attempt still running on it never blocks the UI thread.
namespace RetiredSessions {

// Closes and frees the session in the background.
void retire(std::unique_ptr<dac::Session> session);
// Waits until every retired session is gone (at program end, before the application object goes).
void joinAll();

} // namespace RetiredSessions
