#include "dialects/generic/SQL92Parser.h"

#include "dialects/generic/SQL92Grammar.h"
#include "dialects/generic/SQL92TreeBuilder.h"

SQL92Parser::SQL92Parser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : GenericDialectParser(Sql92Grammar(), Scanner, Context)
{
}

std::unique_ptr<UNIVERSALTreeBuilder> SQL92Parser::NewTreeBuilder(TvqReplay &Replay) const
{
    return std::make_unique<SQL92TreeBuilder>(Replay);
}
