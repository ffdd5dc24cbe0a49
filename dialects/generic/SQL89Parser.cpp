#include "dialects/generic/SQL89Parser.h"

#include "dialects/generic/SQL89Grammar.h"
#include "dialects/generic/SQL89TreeBuilder.h"

SQL89Parser::SQL89Parser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : GenericDialectParser(Sql89Grammar(), Scanner, Context)
{
}

std::unique_ptr<UNIVERSALTreeBuilder> SQL89Parser::NewTreeBuilder(TvqReplay &Replay) const
{
    return std::make_unique<SQL89TreeBuilder>(Replay);
}
