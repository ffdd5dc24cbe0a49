// UNIVERSALParser: the parser of the universal dialect. Recognition runs the universal grammar on the
// way-point engine; tree building replays the decisions of the chosen path through the builders of
// UNIVERSALTreeBuilder.
#pragma once

#include "dialects/generic/GenericParser.h"

class UNIVERSALParser : public GenericDialectParser
{
public:
    UNIVERSALParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context);

protected:
    void RunTreeBuilder(TvqReplay &Replay, TBuildStep Build, void *Data) const override;
};
