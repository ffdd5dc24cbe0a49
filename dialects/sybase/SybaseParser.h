// SybaseParser: the parser of the Sybase dialect (ASA and ASE alike). Recognition runs the Sybase
// grammar on the way-point engine; tree building replays the decisions of the chosen path through
// SybaseTreeBuilder.
#pragma once

#include "dialects/generic/GenericParser.h"

class SybaseParser : public GenericDialectParser
{
public:
    SybaseParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context);

    // EXCEPT, INTERSECT and IS [ NOT ] TRUE / FALSE / UNKNOWN are read from server version 9 on. The
    // provider gives 9 for ASA, which offers them, and 0 for ASE; a parser without one reads like ASA.
    int ServerVersion = 9;

protected:
    void RunTreeBuilder(TvqReplay &Replay, TBuildStep Build, void *Data) const override;
};
