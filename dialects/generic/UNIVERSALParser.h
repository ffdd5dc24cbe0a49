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
    std::unique_ptr<UNIVERSALTreeBuilder> NewTreeBuilder(TvqReplay &Replay) const override;
};
