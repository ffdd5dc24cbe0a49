#pragma once

namespace dac {

class Connection;

// An entry point of a client library that a Qt driver has already loaded ("libpq.so.5",
// "libmariadb.so.3"), or null where it is not loaded: no link dependency is added.
void *loadedSymbol(const char *library, const char *symbol);
// The client library's own connection handle under the connection's Qt driver (PGconn, MYSQL,
// sqlite3), or null.
void *driverHandle(Connection &connection);

} // namespace dac
