// SQL92Parser: the parser of the SQL-92 dialect. Recognition runs the SQL-92 grammar on the way-point
// engine; tree building replays the decisions of the chosen path through SQL92TreeBuilder.
#pragma once

#include "dialects/generic/GenericParser.h"

class SQL92Parser : public GenericDialectParser
{
public:
    SQL92Parser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context);

protected:
    void RunTreeBuilder(TvqReplay &Replay, TBuildStep Build, void *Data) const override;
};
