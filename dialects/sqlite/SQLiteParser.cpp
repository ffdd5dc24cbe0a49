/*
 * Connects the SQLite grammar to the shared grammar parser and turns a recognised text into tree
 * nodes. The constructor hands the base class the grammar and its entry rules. Each Build method
 * then passes one entry rule, with the tree builder method of the same production, to BuildFrom,
 * which replays the parse and returns the finished node to the caller as its owner.
 */
#include "dialects/sqlite/SQLiteParser.h"

#include "dialects/sqlite/SQLiteGrammar.h"
#include "dialects/sqlite/SQLiteTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"

namespace {

// Maps the base parser's general entry points to this dialect's rules. The same eight rules are
// passed to G.Start in the grammar's constructor, so a change here needs one there.
TvqStartRules StartRulesOf(const SQLiteGrammar &G)
{
    TvqStartRules rules;
    rules.SelectStatement = G.SelectStatement;
    rules.SubSelect = G.SubSelectStatement;
    rules.ObjectName = G.DatabaseObject;
    rules.Expression = G.ExpressionOr;
    rules.SelectItem = G.SelectItem;
    rules.SearchCondition = G.SearchCondition;
    rules.FromObject = G.FromSource;
    rules.Identifier = G.Identifier;
    return rules;
}

} // namespace

// The grammar is a function-local static, built on first use and kept until the program ends, so
// parsers can share it.
SQLiteParser::SQLiteParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context)
    : TvqGrammarParser(SqliteGrammar().G, Scanner, Context, StartRulesOf(SqliteGrammar()))
{
}

template <class Result, class Build>
std::unique_ptr<Result> SQLiteParser::BuildFrom(TvqRule Start, Build BuildIt)
{
    // Start and BuildIt must name the same production, as the builder reads its choices from this
    // replay. Finish comes only after the whole tree is built.
    TvqReplay replay = Replay(Start);
    SQLiteTreeBuilder builder(replay);
    std::unique_ptr<Result> result = BuildIt(builder);
    replay.Finish();
    return result;
}

std::unique_ptr<TSQLSelectStatement> SQLiteParser::BuildSelectStatement()
{
    // Unlike the sub-select rule, this one also takes a closing semicolon.
    return BuildFrom<TSQLSelectStatement>(Rules().SelectStatement,
                                          [](SQLiteTreeBuilder &B) { return B.SelectStatement(); });
}

std::unique_ptr<TSQLSubSelectStatement> SQLiteParser::BuildSubSelect()
{
    return BuildFrom<TSQLSubSelectStatement>(Rules().SubSelect,
                                             [](SQLiteTreeBuilder &B) { return B.SubSelectStatement(); });
}

std::unique_ptr<TSQLQualifiedName> SQLiteParser::BuildObjectName()
{
    // The rule allows one qualifier at most: "a.b" is a name, "a.b.c" is not.
    return BuildFrom<TSQLQualifiedName>(Rules().ObjectName,
                                        [](SQLiteTreeBuilder &B) { return B.DatabaseObject(); });
}

std::unique_ptr<TSQLExpressionItem> SQLiteParser::BuildExpression()
{
    return BuildFrom<TSQLExpressionItem>(Rules().Expression,
                                         [](SQLiteTreeBuilder &B) { return B.ExpressionOr(); });
}

std::unique_ptr<TastNode> SQLiteParser::BuildSelectItem()
{
    // The result is a plain TastNode because an item may be "*", an object with ".*" or an
    // expression with an alias.
    return BuildFrom<TastNode>(Rules().SelectItem, [](SQLiteTreeBuilder &B) { return B.SelectItem(); });
}

std::unique_ptr<TSQLExpressionItem> SQLiteParser::BuildSearchCondition()
{
    return BuildFrom<TSQLExpressionItem>(Rules().SearchCondition,
                                         [](SQLiteTreeBuilder &B) { return B.SearchCondition(); });
}

std::unique_ptr<TSQLFromSource> SQLiteParser::BuildFromObject()
{
    // Reads a single source; commas and joins belong to FromGroup, so they occur here only inside
    // parentheses.
    return BuildFrom<TSQLFromSource>(Rules().FromObject, [](SQLiteTreeBuilder &B) { return B.FromSource(); });
}

std::unique_ptr<TastTokenIdentifier> SQLiteParser::BuildIdentifier()
{
    // Bracketed, quoted and backquoted names count too, as do non-reserved keywords such as COUNT.
    return BuildFrom<TastTokenIdentifier>(Rules().Identifier,
                                          [](SQLiteTreeBuilder &B) { return B.Identifier(); });
}
