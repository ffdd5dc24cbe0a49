// Reading and rewriting the row window of a Transact-SQL statement: TOP, OFFSET/FETCH, and the
// ROW_NUMBER() filter for servers that have no OFFSET.
#pragma once

#include <QString>
#include <memory>

class TSQLSubSelectStatement;
class TvqMSSQLSyntaxProvider;

// Offset and Count become the SQL texts (in the context's default wording) of the statement's limiting
// expressions (empty when absent): its OFFSET/FETCH, else those of its one SELECT block, else the block's TOP
// count. False without a statement or without any of them.
bool MSSQLGetQueryLimits(const TSQLSubSelectStatement *Statement, QString &Offset, QString &Count);

// A copy of Statement returning only the rows of the window: TOP Count without Offset; with Offset,
// OFFSET/FETCH from SQL Server 2012 on (an ORDER BY on a constant added where there is none) and a
// ROW_NUMBER() filter over a derived table for 2005 and 2008. Both texts must be decimal integers (or
// empty); anything else, and an Offset the server version cannot skip (7, 2000), raises before a copy
// is made, so a limit is refused rather than dropped. Null without a statement.
std::unique_ptr<TSQLSubSelectStatement> MSSQLTransformQueryLimits(const TvqMSSQLSyntaxProvider &Provider,
                                                                  const TSQLSubSelectStatement *Statement,
                                                                  const QString &Offset,
                                                                  const QString &Count);
