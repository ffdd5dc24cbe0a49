// The bodies of UNIVERSALTreeBuilder's additive, multiplicative and unary levels, for the builders that
// read them inline: an operand passes them all in the frame of the level above (each level still reads its
// own rule and decisions), and what an operator starts goes out of line. OperandPrimary too, for the
// builders that read an operand's way down as a run.
#pragma once

#include "dialects/generic/GenericTreeSupport.h"
#include "dialects/generic/GenericGrammar.h"
#include "dialects/generic/UNIVERSALTreeBuilder.h"
#include "sqlcore/parser/vqGrammarParser.h"

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::UnaryLevel()
{
    return R.Decision() == 0 ? PrefixedFrom() : PrimaryExpression();
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::MultiplicativeLevel()
{
    return LeftChain(
        R, C, [this]() __attribute__((always_inline)) { return UnaryLevel(); });
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::AdditiveLevel()
{
    return LeftChain(
        R, C, [this]() __attribute__((always_inline)) { return MultiplicativeLevel(); });
}

[[gnu::always_inline]] inline std::unique_ptr<TSQLExpressionItem> UNIVERSALTreeBuilder::OperandPrimary()
{
    if (W.PlainColumnNamed) {
        if (R.TakeWords(W.PlainColumn))
            return NamedColumn();
        if (R.TakeWords(W.QualifiedColumn))
            return QualifiedColumn();
    } else {
        if (R.TakeWords(W.NamedColumnOfThree))
            return NamedColumn();
        if (R.TakeWords(W.QualifiedColumnOfThree))
            return QualifiedColumnOfThree();
        if (R.TakeWords(W.PlainColumnOfThree))
            return PlainColumn();
    }
    return PrimaryForm(R.Decision());
}
