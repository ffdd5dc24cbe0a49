// Helpers of the InterBase family's tree builders for the calls written as token lists (EXTRACT and
// Firebird's special functions).
#pragma once

#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/nodes/sqlValues.h"

#include <memory>

namespace ibfamily {

constexpr int kCallSpace = 3;

struct TokenList
{
    TastNodeWithList &L;
    void Keyword(const char *Text) { L.AddKeyword(QString::fromLatin1(Text)); }
    void Symbol(const char *Text) { L.AppendSymbol(QString::fromLatin1(Text)); }
    void Space() { L.AddSpace(kCallSpace); }
    // Space, keyword, space.
    void Between(const char *Text)
    {
        Space();
        Keyword(Text);
        Space();
    }
    // ",", space.
    void Comma()
    {
        Symbol(",");
        Space();
    }
    void Node(std::unique_ptr<TastNode> Item) { L.Add(std::move(Item)); }
};

// A token-list call whose list holds Name and "(" already; List is that list.
inline std::unique_ptr<TSQLExpressionNodesList> NewCall(TastContextBase *C, const char *Name,
                                                        TastNodeWithList *&List)
{
    auto node = std::make_unique<TSQLExpressionNodesList>(C);
    auto list = std::make_unique<TastNodeWithList>(C);
    List = list.get();
    List->AddBuiltin(QString::fromLatin1(Name));
    List->AppendSymbol(QStringLiteral("("));
    node->Node.reset(std::move(list));
    return node;
}

} // namespace ibfamily
