/*
 * Ties the shared SQL-92 grammar to the generic parser and runs build steps on a short-lived
 * builder.
 */
#include "dialects/generic/SQL92Parser.h"

#include "dialects/generic/SQL92Grammar.h"
#include "dialects/generic/SQL92TreeBuilder.h"

SQL92Parser::SQL92Parser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : GenericDialectParser(Sql92Grammar(), Scanner, Context)
{
}

void SQL92Parser::RunTreeBuilder(TvqReplay &Replay, TBuildStep Build, void *Data) const
{
    // The builder ends with this call, so Build must not keep a reference to it.
    SQL92TreeBuilder builder(Replay);
    Build(builder, Data);
}
