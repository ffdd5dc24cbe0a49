// The row window of dialects that have no OFFSET: the rows are numbered with ROW_NUMBER() in the
// statement's own order, the statement is wrapped in a derived table, and the outer WHERE keeps the
// numbers of the window.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class TastNode;
class TvqBaseSQLContext;
class TSQLSubSelectStatement;

// The statement's SQL context; an error when it has none.
TvqBaseSQLContext *RequireSQLContext(TastNode *Node);

// Names bound anew and the select list of the first SELECT block expanded.
void RebindAndExpand(TSQLSubSelectStatement *Statement);

// The rows after Offset, and up to Offset + Count when Count (a checked decimal text) is given. The
// numbering follows the statement's ORDER BY, or that of its first SELECT block; without one it is
// "ROW_NUMBER() OVER (" DefaultOrder ")". The numbering column is dropped from the outer list again. A
// part that does not parse raises instead of being left out.
std::unique_ptr<TSQLSubSelectStatement> NumberRowsWindow(std::unique_ptr<TSQLSubSelectStatement> Statement,
                                                         std::int64_t Offset, const QString &Count,
                                                         const QString &DefaultOrder);
