// The checks fuzz_sql makes on one text, shared with the regression test of its mended findings.
#pragma once

#include <QString>

class TvqBaseSQLContext;

enum class TSqlFuzzEntry { Select, Expression, Condition };

// What is wrong with a text: a description and the texts that show it; empty when nothing is.
struct TSqlFuzzFinding
{
    QString What;
    QString First;
    QString Second;
    bool Found() const { return !What.isEmpty(); }
};

// Reads Text from Entry with the context's dialect. A refusal must be an EvqSQLError with a message and
// a position inside the text; a text that parses is written back with the default (fast) and the piped
// SQL builder, and each written text must parse from the same entry into a tree that says the same
// (CompareSyntaxTrees) and write back unchanged.
TSqlFuzzFinding CheckSqlText(TvqBaseSQLContext &Context, TSqlFuzzEntry Entry, const QString &Text);
