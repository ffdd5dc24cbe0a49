// Tree building for names, aliases, string literals, constants and lists.
#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/mssql/MSSQLGrammar.h"
#include "dialects/mssql/MSSQLNodes.h"
#include "dialects/mssql/MSSQLTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"
#include "sqlcore/parser/vqGrammarParser.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"
#include "sqlcore/parser/vqToken.h"

// Rebuilds names, aliases, strings, constants and comma lists from the replay R, for use by the
// expression and condition methods. Every reader follows its rule's recorded events exactly, since
// all of them advance the same replay. Names with several parts are stored last part first: each
// part is inserted at position 0 as it is read, so `db.s.t` is held as `t`, `s`, `db`. List
// readers take one item and then go on while the decision says that a comma follows.
std::unique_ptr<TastTokenIdentifier> MSSQLTreeBuilder::Identifier()
{
    // A plain name, the commonest, is read in one check of its four events; the other forms out of line,
    // so that the plain one saves and restores no more than it uses.
    if (const TvqToken *token = R.TakeLoneToken(G.Identifier, 0))
        return PlainIdentifier(FSQLContext, token->Text);
    return QuotedOrKeywordIdentifier(R, G.Identifier, FSQLContext, C, "[]\"\"", G.NonReservedKeyword);
}

std::unique_ptr<TastTokenString> MSSQLTreeBuilder::StringToken()
{
    R.Enter(G.StringToken);
    // The kind of string literal is recorded as a decision but is not needed, since the token's
    // text is stored whole. Leaving out the read would shift the ones after it.
    R.Decision();
    auto s = TastToken::CreateWithText<TastTokenString>(C, R.TokenText());
    R.Leave(G.StringToken);
    return s;
}

// Decision 1 means a part with a dot after it, which is skipped; the last part has no dot and is
// read after the loop, so the name has at least one part.
std::unique_ptr<TSQLQualifiedName> MSSQLTreeBuilder::QualifiedName()
{
    R.Enter(G.QualifiedName);
    auto name = std::make_unique<TSQLQualifiedName>(C);
    while (R.Decision() == 1) {
        name->Insert(0, Identifier());
        R.Skip();
    }
    name->Insert(0, Identifier());
    R.Leave(G.QualifiedName);
    return name;
}

// Fills the name of an alias the caller owns, from an identifier or from a string literal. The
// token type in Name records which of the two was written.
void MSSQLTreeBuilder::AliasName(TSQLAliasExpression &Alias)
{
    R.Enter(G.AliasName);
    if (R.Decision() == 0)
        Alias.Name.reset(Identifier());
    else
        Alias.Name.reset(StringToken());
    R.Leave(G.AliasName);
}

std::unique_ptr<TastAliasExpressionsList> MSSQLTreeBuilder::ColumnAliasList()
{
    R.Enter(G.ColumnAliasList);
    auto list = std::make_unique<TastAliasExpressionsList>(C);
    auto item = [this, &list]() {
        auto alias = std::make_unique<TSQLAliasExpression>(C);
        AliasName(*alias);
        list->Add(std::move(alias));
    };
    item();
    while (R.Decision() == 1) {
        R.Skip();
        item();
    }
    R.Leave(G.ColumnAliasList);
    return list;
}

std::unique_ptr<TSQLDatabaseObject> MSSQLTreeBuilder::ObjectName()
{
    R.Enter(G.ObjectName);
    auto name = std::make_unique<TSQLDatabaseObject>(C);
    // A name recorded as one special token is stored as a built-in and returned at once, so this
    // path needs its own Leave.
    if (R.Decision() == 1) {
        name->AddBuiltin(R.TokenText());
        R.Leave(G.ObjectName);
        return name;
    }
    // A qualifier: an identifier, or an empty part before its dot.
    auto part = [this, &name]() {
        if (R.Decision() == 0)
            name->Insert(0, Identifier());
        else
            name->Insert(0, TastTokenIdentifier::CreateWithName(C, QString(), false));
        R.Skip();
    };
    // The nested decisions count the qualifiers, up to three, before any is read. `db..t` records
    // 1, 1, 0, and the two calls then read `db` and an empty part. The empty part is kept as an
    // empty identifier, so `db` does not move into the next position.
    if (R.Decision() == 1) {
        if (R.Decision() == 1) {
            if (R.Decision() == 1)
                part();
            part();
        }
        part();
    }
    name->Insert(0, Identifier());
    R.Leave(G.ObjectName);
    return name;
}

std::unique_ptr<TSQLObjectColumn> MSSQLTreeBuilder::ObjectColumn()
{
    R.Enter(G.ObjectColumn);
    auto name = std::make_unique<TSQLObjectColumn>(C);
    auto part = [this, &name]() {
        if (R.Decision() == 0)
            name->Insert(0, Identifier());
        else
            name->Insert(0, TastTokenIdentifier::CreateWithName(C, QString(), false));
        R.Skip();
    };
    // Counts as in ObjectName, but allows four qualifiers, and the one next to the column must be
    // a real identifier. `db..t.c` records 1, 1, 1, 0 and is stored as `c`, `t`, an empty part,
    // `db`.
    if (R.Decision() == 1) {
        if (R.Decision() == 1) {
            if (R.Decision() == 1) {
                if (R.Decision() == 1)
                    part();
                part();
            }
            part();
        }
        name->Insert(0, Identifier());
        R.Skip();
    }
    ColumnLastPart(*name);
    R.Leave(G.ObjectColumn);
    return name;
}

// Must run after the qualifiers, since it inserts at the front. The two special column words go in
// as keywords, not identifiers, which keeps them distinct from quoted columns of the same name.
void MSSQLTreeBuilder::ColumnLastPart(TSQLObjectColumn &Name)
{
    switch (R.Decision()) {
    case 0:
        Name.Insert(0, Identifier());
        break;
    case 1:
        R.Skip();
        Name.InsertKeyword(0, QStringLiteral("IdentityCol"));
        break;
    default:
        R.Skip();
        Name.InsertKeyword(0, QStringLiteral("RowGUIDCol"));
        break;
    }
}

std::unique_ptr<TMSSQLCollate> MSSQLTreeBuilder::CollateClause()
{
    R.Enter(G.CollateClause);
    auto collate = std::make_unique<TMSSQLCollate>(C);
    R.Skip();
    collate->Collation.reset(Identifier());
    R.Leave(G.CollateClause);
    return collate;
}

// The number of the alternative is kept, because the default case also uses it to index the word
// table. StringToken and the system-variable case read a rule of their own inside this one.
std::unique_ptr<TSQLExpressionConstant> MSSQLTreeBuilder::Constant()
{
    static const char *const words[] = {"Current_TimeStamp", "Current_User", "Session_User",
                                        "System_User",       "IdentityCol",  "User"};
    R.Enter(G.Constant);
    auto constant = std::make_unique<TSQLExpressionConstant>(C);
    const int d = R.Decision();
    switch (d) {
    case 0:
    case 1:
    case 4:
        constant->AddNumber(R.TokenText());
        break;
    case 2:
        R.Skip();
        constant->AddKeyword(QStringLiteral("Null"));
        break;
    case 3:
        constant->Add(StringToken());
        break;
    case 5:
        // Written back exactly as read, braces included.
        constant->AddString(R.TokenText());
        break;
    case 6:
        R.Enter(G.SystemVariableKeyword);
        R.Decision();
        constant->AddKeyword(R.TokenText());
        R.Leave(G.SystemVariableKeyword);
        break;
    default:
        R.Skip();
        // The words start at alternative 7: 9 gives words[2], "Session_User". With six words this
        // covers 7 to 12, so an alternative added earlier in the rule must change the offset as
        // well.
        constant->AddKeyword(StaticText(words[d - 7]));
        break;
    }
    R.Leave(G.Constant);
    return constant;
}

std::unique_ptr<TSQLQualifiedName> MSSQLTreeBuilder::ComputeFunctionName()
{
    R.Enter(G.ComputeFunctionName);
    R.Decision();
    auto name = std::make_unique<TSQLQualifiedName>(C);
    name->Insert(0, TastTokenIdentifier::CreateWithName(C, R.TokenText(), false));
    // The lists' spelling, a built-in name: the keyword as a plain name would be written quoted.
    if (FSQLContext)
        FSQLContext->NormalizeAggregateName(*name);
    R.Leave(G.ComputeFunctionName);
    return name;
}

// Needs at least one expression and returns a list that is never null, unlike FunctionArguments.
std::unique_ptr<TSQLExpressionsList> MSSQLTreeBuilder::ExpressionList()
{
    R.Enter(G.ExpressionList);
    auto list = std::make_unique<TSQLExpressionsList>(C);
    list->Add(Expression());
    while (R.Decision() == 1) {
        R.Skip();
        list->Add(Expression());
    }
    R.Leave(G.ExpressionList);
    return list;
}

// Returns null, not an empty list, for a call with nothing between its brackets, so users of the
// result must allow for null.
std::unique_ptr<TSQLExpressionsList> MSSQLTreeBuilder::FunctionArguments()
{
    R.Enter(G.FunctionArguments);
    std::unique_ptr<TSQLExpressionsList> list;
    if (R.Decision() == 1) {
        list = std::make_unique<TSQLExpressionsList>(C);
        list->Add(Expression());
        while (R.Decision() == 1) {
            R.Skip();
            list->Add(Expression());
        }
    }
    R.Leave(G.FunctionArguments);
    return list;
}
