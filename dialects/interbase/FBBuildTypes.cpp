// Tree building for CAST and its data types: a standard type as its words, a domain as its name.
#include "dialects/interbase/FBGrammar.h"
#include "dialects/interbase/FBTreeBuilder.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/nodes/sqlCasts.h"
#include "sqlcore/parser/vqGrammarParser.h"

namespace {

constexpr int kTypeSpace = 2;

} // namespace

std::unique_ptr<TSQLExpressionItem> FBTreeBuilder::Cast()
{
    R.Enter(G.Cast);
    auto cast = std::make_unique<TSQLExpressionCast>(C);
    R.Skip(2);
    cast->Operand.reset(Expression());
    R.Skip();
    cast->Type.reset(DataType());
    R.Skip();
    R.Leave(G.Cast);
    return cast;
}

std::unique_ptr<TSQLType> FBTreeBuilder::DataType()
{
    R.Enter(G.DataType);
    std::unique_ptr<TSQLType> result;
    if (R.Decision() == 0) {
        R.Enter(G.TypeUser);
        auto type = std::make_unique<TSQLTypeUser>(C);
        type->TypeName.reset(QualifiedName());
        R.Leave(G.TypeUser);
        result = std::move(type);
    } else {
        result = StandardType();
    }
    R.Leave(G.DataType);
    return result;
}

std::unique_ptr<TSQLType> FBTreeBuilder::StandardType()
{
    static const char *const words[] = {"SmallInt", "Int",  "Integer", "BigInt",    "Float",
                                        "Double",   "Date", "Time",    "TimeStamp", "Blob"};
    R.Enter(G.StandardType);
    auto type = std::make_unique<TSQLTypeStandard>(C);
    TastNodeWithList &t = *type->Tokens.reset(std::make_unique<TastNodeWithList>(C));
    auto keyword = [&](const char *Text, bool SpaceBefore = false) {
        t.AddKeyword(QString::fromLatin1(Text), SpaceBefore, kTypeSpace);
    };
    auto symbol = [&](const char *Text) { t.AppendSymbol(QString::fromLatin1(Text), false, kTypeSpace); };
    auto number = [&]() { t.AddNumber(R.TokenText(), false, kTypeSpace); };
    const int d = R.Decision();
    if (d < 10) {
        R.Skip();
        keyword(words[d]);
        if (d == 5) {
            R.Skip();
            keyword("Precision", true);
        }
    } else if (d == 10) {
        CharacterType(t);
        if (R.Decision() == 1) {
            R.Skip();
            symbol("(");
            number();
            symbol(")");
            R.Skip();
        }
    } else {
        keyword(R.Decision() == 0 ? "Decimal" : "Numeric");
        R.Skip();
        if (R.Decision() == 1) {
            R.Skip();
            symbol("(");
            number();
            if (R.Decision() == 1) {
                R.Skip();
                symbol(",");
                t.AddSpace(kTypeSpace);
                number();
            }
            symbol(")");
            R.Skip();
        }
    }
    R.Leave(G.StandardType);
    return type;
}

void FBTreeBuilder::CharacterType(TastNodeWithList &Tokens)
{
    // An inline rule: its decisions stand in the caller's, with no marks of its own.
    auto keyword = [&](const char *Text, bool SpaceBefore = false) {
        Tokens.AddKeyword(QString::fromLatin1(Text), SpaceBefore, kTypeSpace);
    };
    auto varying = [&]() {
        if (R.Decision() == 1) {
            R.Skip();
            keyword("Varying", true);
        }
    };
    switch (R.Decision()) {
    case 0:
        R.Skip();
        keyword("NChar");
        varying();
        break;
    case 1:
        R.Skip();
        keyword("VarChar");
        break;
    default:
        if (R.Decision() == 1) {
            R.Skip();
            keyword("National");
            Tokens.AddSpace(kTypeSpace);
        }
        keyword(R.Decision() == 0 ? "Char" : "Character");
        R.Skip();
        varying();
        break;
    }
}
