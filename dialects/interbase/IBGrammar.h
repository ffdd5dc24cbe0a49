// The InterBase grammar, written as data in the grammar notation: the productions the InterBase family
// shares (IBFamilyGrammar) and InterBase's own: statements with ROWS (TO or BY, PERCENT, WITH TIES) and
// FOR UPDATE, the SELECT block with TRANSACTION and PLAN, parameters "?" [n] and ":" name. It has no
// version gates. In criterion mode (StrictConditions False) a predicate may lack its subject, and
// "= TRUE" / "= FALSE" compare with the constants.
#pragma once

#include "dialects/interbase/IBFamilyGrammar.h"

struct IBGrammar : IBFamilyGrammar
{
    TvqRule PlanExpression, PlanItem;

    IBGrammar();
};

// The one shared, finished grammar (read-only, so every thread's parsers share it).
const IBGrammar &InterBaseGrammar();
