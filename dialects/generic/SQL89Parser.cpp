/*
 * Ties the generic parser to the single shared SQL-89 grammar and gives each replay its own tree
 * builder, dropped when the build step returns.
 */
#include "dialects/generic/SQL89Parser.h"

#include "dialects/generic/SQL89Grammar.h"
#include "dialects/generic/SQL89TreeBuilder.h"

SQL89Parser::SQL89Parser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : GenericDialectParser(Sql89Grammar(), Scanner, Context)
{
}

void SQL89Parser::RunTreeBuilder(TvqReplay &Replay, TBuildStep Build, void *Data) const
{
    SQL89TreeBuilder builder(Replay);
    Build(builder, Data);
}
