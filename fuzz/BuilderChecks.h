// The checks fuzz_builder makes on one text, shared with the corpus and regression tests of the builder:
// the builder keeps what it loads.
#pragma once

#include "SqlChecks.h"

#include <QString>
#include <memory>

class TvqBaseSyntaxProvider;
class TvqBaseSQLContext;
class TvqQueryBuilder;

// A headless builder in Provider's dialect: sleep mode off, no server asked for fields.
std::unique_ptr<TvqQueryBuilder> NewBuilder(TvqBaseSyntaxProvider *Provider);

// What of a statement the builder must keep, as one text: the statement read in Context's dialect and
// bound as the builder binds it, with the rewrites the builder is allowed to make undone on both sides.
// Every WHERE, HAVING and ON condition is in the criteria grid's form (NOT pushed inwards, lists of one
// kind flattened, "= TRUE" folded) with the items of each AND and OR in text order; GROUP BY items in
// text order, unless their order means something (ROLLUP); an ORDER BY column by its own name; a lone
// SELECT block's statement-level ORDER BY taken into the block before names are bound, so that its
// names bind as the block's. Everything else (datasources, aliases, joins, the set operations and their
// brackets, every ORDER BY, row limit and dialect clause with the query part it stands on) is written
// as it stands. Raises what parsing raises.
QString BuilderKeptForm(TvqBaseSQLContext &Context, const QString &Text);

// Loads Text (a select statement in Provider's dialect) into a headless builder and reads its SQL back
// (B). A text the dialect refuses is no finding. A builder that refuses the text must say why, as an SQL
// error (EvqSQLError); B must parse, keep what Text says (BuilderKeptForm of both alike) and come back
// unchanged from a fresh builder; the plain-text SQL builder component's text must read back as B does.
TSqlFuzzFinding CheckBuilderText(TvqBaseSyntaxProvider *Provider, const QString &Text);
