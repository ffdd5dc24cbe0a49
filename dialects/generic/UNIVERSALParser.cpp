/*
 * Ties the generic parser to the one shared universal grammar, and runs each build step on a
 * builder that lives only for that call.
 */
#include "dialects/generic/UNIVERSALParser.h"

#include "dialects/generic/UNIVERSALGrammar.h"
#include "dialects/generic/UNIVERSALTreeBuilder.h"

UNIVERSALParser::UNIVERSALParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : GenericDialectParser(UniversalGrammar(), Scanner, Context)
{
}

void UNIVERSALParser::RunTreeBuilder(TvqReplay &Replay, TBuildStep Build, void *Data) const
{
    UNIVERSALTreeBuilder builder(Replay);
    Build(builder, Data);
}
