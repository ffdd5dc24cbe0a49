/*
 * Builds syntax trees for the eight entry points of a generic dialect's parser. Each Build method
 * pairs a start rule with the tree-builder method that reads that rule's events, and hands both to
 * BuildFrom. BuildFrom opens a replay, lets the dialect's RunTreeBuilder supply a builder over it,
 * then finishes the replay and returns the node to the caller.
 */
#include "dialects/generic/GenericParser.h"

#include "dialects/generic/GenericGrammar.h"
#include "dialects/generic/UNIVERSALTreeBuilder.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/nodes/sqlSelect.h"

namespace {

// The base class gets its entry rules from here, and the Build methods read them back through
// Rules(). A rule changed here needs the matching builder call changed too: SubSelect is read by
// B.Subquery(), FromObject by B.TableReference().
TvqStartRules StartRulesOf(const GenericGrammarRules &G)
{
    TvqStartRules rules;
    rules.SelectStatement = G.SelectStatement;
    rules.SubSelect = G.Subquery;
    rules.ObjectName = G.ObjectName;
    rules.Expression = G.Expression;
    rules.SelectItem = G.SelectItem;
    rules.SearchCondition = G.SearchCondition;
    rules.FromObject = G.TableReference;
    rules.Identifier = G.Name;
    return rules;
}

} // namespace

GenericDialectParser::GenericDialectParser(const GenericGrammarRules &Grammar, TvqBaseScanner *Scanner,
                                           TvqBaseSQLContext *Context)
    : TvqGrammarParser(Grammar.G, Scanner, Context, StartRulesOf(Grammar))
{
}

template <class Result, class Build>
std::unique_ptr<Result> GenericDialectParser::BuildFrom(TvqRule Start, Build BuildIt)
{
    TvqReplay replay = Replay(Start);
    // RunTreeBuilder is virtual and takes a plain function pointer, so the lambda passed to it
    // cannot capture. The callable and its result travel through the untyped Data pointer instead.
    struct TCall
    {
        // Refers to BuildFrom's own parameter, so the step must run before RunTreeBuilder returns.
        Build &BuildIt;
        std::unique_ptr<Result> Built;
    } call{BuildIt, nullptr};
    RunTreeBuilder(
        replay,
        [](UNIVERSALTreeBuilder &Builder, void *Data) {
            auto &c = *static_cast<TCall *>(Data);
            c.Built = c.BuildIt(Builder);
        },
        &call);
    // Comes after the builder has run, since only then can all events of the start rule have been
    // read.
    replay.Finish();
    // A member of a local is not moved implicitly, and a unique_ptr cannot be copied.
    return std::move(call.Built);
}

std::unique_ptr<TSQLSelectStatement> GenericDialectParser::BuildSelectStatement()
{
    return BuildFrom<TSQLSelectStatement>(Rules().SelectStatement,
                                          [](UNIVERSALTreeBuilder &B) { return B.SelectStatement(); });
}

std::unique_ptr<TSQLSubSelectStatement> GenericDialectParser::BuildSubSelect()
{
    return BuildFrom<TSQLSubSelectStatement>(Rules().SubSelect,
                                             [](UNIVERSALTreeBuilder &B) { return B.Subquery(); });
}

std::unique_ptr<TSQLQualifiedName> GenericDialectParser::BuildObjectName()
{
    return BuildFrom<TSQLQualifiedName>(Rules().ObjectName,
                                        [](UNIVERSALTreeBuilder &B) { return B.ObjectName(); });
}

std::unique_ptr<TSQLExpressionItem> GenericDialectParser::BuildExpression()
{
    return BuildFrom<TSQLExpressionItem>(Rules().Expression,
                                         [](UNIVERSALTreeBuilder &B) { return B.Expression(); });
}

std::unique_ptr<TastNode> GenericDialectParser::BuildSelectItem()
{
    return BuildFrom<TastNode>(Rules().SelectItem, [](UNIVERSALTreeBuilder &B) { return B.SelectItem(); });
}

std::unique_ptr<TSQLExpressionItem> GenericDialectParser::BuildSearchCondition()
{
    return BuildFrom<TSQLExpressionItem>(Rules().SearchCondition,
                                         [](UNIVERSALTreeBuilder &B) { return B.SearchCondition(); });
}

std::unique_ptr<TSQLFromSource> GenericDialectParser::BuildFromObject()
{
    return BuildFrom<TSQLFromSource>(Rules().FromObject,
                                     [](UNIVERSALTreeBuilder &B) { return B.TableReference(); });
}

std::unique_ptr<TastTokenIdentifier> GenericDialectParser::BuildIdentifier()
{
    return BuildFrom<TastTokenIdentifier>(Rules().Identifier,
                                          [](UNIVERSALTreeBuilder &B) { return B.Name(); });
}
