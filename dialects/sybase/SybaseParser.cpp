#include "dialects/sybase/SybaseParser.h"

#include "dialects/sybase/SybaseGrammar.h"
#include "dialects/sybase/SybaseTreeBuilder.h"

SybaseParser::SybaseParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : GenericDialectParser(SybaseSqlGrammar(), Scanner, Context)
{
}

std::unique_ptr<UNIVERSALTreeBuilder> SybaseParser::NewTreeBuilder(TvqReplay &Replay) const
{
    return std::make_unique<SybaseTreeBuilder>(Replay);
}
