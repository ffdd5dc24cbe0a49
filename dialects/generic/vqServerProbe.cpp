/*
 * Runs a caller's probe so that it leaves an open transaction usable: a savepoint is set before it
 * and undone after it, and any exception becomes the answer 0.
 */
#include "dialects/generic/vqServerProbe.h"

#include "platform/dac/Connection.h"
#include "sqlcore/metadata/vqBaseMetadataProvider.h"

namespace {

bool TryExec(TvqBaseMetadataProvider *Provider, dac::Connection *Connection, const QString &SQL)
{
    try {
        Provider->ExecSQL(Connection, SQL, TvqParams());
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

int RunServerProbe(TvqBaseMetadataProvider *MetadataProvider, dac::Connection *Connection,
                   const std::function<int()> &Probe, bool *Raised)
{
    dac::Connection *connection =
        Connection ? Connection : (MetadataProvider ? MetadataProvider->GetConnection() : nullptr);
    // The order of the tests matters: SAVEPOINT is sent only once a connected session with an open
    // transaction is certain. If the server refuses it, the probe still runs, just unguarded.
    const bool guarded = MetadataProvider && connection && connection->isConnected() &&
                         connection->inTransaction() &&
                         TryExec(MetadataProvider, connection, QStringLiteral("SAVEPOINT vq_probe"));
    int answer = 0;
    if (Raised)
        *Raised = false;
    try {
        answer = Probe();
    } catch (...) {
        answer = 0;
        if (Raised)
            *Raised = true;
    }
    if (guarded) {
        // Reached after a failed probe too. Rolling back keeps the savepoint itself, so the
        // release is needed to remove it.
        TryExec(MetadataProvider, connection, QStringLiteral("ROLLBACK TO SAVEPOINT vq_probe"));
        TryExec(MetadataProvider, connection, QStringLiteral("RELEASE SAVEPOINT vq_probe"));
    }
    return answer;
}
