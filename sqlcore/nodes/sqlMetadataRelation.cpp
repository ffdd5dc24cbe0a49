/*
 * Creates the four parts of a foreign key description empty and in one context, and destroys them
 * here, where their types are complete.
 */
#include "sqlcore/nodes/sqlMetadataRelation.h"

#include "sqlcore/ast/astQualifiedName.h"

TSQLMetadataRelation::TSQLMetadataRelation(TastContextBase *Context)
    : FObjectName(std::make_unique<TSQLQualifiedName>(Context)),
      FKeyFields(std::make_unique<TSQLQualifiedNamesList>(Context, true)),
      FChildName(std::make_unique<TastTokenList>(Context)),
      FChildFields(std::make_unique<TSQLQualifiedNamesList>(Context, true))
{
}

TSQLMetadataRelation::~TSQLMetadataRelation() = default;
