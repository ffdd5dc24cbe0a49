// Reading and rewriting the LIMIT and OFFSET parts of a PostgreSQL statement (the provider's row-limit
// operations).
#pragma once

#include <QString>
#include <memory>

class TSQLSubSelectStatement;

// Offset and Count become the statement's OFFSET and LIMIT numbers as text (empty when absent). False
// only without a statement. A LIMIT node that carries an offset of its own gives Offset from it.
bool PgSQLGetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count);

// A copy of Statement, in its context, whose LIMIT is Count and OFFSET is Offset (none where empty).
// Null without a statement. Count and Offset must be decimal integers (Count of the unsigned 64-bit
// range, Offset of the 32-bit signed one); anything else raises "'x' is not a valid integer value"
// before a copy is made, so a limit that cannot be written is refused rather than dropped; so is any
// limit for a statement without this dialect's extender.
std::unique_ptr<TSQLSubSelectStatement> PgSQLTransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                  const QString &Offset,
                                                                  const QString &Count);
