// Running a server probe without side effects on the session it runs in.
#pragma once

#include <functional>

class TvqBaseMetadataProvider;
namespace dac {
class Connection;
}

// Runs Probe and returns its answer; an exception counts as 0 (not this server), and sets *Raised when
// given (the server was not asked: a failure, not an answer). Inside an open
// transaction the probe runs within a savepoint that is rolled back afterwards, so that a failing
// catalog query of a foreign server (PostgreSQL aborts the whole transaction on an error) leaves the
// session usable for the probes after it. Outside a transaction every statement commits on its own.
int RunServerProbe(TvqBaseMetadataProvider *MetadataProvider, dac::Connection *Connection,
                   const std::function<int()> &Probe, bool *Raised = nullptr);
