// FBParser: the parser of the Firebird dialect. Recognition runs FBGrammar, reading the server-version
// code it carries; tree building replays the decisions of the chosen path through FBTreeBuilder.
#pragma once

#include "dialects/interbase/FBGrammar.h"
#include "dialects/interbase/IBFamilyParser.h"

class FBParser : public IBFamilyParser, public FBParserSettings
{
public:
    // Reads the newest server's forms until the provider says which server it writes for.
    FBParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context, int ServerVersionCode = 25);

protected:
    std::unique_ptr<IBFamilyTreeBuilder> NewBuilder(TvqReplay &Replay) const override;
};
