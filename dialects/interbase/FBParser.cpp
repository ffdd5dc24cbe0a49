/*
 * Joins the shared family parser to the Firebird grammar, server version and tree builder.
 */
#include "dialects/interbase/FBParser.h"

#include "dialects/interbase/FBTreeBuilder.h"

FBParser::FBParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context, int ServerVersionCode)
    : IBFamilyParser(FirebirdGrammar(), Scanner, Context)
{
    // The field belongs to a base class, so the initializer list cannot set it.
    this->ServerVersionCode = ServerVersionCode;
}

std::unique_ptr<IBFamilyTreeBuilder> FBParser::NewBuilder(TvqReplay &Replay) const
{
    return std::make_unique<FBTreeBuilder>(Replay);
}
