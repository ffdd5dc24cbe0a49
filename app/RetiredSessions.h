#pragma once

#include <memory>

namespace dac {
class Session;
}

// Where a query window's session goes when the window does: it is closed on a thread of its own,
// so a statement or a connection attempt still running on it never blocks the UI thread.
namespace RetiredSessions {

// Interrupts the session's running statement, then closes and frees the session in the background.
void retire(std::unique_ptr<dac::Session> session);
// Waits, at most timeoutMs, until every retired session is gone (at program end, before the
// application object goes). Returns false when some could not be waited for: their threads are
// left running, and the program must then end without running its static destructors.
bool joinAll(int timeoutMs);

} // namespace RetiredSessions
