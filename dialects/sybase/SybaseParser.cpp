/*
 * Runs the generic parser on the shared Sybase grammar and replays a recorded parse through a
 * Sybase tree builder made per call.
 */
#include "dialects/sybase/SybaseParser.h"

#include "dialects/sybase/SybaseGrammar.h"
#include "dialects/sybase/SybaseTreeBuilder.h"

SybaseParser::SybaseParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : GenericDialectParser(SybaseSqlGrammar(), Scanner, Context)
{
}

void SybaseParser::RunTreeBuilder(TvqReplay &Replay, TBuildStep Build, void *Data) const
{
    SybaseTreeBuilder builder(Replay);
    Build(builder, Data);
}
