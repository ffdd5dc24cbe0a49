#include "dialects/generic/UNIVERSALParser.h"

#include "dialects/generic/UNIVERSALGrammar.h"
#include "dialects/generic/UNIVERSALTreeBuilder.h"

UNIVERSALParser::UNIVERSALParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : GenericDialectParser(UniversalGrammar(), Scanner, Context)
{
}

std::unique_ptr<UNIVERSALTreeBuilder> UNIVERSALParser::NewTreeBuilder(TvqReplay &Replay) const
{
    return std::make_unique<UNIVERSALTreeBuilder>(Replay);
}
