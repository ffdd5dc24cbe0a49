// Reading and rewriting the row window of a Firebird statement: FIRST and SKIP of its one SELECT block.
#pragma once

#include <QString>
#include <memory>

class TSQLSubSelectStatement;

// Count and Offset become the SQL texts of the FIRST and SKIP values of the statement's one SELECT block
// (empty when absent). False without a statement, on a union, or when the block has no FIRST.
bool FirebirdGetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count);

// A copy of Statement whose one SELECT block carries FIRST Count SKIP Offset in place of its own; a union
// is first wrapped as a derived table under a new SELECT. Both texts must be decimal integers (or empty);
// an Offset without a Count, which the grammar cannot read back, and anything else raises before a copy is
// made, so a limit is refused rather than dropped. Both empty removes the FIRST/SKIP. Null without a
// statement.
std::unique_ptr<TSQLSubSelectStatement> FirebirdTransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                     const QString &Offset,
                                                                     const QString &Count);
