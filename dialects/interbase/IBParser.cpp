/*
 * Passes the one shared InterBase grammar to the family parser and makes an IBTreeBuilder for each
 * replay.
 */
#include "dialects/interbase/IBParser.h"

#include "dialects/interbase/IBGrammar.h"
#include "dialects/interbase/IBTreeBuilder.h"

IBParser::IBParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : IBFamilyParser(InterBaseGrammar(), Scanner, Context)
{
}

std::unique_ptr<IBFamilyTreeBuilder> IBParser::NewBuilder(TvqReplay &Replay) const
{
    return std::make_unique<IBTreeBuilder>(Replay);
}
