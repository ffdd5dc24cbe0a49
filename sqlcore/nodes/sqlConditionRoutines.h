// Routines over conditions: bracket stripping, text comparison, folding "= TRUE/FALSE", normalisation.
#pragma once

#include <QString>
#include <memory>
#include <optional>

class TSQLExpressionItem;
class TSQLExpressionOperatorBinary;

// Follows bracket nodes inwards; the first node that is not one (null stays null). Nothing changes.
TSQLExpressionItem *UnwrapBrackets(TSQLExpressionItem *E);
// As UnwrapBrackets, and the innermost bracket node lets go of its operand: when the result is not
// E, the caller owns the result and may free the bracket chain E without freeing it.
TSQLExpressionItem *DetachFromBrackets(TSQLExpressionItem *E);
// UnwrapBrackets (E) when that is a binary operator, else null.
TSQLExpressionOperatorBinary *UnwrapBinaryOperator(TSQLExpressionItem *E);
// Both null, or both written alike by the context's preset that expands virtual names.
bool SameExpressionSQL(TSQLExpressionItem *A, TSQLExpressionItem *B);
// The text SameExpressionSQL compares E by (E's own context's preset); none without a context. Two
// nodes of one context are the same expression exactly when their texts are equal, so a text written
// once may be compared with many.
std::optional<QString> ExpressionComparisonText(TSQLExpressionItem *E);
// ExpressionComparisonText (E), or none as soon as it is longer than Limit: a text longer than any it is
// compared with is not written to its end.
std::optional<QString> ExpressionComparisonTextUpTo(TSQLExpressionItem *E, qsizetype Limit);

// The remaining routines take ownership of E and return what replaces it.

// "cond = TRUE" becomes "cond", "cond = FALSE" becomes "Not cond", inside AND/OR lists, NOT and
// brackets too. A comparison whose left side is no condition stays.
std::unique_ptr<TSQLExpressionItem> SimplifyBooleanComparisons(std::unique_ptr<TSQLExpressionItem> E);
// The criteria grid's form of a condition: double negations dropped, NOT over AND/OR pushed inwards,
// nested lists of one kind flattened, redundant brackets dropped. An OR that ends up inside an AND
// is held in a bracket node. Null when nothing is left.
std::unique_ptr<TSQLExpressionItem> NormalizeCondition(std::unique_ptr<TSQLExpressionItem> E);
// Outer brackets dropped, then NormalizeCondition.
std::unique_ptr<TSQLExpressionItem> UnwrapAndNormalizeCondition(std::unique_ptr<TSQLExpressionItem> E);
