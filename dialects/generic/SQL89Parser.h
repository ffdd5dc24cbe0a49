// SQL89Parser: the parser of the SQL-89 dialect. Recognition runs the SQL-89 grammar on the way-point
// engine; tree building replays the decisions of the chosen path through SQL89TreeBuilder.
#pragma once

#include "dialects/generic/GenericParser.h"

class SQL89Parser : public GenericDialectParser
{
public:
    SQL89Parser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context);

protected:
    void RunTreeBuilder(TvqReplay &Replay, TBuildStep Build, void *Data) const override;
};
