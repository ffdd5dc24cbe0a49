// The Sybase (ASA and ASE) grammar, written as data in the grammar notation on the productions the
// generic dialects share. Its own: names plain, bracketed or quoted and 50 keywords standing as names;
// constants with hexadecimal numbers, date-time escapes and the global-variable words; "@@" variables
// and "?", ":" and "@" parameters; IF ... THEN ... ELSE ... ENDIF; CONVERT; the Transact-SQL types;
// "&", "^" and "|" beside "+" and "-"; FIRST and TOP n [START AT m] after SELECT; common table
// expressions; FOR and OPTION clauses, table and join hints (read and dropped); "@@" table functions;
// empty parts in dotted names; IDENTITYCOL and ROWGUIDCOL; the "*=" and "=*" outer-join comparisons;
// a JOIN without ON.
#pragma once

#include "dialects/generic/GenericGrammar.h"

struct SybaseGrammar : GenericGrammarRules
{
    TvqRule IfExpression, ConvertExpression, RowLimit, RowLimitValue, GlobalVariable;
    TvqRule WithClause, CommonTableExpression, ForClause, OptionClause, QueryHint, TableHints, TableHint,
        JoinHint;

    SybaseGrammar();

private:
    // The statement with its WITH, FOR and OPTION clauses; dotted names; the FROM clause with hints
    // and joins.
    void DefineStatement();
    void DefineNames();
    void DefineFromClause();
};

// The one shared, finished grammar (read-only, so every thread's parsers share it).
const SybaseGrammar &SybaseSqlGrammar();
