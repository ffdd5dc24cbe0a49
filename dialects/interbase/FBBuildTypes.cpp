// Tree building for Firebird's data types: a standard type as its words, a domain as its name.
#include "dialects/interbase/FBTreeBuilder.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/parser/vqGrammarParser.h"

std::unique_ptr<TSQLType> FBTreeBuilder::DataType()
{
    static const char *const words[] = {"SmallInt", "Int",  "Integer", "BigInt",    "Float",
                                        "Double",   "Date", "Time",    "TimeStamp", "Blob"};
    std::unique_ptr<TSQLType> result;
    if (R.Decision() == 0) {
        result = TypeUser();
    } else {
        result = StandardType(R.Decision(), words, static_cast<int>(std::size(words)));
    }
    return result;
}
