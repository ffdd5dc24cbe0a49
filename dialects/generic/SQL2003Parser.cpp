/*
 * Binds the generic parser to the shared SQL:2003 grammar and gives each replay a tree builder
 * that lasts for one build step.
 */
#include "dialects/generic/SQL2003Parser.h"

#include "dialects/generic/SQL2003Grammar.h"
#include "dialects/generic/SQL2003TreeBuilder.h"

SQL2003Parser::SQL2003Parser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : GenericDialectParser(Sql2003Grammar(), Scanner, Context)
{
}

void SQL2003Parser::RunTreeBuilder(TvqReplay &Replay, TBuildStep Build, void *Data) const
{
    SQL2003TreeBuilder builder(Replay);
    Build(builder, Data);
}
