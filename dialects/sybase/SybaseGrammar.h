// The Sybase (ASA and ASE) grammar, written as data in the grammar notation on the productions the
// generic dialects share. Its own: names plain, bracketed or quoted and 50 keywords standing as names;
// constants with hexadecimal numbers, date-time escapes and the global-variable words; "@@" variables
// and "?", ":" and "@" parameters; IF ... THEN ... ELSE ... ENDIF; CONVERT; the Transact-SQL types;
// "&", "^" and "|" beside "+" and "-"; FIRST and TOP n [START AT m] after SELECT.
#pragma once

#include "dialects/generic/GenericGrammar.h"

struct SybaseGrammar : GenericGrammarRules
{
    TvqRule IfExpression, ConvertExpression, RowLimit, RowLimitValue, RowLimitTerm, GlobalVariable;

    SybaseGrammar();
};

// The one shared, finished grammar (read-only, so every thread's parsers share it).
const SybaseGrammar &SybaseSqlGrammar();
