// SQL2003Parser: the parser of the SQL:2003 dialect. Recognition runs the SQL:2003 grammar on the
// way-point engine; tree building replays the decisions of the chosen path through SQL2003TreeBuilder.
#pragma once

#include "dialects/generic/GenericParser.h"

class SQL2003Parser : public GenericDialectParser
{
public:
    SQL2003Parser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context);

protected:
    void RunTreeBuilder(TvqReplay &Replay, TBuildStep Build, void *Data) const override;
};
