// SybaseParser: the parser of the Sybase dialect (ASA and ASE alike). Recognition runs the Sybase
// grammar on the way-point engine; tree building replays the decisions of the chosen path through
// SybaseTreeBuilder.
#pragma once

#include "dialects/generic/GenericParser.h"

class SybaseParser : public GenericDialectParser
{
public:
    SybaseParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context);

protected:
    std::unique_ptr<UNIVERSALTreeBuilder> NewTreeBuilder(TvqReplay &Replay) const override;
};
