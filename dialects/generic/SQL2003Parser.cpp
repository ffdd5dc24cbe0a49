#include "dialects/generic/SQL2003Parser.h"

#include "dialects/generic/SQL2003Grammar.h"
#include "dialects/generic/SQL2003TreeBuilder.h"

SQL2003Parser::SQL2003Parser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : GenericDialectParser(Sql2003Grammar(), Scanner, Context)
{
}

std::unique_ptr<UNIVERSALTreeBuilder> SQL2003Parser::NewTreeBuilder(TvqReplay &Replay) const
{
    return std::make_unique<SQL2003TreeBuilder>(Replay);
}
