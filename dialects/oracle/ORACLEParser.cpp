/*
 * Ties the Oracle grammar to the shared grammar parser. The constructor hands over the grammar
 * with a table of start rules, and each Build method turns one of those starts into a tree the
 * caller owns. They all go through BuildFrom and differ in the start rule and the builder method
 * they pass. The two must describe the same construct, because the builder reads back the
 * decisions made under that rule.
 */
#include "dialects/oracle/ORACLEParser.h"

#include "dialects/oracle/ORACLEGrammar.h"
#include "dialects/oracle/ORACLETreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"

namespace {

// Some starts have another name in the grammar: SubSelect begins at Subquery, SearchCondition at
// Condition and FromObject at FromPrimary. Pointing a start at another rule means changing the
// builder call in the matching Build method too.
TvqStartRules StartRulesOf(const ORACLEGrammar &G)
{
    TvqStartRules rules;
    rules.SelectStatement = G.SelectStatement;
    rules.SubSelect = G.Subquery;
    rules.ObjectName = G.DatabaseObjectName;
    rules.Expression = G.Expression;
    rules.SelectItem = G.SelectItem;
    rules.SearchCondition = G.Condition;
    rules.FromObject = G.FromPrimary;
    rules.Identifier = G.Identifier;
    return rules;
}

} // namespace

ORACLEParser::ORACLEParser(TvqBaseScanner *Scanner, TvqBaseSQLContext *Context, int ServerVersionCode)
    : TvqGrammarParser(OracleGrammar().G, Scanner, Context, StartRulesOf(OracleGrammar()))
{
    // The parameter hides the member of the same name, so without "this->" the line would assign
    // the parameter to itself.
    this->ServerVersionCode = ServerVersionCode;
}

template <class Result, class Build>
std::unique_ptr<Result> ORACLEParser::BuildFrom(TvqRule Start, Build BuildIt)
{
    TvqReplay replay = Replay(Start);
    ORACLETreeBuilder builder(replay);
    std::unique_ptr<Result> result = BuildIt(builder);
    // Finish has to follow the build, since events still unread before it are normal. The
    // unique_ptr already owns the tree, so an exception here frees it.
    replay.Finish();
    return result;
}

std::unique_ptr<TSQLSelectStatement> ORACLEParser::BuildSelectStatement()
{
    return BuildFrom<TSQLSelectStatement>(Rules().SelectStatement,
                                          [](ORACLETreeBuilder &B) { return B.SelectStatement(); });
}

std::unique_ptr<TSQLSubSelectStatement> ORACLEParser::BuildSubSelect()
{
    return BuildFrom<TSQLSubSelectStatement>(Rules().SubSelect,
                                             [](ORACLETreeBuilder &B) { return B.Subquery(); });
}

std::unique_ptr<TSQLQualifiedName> ORACLEParser::BuildObjectName()
{
    return BuildFrom<TSQLQualifiedName>(Rules().ObjectName,
                                        [](ORACLETreeBuilder &B) { return B.DatabaseObjectName(); });
}

std::unique_ptr<TSQLExpressionItem> ORACLEParser::BuildExpression()
{
    return BuildFrom<TSQLExpressionItem>(Rules().Expression,
                                         [](ORACLETreeBuilder &B) { return B.Expression(); });
}

std::unique_ptr<TastNode> ORACLEParser::BuildSelectItem()
{
    return BuildFrom<TastNode>(Rules().SelectItem, [](ORACLETreeBuilder &B) { return B.SelectItem(); });
}

std::unique_ptr<TSQLExpressionItem> ORACLEParser::BuildSearchCondition()
{
    return BuildFrom<TSQLExpressionItem>(Rules().SearchCondition,
                                         [](ORACLETreeBuilder &B) { return B.Condition(); });
}

std::unique_ptr<TSQLFromSource> ORACLEParser::BuildFromObject()
{
    return BuildFrom<TSQLFromSource>(Rules().FromObject,
                                     [](ORACLETreeBuilder &B) { return B.FromPrimary(); });
}

std::unique_ptr<TastTokenIdentifier> ORACLEParser::BuildIdentifier()
{
    return BuildFrom<TastTokenIdentifier>(Rules().Identifier,
                                          [](ORACLETreeBuilder &B) { return B.Identifier(); });
}
