// Reading and rewriting the row window of an InterBase statement: its ROWS clause, which follows the
// whole union chain and its ORDER BY.
#pragma once

#include <QString>
#include <memory>

class TSQLSubSelectStatement;

// Count and Offset become the SQL texts of the window that the statement's ROWS clause selects: Count the
// first bound of ROWS n; for ROWS m TO n with whole numbers, Offset m - 1 and Count n - m + 1. False
// without a statement, without ROWS, with PERCENT or BY, or when the bounds are not whole numbers.
bool InterBaseGetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count);

// A copy of Statement whose ROWS clause selects Count rows after Offset (ROWS Count, or ROWS Offset + 1
// TO Offset + Count) in place of its own. Both texts must be decimal integers (or empty); an Offset
// without a Count, which ROWS cannot say, anything else, and a statement that takes no ROWS (a
// sub-query's) raise before a copy is made, so a limit is refused rather than dropped. Both empty
// removes the ROWS clause. Null without a statement.
std::unique_ptr<TSQLSubSelectStatement> InterBaseTransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                      const QString &Offset,
                                                                      const QString &Count);
