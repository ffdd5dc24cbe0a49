// Tree building for the special functions: IIF, EXTRACT, SUBSTRING, DATEADD, DATEDIFF, OVERLAY, POSITION
// and TRIM. SUBSTRING has a node of its own; the others are token lists written in order.
#include "dialects/interbase/FBGrammar.h"
#include "dialects/interbase/FBTreeBuilder.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"

namespace {

constexpr int kSpace = 3;

struct TokenList
{
    TastNodeWithList &L;
    void Keyword(const char *Text) { L.AddKeyword(QString::fromLatin1(Text)); }
    void Symbol(const char *Text) { L.AppendSymbol(QString::fromLatin1(Text)); }
    void Space() { L.AddSpace(kSpace); }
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
std::unique_ptr<TSQLExpressionNodesList> NewCall(TastContextBase *C, const char *Name,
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

} // namespace

const char *FBTreeBuilder::DatePartWord()
{
    static const char *const date[] = {"Year", "Month", "Week", "Day", "Hour", "Minute"};
    const int d = R.Decision();
    const char *word = d == 0 ? date[R.Decision()] : d == 1 ? "Second" : "Millisecond";
    R.Skip();
    return word;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::Iif()
{
    R.Enter(G.Iif);
    R.Skip(2);
    TastNodeWithList *list = nullptr;
    std::unique_ptr<TSQLExpressionNodesList> node = NewCall(C, "iif", list);
    TokenList t{*list};
    t.Node(ExpressionOr());
    R.Skip();
    t.Comma();
    t.Node(Expression());
    R.Skip();
    t.Comma();
    t.Node(Expression());
    R.Skip();
    t.Symbol(")");
    R.Leave(G.Iif);
    return node;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::Extract()
{
    R.Enter(G.Extract);
    R.Skip(2);
    TastNodeWithList *list = nullptr;
    std::unique_ptr<TSQLExpressionNodesList> node = NewCall(C, "Extract", list);
    TokenList t{*list};
    switch (R.Decision()) {
    case 0:
        t.Keyword(DatePartWord());
        break;
    case 1:
        t.Keyword(R.Decision() == 0 ? "TimeZone_Hour" : "TimeZone_Minute");
        R.Skip();
        break;
    case 2:
        t.Keyword("WeekDay");
        R.Skip();
        break;
    default:
        t.Keyword("YearDay");
        R.Skip();
        break;
    }
    R.Skip();
    t.Between("From");
    t.Node(Expression());
    R.Skip();
    t.Symbol(")");
    R.Leave(G.Extract);
    return node;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::Substring()
{
    R.Enter(G.Substring);
    R.Skip(2);
    auto node = std::make_unique<TSQLExpressionFunctionSubString>(C);
    auto arguments = std::make_unique<TSQLExpressionsList>(C);
    arguments->Add(Expression());
    R.Skip();
    arguments->Add(Expression());
    if (R.Decision() == 1) {
        R.Skip();
        arguments->Add(Expression());
    }
    R.Skip();
    node->Arguments.reset(std::move(arguments));
    R.Leave(G.Substring);
    return node;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::DateAdd()
{
    R.Enter(G.DateAdd);
    R.Skip(2);
    TastNodeWithList *list = nullptr;
    std::unique_ptr<TSQLExpressionNodesList> node = NewCall(C, "DateAdd", list);
    TokenList t{*list};
    if (R.Decision() == 0) {
        t.Node(Expression());
        t.Space();
        t.Keyword(DatePartWord());
        R.Skip();
        t.Between("To");
        t.Node(Expression());
    } else {
        t.Keyword(DatePartWord());
        R.Skip();
        t.Comma();
        t.Node(Expression());
        R.Skip();
        t.Comma();
        t.Node(Expression());
    }
    R.Skip();
    t.Symbol(")");
    R.Leave(G.DateAdd);
    return node;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::DateDiff()
{
    R.Enter(G.DateDiff);
    R.Skip(2);
    TastNodeWithList *list = nullptr;
    std::unique_ptr<TSQLExpressionNodesList> node = NewCall(C, "DateDiff", list);
    TokenList t{*list};
    t.Keyword(DatePartWord());
    const bool words = R.Decision() == 0;
    R.Skip();
    if (words)
        t.Between("From");
    else
        t.Comma();
    t.Node(Expression());
    R.Skip();
    if (words)
        t.Between("To");
    else
        t.Comma();
    t.Node(Expression());
    R.Skip();
    t.Symbol(")");
    R.Leave(G.DateDiff);
    return node;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::Overlay()
{
    R.Enter(G.Overlay);
    R.Skip(2);
    TastNodeWithList *list = nullptr;
    std::unique_ptr<TSQLExpressionNodesList> node = NewCall(C, "Overlay", list);
    TokenList t{*list};
    t.Node(Expression());
    R.Skip();
    t.Between("Placing");
    t.Node(Expression());
    R.Skip();
    t.Between("From");
    t.Node(Expression());
    if (R.Decision() == 1) {
        R.Skip();
        t.Between("For");
        t.Node(Expression());
    }
    R.Skip();
    t.Symbol(")");
    R.Leave(G.Overlay);
    return node;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::Position()
{
    R.Enter(G.Position);
    R.Skip(2);
    TastNodeWithList *list = nullptr;
    std::unique_ptr<TSQLExpressionNodesList> node = NewCall(C, "Position", list);
    TokenList t{*list};
    if (R.Decision() == 0) {
        t.Node(Expression());
        R.Skip();
        t.Between("In");
        t.Node(Expression());
    } else {
        t.Node(Expression());
        R.Skip();
        t.Comma();
        t.Node(Expression());
        if (R.Decision() == 1) {
            R.Skip();
            t.Comma();
            t.Node(Expression());
        }
    }
    R.Skip();
    t.Symbol(")");
    R.Leave(G.Position);
    return node;
}

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::Trim()
{
    static const char *const modes[] = {"Both", "Leading", "Trailing"};
    R.Enter(G.Trim);
    R.Skip(2);
    TastNodeWithList *list = nullptr;
    std::unique_ptr<TSQLExpressionNodesList> node = NewCall(C, "Trim", list);
    TokenList t{*list};
    if (R.Decision() == 1) {
        t.Keyword(modes[R.Decision()]);
        R.Skip();
        t.Space();
    }
    if (R.Decision() == 1) {
        t.Node(Expression());
        t.Space();
    }
    R.Skip();
    t.Keyword("From");
    t.Space();
    t.Node(Expression());
    R.Skip();
    t.Symbol(")");
    R.Leave(G.Trim);
    return node;
}
