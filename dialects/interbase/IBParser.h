// IBParser: the parser of the InterBase dialect. Recognition runs IBGrammar; tree building replays the
// decisions of the chosen path through IBTreeBuilder.
#pragma once

#include "dialects/interbase/IBFamilyParser.h"

class IBParser : public IBFamilyParser
{
public:
    IBParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context);

protected:
    std::unique_ptr<IBFamilyTreeBuilder> NewBuilder(TvqReplay &Replay) const override;
};
