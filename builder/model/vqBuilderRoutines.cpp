#include "builder/model/vqBuilderRoutines.h"

#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"

bool IsEmptySelectStatement(const TSQLSelectStatement *Statement)
{
    if (!Statement)
        return true;
    if (Statement->GetCount() != 1 || (Statement->With && Statement->With->GetCount() > 0))
        return false;
    auto *Block = NodeCast<TSQLSubQuerySelectExpression>(Statement->GetItem(0));
    if (!Block || (Block->From && Block->From->GetCount() > 0))
        return false;
    if (Block->Where || Block->GroupBy || Block->Having || Block->OrderBy || Statement->OrderBy)
        return false;
    const TSQLSelectItems *Items = Block->SelectItems.get();
    if (!Items)
        return false;
    if (Items->GetCount() == 0)
        return true;
    return Items->GetCount() == 1 && NodeCast<TSQLSelectItemAllColumns>(Items->GetItem(0));
}
