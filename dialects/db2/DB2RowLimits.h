// Reading and rewriting the row window of a DB2 statement: FETCH FIRST n ROWS ONLY on its one SELECT
// block, and a ROW_NUMBER() filter over a derived table to skip rows.
#pragma once

#include <QString>
#include <memory>

class TSQLSubSelectStatement;

// Count becomes the SQL text (in the context's default wording) of the FETCH FIRST count of a statement
// that is one SELECT block; Offset stays empty, as no offset is read back. False without such a count.
bool DB2GetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count);

// A copy of Statement (in its context) returning only the rows of the window: FETCH FIRST Count ROWS
// ONLY without Offset, else the rows numbered in the statement's order and filtered after Offset (up to
// Offset + Count). A statement that is not one SELECT block is wrapped first. Both texts must be decimal
// integers (or empty); anything else raises "'x' is not a valid integer value" before a copy is made, so a
// limit is refused rather than dropped. Null without a statement.
std::unique_ptr<TSQLSubSelectStatement> DB2TransformQueryLimits(const TSQLSubSelectStatement *Statement,
                                                                const QString &Offset, const QString &Count);
