#pragma once

// Registers every built-in syntax provider, once, in the fixed order the automatic provider probes them:
// universal, DB2, Sybase, MS Access, Informix, Firebird, Oracle, InterBase, SQLite, PostgreSQL, MySQL,
// MS SQL Server, SQL-89, SQL:2003, SQL-92. Call it at program start, before any window asks for a dialect.
void RegisterSyntaxProviders();
