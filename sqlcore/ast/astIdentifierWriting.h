// How most identifiers are written, shared by the identifier's DoBuildSQL and the name-part writer.
#pragma once

#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"

// Whether Identifier is written as its text alone: valid unquoted, not case sensitive, not empty, and
// not every name quoted. Most names are; the dialect need not be asked for them. Inline: every name part
// written asks it.
inline bool WritesAsItsText(const TastTokenIdentifier &Identifier, const TSQLBuilder &Builder)
{
    return Identifier.ValidUnquoted() && !Identifier.CaseSensitive() && !Identifier.IsEmpty() &&
           Builder.QuoteIdentifiers() != icAll;
}
