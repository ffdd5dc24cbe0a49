// The Firebird grammar, written as data in the grammar notation: rules with numbered alternatives,
// options and loops, one per production of the dialect (query structure, conditions and expressions,
// the PLAN clause). The recogniser and the tree builders both walk this one description, so the
// decisions they record and read back are the same by construction.
//
// The parser's server-version code (FBParserSettings) gates three forms: CASE (15 and up), a derived table in
// FROM (20 and up) and SIMILAR TO (25 and up). In criterion mode (StrictConditions False) a predicate may
// lack its subject, and "= TRUE" / "= FALSE" compare with the constants.
#pragma once

#include "dialects/interbase/IBFamilyGrammar.h"

class TvqBaseParser;

// What a recognition reads besides the tokens: the server-version code the provider passes, 10 (1.0),
// 15 (1.5), 20 (2.0) or 25 (2.5). A parser that does not carry these settings reads as 0, where every
// gated form is refused.
struct FBParserSettings
{
    int ServerVersionCode = 0;
    virtual ~FBParserSettings() = default;
};

int FirebirdServerVersionCode(const TvqBaseParser &Parser);

struct FBGrammar : IBFamilyGrammar
{
    // Firebird's own rules.
    TvqRule WithClause, WithClauseItem, AliasExpressionsList, LeftRightName, Iif, Substring, DateAdd,
        DateDiff, Overlay, Position, Trim, StandardType, RowLimitPrimary;
    // The PLAN clause.
    TvqRule PlanClause, PlanExpression, PlanItemList, PlanSort, PlanJoin, PlanMerge, PlanSortBody,
        PlanJoinBody, PlanMergeBody, PlanItem, PlanNatural, PlanIndexed, PlanOrdered, PlanIndexList;

    FBGrammar();

private:
    void DefineQueries();
    void DefineConditions();
    void DefineExpressions();
    void DefinePlan();
};

// The one shared, finished grammar (read-only, so every thread's parsers share it).
const FBGrammar &FirebirdGrammar();
