// The row window of an Informix SELECT block: SKIP n and FIRST m (or LIMIT m / MIDDLE m), read from and
// written into the block's extender.
#pragma once

#include <QString>
#include <memory>

class TSQLSubSelectStatement;

// True when the statement is one SELECT block with a SKIP or a FIRST/LIMIT/MIDDLE count. Count is the
// FIRST/LIMIT/MIDDLE count text; Offset the SKIP count text, except beside MIDDLE, whose rows are not the
// ones after the skipped rows.
bool InformixGetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count);

// A bound copy of Statement whose block reads SKIP Offset FIRST Count (an empty text leaves its part
// out); the caller owns it. Both texts must be non-negative integers. A union or a bracketed query has no
// block to carry the window, and this dialect reads no derived table to wrap it in: such a statement is
// refused, as is a context without the Informix block extender.
std::unique_ptr<TSQLSubSelectStatement> InformixTransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                     const QString &Offset,
                                                                     const QString &Count);
