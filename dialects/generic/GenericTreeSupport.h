// What the dialects' tree builders share beyond one grammar: left-nesting operator chains and the test
// that a called name is an aggregate.
#pragma once

#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/parser/vqGrammarParser.h"

#include <memory>

class TvqBaseSQLContext;
class TSQLQualifiedName;

// A chain of one precedence level read from a loop of ( operator choice, operand ): it nests to the
// left, a - b - c being (a - b) - c, each operator keeping its text as written.
template <class Operand>
std::unique_ptr<TSQLExpressionItem> LeftChain(TvqReplay &R, TastContextBase *C, Operand Next)
{
    std::unique_ptr<TSQLExpressionItem> left = Next();
    while (R.Decision() == 1) {
        R.Decision();
        auto node = TSQLExpressionOperator::CreateWithOperator<TSQLExpressionOperatorBinary>(
            C, std::move(left), TSQLOperator::CreateWithText(C, R.TokenText()));
        node->Right.reset(Next());
        left = std::move(node);
    }
    return left;
}

// Whether Name is one of the provider's aggregates (with or without DISTINCT) or a custom aggregate of
// the metadata container.
bool IsAggregateName(TvqBaseSQLContext *Context, const TSQLQualifiedName &Name);

class TSQLExpressionsList;

// The node of a call "name(args)" with or without DISTINCT: an aggregate for an aggregate name (its name
// normalised, a single argument as is, several in one list), and for any other name called with
// DISTINCT as well, since DISTINCT changes what the function computes; else a plain function.
std::unique_ptr<TSQLExpressionItem> MakeCallNode(TvqBaseSQLContext *Context, TastContextBase *C,
                                                 std::unique_ptr<TSQLQualifiedName> Name, bool Distinct,
                                                 std::unique_ptr<TSQLExpressionsList> Arguments);
