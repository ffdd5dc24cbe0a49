/*
 * Builds syntax trees for the InterBase and Firebird parsers from a path the grammar engine has
 * chosen. The constructor gives the start rules to TvqGrammarParser, and each Build method pairs
 * one of these rules with the tree builder method that reads it. BuildFrom does the work they
 * share. The replay and the builder are members used again by later builds, so one build has to
 * end before the next begins.
 */
#include "dialects/interbase/IBFamilyParser.h"

#include "dialects/interbase/IBFamilyGrammar.h"
#include "dialects/interbase/IBFamilyTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"

namespace {

// Maps the grammar's rules to the roles the base parser knows. Some names differ: ObjectName is
// DatabaseObject, SearchCondition is ExpressionOr and FromObject is FromSource. A Build method
// must call the builder method of the same rule, or the events would be read as another construct.
TvqStartRules StartRulesOf(const IBFamilyGrammar &G)
{
    TvqStartRules rules;
    rules.SelectStatement = G.SelectStatement;
    rules.SubSelect = G.SubSelectStatement;
    rules.ObjectName = G.DatabaseObject;
    rules.Expression = G.Expression;
    rules.SelectItem = G.SelectItem;
    rules.SearchCondition = G.ExpressionOr;
    rules.FromObject = G.FromSource;
    rules.Identifier = G.Identifier;
    return rules;
}

} // namespace

IBFamilyParser::IBFamilyParser(const IBFamilyGrammar &Grammar, TvqBaseScanner *Scanner,
                               TvqBaseSQLContext *Context)
    : TvqGrammarParser(Grammar.G, Scanner, Context, StartRulesOf(Grammar))
{
}

// Defined here because deleting FBuilder needs the full IBFamilyTreeBuilder type, which the header
// only declares.
IBFamilyParser::~IBFamilyParser() = default;

void IBFamilyParser::ContextChanged()
{
    // The next BuildFrom finds no builder and asks NewBuilder for one.
    FBuilder.reset();
}

template <class Result, class Build>
std::unique_ptr<Result> IBFamilyParser::BuildFrom(TvqRule Start, Build BuildIt)
{
    // The new replay is assigned to the member, not held in a local, because a builder kept from
    // an earlier build reads FReplay itself.
    FReplay = Replay(Start);
    if (!FBuilder)
        FBuilder = NewBuilder(FReplay);
    std::unique_ptr<Result> result = BuildIt(*FBuilder);
    // Finish has to come after the build, when every event must have been read; the result waits
    // in a local until then.
    FReplay.Finish();
    return result;
}

std::unique_ptr<TSQLSelectStatement> IBFamilyParser::BuildSelectStatement()
{
    // The result type is spelled out because it cannot be deduced from the arguments.
    return BuildFrom<TSQLSelectStatement>(Rules().SelectStatement,
                                          [](IBFamilyTreeBuilder &B) { return B.SelectStatement(); });
}

std::unique_ptr<TSQLSubSelectStatement> IBFamilyParser::BuildSubSelect()
{
    return BuildFrom<TSQLSubSelectStatement>(Rules().SubSelect,
                                             [](IBFamilyTreeBuilder &B) { return B.SubSelectStatement(); });
}

std::unique_ptr<TSQLQualifiedName> IBFamilyParser::BuildObjectName()
{
    return BuildFrom<TSQLQualifiedName>(Rules().ObjectName,
                                        [](IBFamilyTreeBuilder &B) { return B.DatabaseObject(); });
}

std::unique_ptr<TSQLExpressionItem> IBFamilyParser::BuildExpression()
{
    return BuildFrom<TSQLExpressionItem>(Rules().Expression,
                                         [](IBFamilyTreeBuilder &B) { return B.Expression(); });
}

std::unique_ptr<TastNode> IBFamilyParser::BuildSelectItem()
{
    return BuildFrom<TastNode>(Rules().SelectItem, [](IBFamilyTreeBuilder &B) { return B.SelectItem(); });
}

std::unique_ptr<TSQLExpressionItem> IBFamilyParser::BuildSearchCondition()
{
    return BuildFrom<TSQLExpressionItem>(Rules().SearchCondition,
                                         [](IBFamilyTreeBuilder &B) { return B.ExpressionOr(); });
}

std::unique_ptr<TSQLFromSource> IBFamilyParser::BuildFromObject()
{
    return BuildFrom<TSQLFromSource>(Rules().FromObject,
                                     [](IBFamilyTreeBuilder &B) { return B.FromSource(); });
}

std::unique_ptr<TastTokenIdentifier> IBFamilyParser::BuildIdentifier()
{
    return BuildFrom<TastTokenIdentifier>(Rules().Identifier,
                                          [](IBFamilyTreeBuilder &B) { return B.Identifier(); });
}
