/*
 * Writes the SQL text of predicates, from comparisons with Some, Any or All through the Is, In,
 * Between, Overlaps and Like forms to Exists and Singular. Each DoBuildSQL sends its pieces to the
 * builder in the order of the finished text. Where predicates share a beginning, a base class
 * writes the operand and the common words without a trailing space, and the derived class goes on
 * from there. Sub-queries in brackets pass through one helper. Flags and keywords kept as plain
 * members are copied in Assign and compared in SameValues.
 */
#include "sqlcore/nodes/sqlPredicates.h"

#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlValues.h"

using namespace Qt::StringLiterals;

// AST_FIELD lists the child nodes a class adds. Plain members such as Quantifier, Negated,
// TypeKeyword and Keyword are not listed, so a new one has to be added by hand to both Assign and
// SameValues, or copies lose it and comparisons overlook it.
AST_DEFINE_CLASS(TSQLExpressionCompWithSet)
AST_DEFINE_CLASS(TSQLExpressionCompWithSubQuery, AST_FIELD(Statement))
AST_DEFINE_CLASS(TSQLExpressionCompWithSetExpression, AST_FIELD(Expression))
AST_DEFINE_CLASS(TSQLExpressionCompWithSetSetOfExpressions, AST_FIELD(Expressions))
AST_DEFINE_CLASS(TSQLExpressionIs)
AST_DEFINE_CLASS(TSQLExpressionIsNull)
AST_DEFINE_CLASS(TSQLExpressionIsTrue)
AST_DEFINE_CLASS(TSQLExpressionIsFalse)
AST_DEFINE_CLASS(TSQLExpressionIsUnknown)
AST_DEFINE_CLASS(TSQLExpressionIsNaN)
AST_DEFINE_CLASS(TSQLExpressionIsEmpty)
AST_DEFINE_CLASS(TSQLExpressionIsOfType, AST_FIELD(Types))
AST_DEFINE_CLASS(TSQLExpressionIsNullOp)
AST_DEFINE_CLASS(TSQLExpressionNotNull)
AST_DEFINE_CLASS(TSQLExpressionIn)
AST_DEFINE_CLASS(TSQLExpressionInSet, AST_FIELD(Values))
AST_DEFINE_CLASS(TSQLExpressionInSubQuery, AST_FIELD(Statement))
AST_DEFINE_CLASS(TSQLExpressionBetween, AST_FIELD(Low), AST_FIELD(High))
AST_DEFINE_CLASS(TSQLExpressionOverlaps, AST_FIELD(A), AST_FIELD(B), AST_FIELD(C), AST_FIELD(D))
AST_DEFINE_CLASS(TSQLExpressionLikeTemplate, AST_FIELD(Pattern), AST_FIELD(Escape))
AST_DEFINE_CLASS(TSQLExpressionIsDistinctFrom, AST_FIELD(Right))
AST_DEFINE_CLASS(TSQLExpressionSubQueryOperation, AST_FIELD(Statement))
AST_DEFINE_CLASS(TSQLExpressionExists)
AST_DEFINE_CLASS(TSQLExpressionSingular)

namespace {
void Sym(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteSymbol(Text);
}

// Takes a plain literal, which lets a conditional expression choose the word, as for Some, Any and
// All.
void Kw(TSQLBuilder *Builder, const char *Text)
{
    Builder->WriteKeyword(StaticText(Text));
}

void Kw(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteKeyword(Text);
}

// "(" statement ")" written with the format of sub-queries inside expressions.
void BuildSubQuery(TSQLSubSelectStatement *Statement, TSQLBuilder *Builder)
{
    Sym(Builder, u"("_s);
    // The caller's format is not used here, so the sub-query's layout does not depend on the
    // expression around it.
    TastNode::BuildChildSQL(Statement, Builder, Builder->ExpressionsSubQueryFormat(), false);
    Sym(Builder, u")"_s);
}
} // namespace

void TSQLExpressionCompWithSet::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    // A source of another class leaves Quantifier as it is; only the inherited part deals with it.
    if (const auto *Src = dynamic_cast<const TSQLExpressionCompWithSet *>(Source))
        Quantifier = Src->Quantifier;
}

bool TSQLExpressionCompWithSet::SameValues(const TastNodeBase &Other) const
{
    // The cast is unchecked, so Other must be of this class. The same holds for the other
    // SameValues methods here.
    const auto &O = static_cast<const TSQLExpressionCompWithSet &>(Other);
    return inherited::SameValues(Other) && Quantifier == O.Quantifier;
}

void TSQLExpressionCompWithSet::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOperandSQL(Builder, Format);
    // Without an operator the quantifier word follows the operand directly.
    if (Operator) {
        Builder->Space(3);
        Operator->BuildSQL(Builder, Format);
        Builder->Space(3);
    }
    // 1 gives Some, 2 gives Any and every other value, 0 included, gives All. With the operator
    // ">" and Quantifier 0 the text so far is "a > All", and the derived classes add the brackets.
    Kw(Builder, Quantifier == 1 ? "Some" : Quantifier == 2 ? "Any" : "All");
}

void TSQLExpressionCompWithSubQuery::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    inherited::DoBuildSQL(Builder, Format);
    BuildSubQuery(Statement, Builder);
}

void TSQLExpressionCompWithSetExpression::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    inherited::DoBuildSQL(Builder, Format);
    Sym(Builder, u"("_s);
    BuildChildSQL(Expression, Builder, Format, false);
    Sym(Builder, u")"_s);
}

void TSQLExpressionCompWithSetSetOfExpressions::DoBuildSQL(TSQLBuilder *Builder,
                                                           TSQLBuilderSelectFormat *Format)
{
    inherited::DoBuildSQL(Builder, Format);
    Sym(Builder, u"("_s);
    // The list is written as one child, so the separators between its items are its own work.
    BuildChildSQL(Expressions, Builder, Format, false);
    Sym(Builder, u")"_s);
}

// ---------------------------------------------------------------------------------------------------

void TSQLExpressionIs::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    // Classes that only add a fixed word, such as Is Null, need no Assign of their own, as Negated
    // is copied here.
    if (const auto *Src = dynamic_cast<const TSQLExpressionIs *>(Source))
        Negated = Src->Negated;
}

bool TSQLExpressionIs::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TSQLExpressionIs &>(Other);
    return inherited::SameValues(Other) && Negated == O.Negated;
}

// Stops right after "Is" or "Is Not". Whoever continues the text must write the space first.
void TSQLExpressionIs::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOperandSQL(Builder, Format);
    Builder->Space(3);
    Kw(Builder, u"Is"_s);
    if (Negated) {
        Builder->Space(3);
        Kw(Builder, u"Not"_s);
    }
}

void TSQLExpressionIs::BuildIsWordSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                                      const QString &Word)
{
    // The qualified name matters: a plain DoBuildSQL would dispatch to the derived override, which
    // calls this method again without end.
    TSQLExpressionIs::DoBuildSQL(Builder, Format);
    Builder->Space(3);
    Builder->WriteKeyword(Word);
}

// Word must be a string literal, as QStringLiteral needs one. For Null the text is "a Is Null", or
// "a Is Not Null" when Negated is set.
#define SQL_IS_PREDICATE_TEXT(Cls, Word)                                                                     \
    void Cls::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)                              \
    {                                                                                                        \
        BuildIsWordSQL(Builder, Format, QStringLiteral(Word));                                               \
    }
SQL_IS_PREDICATE_TEXT(TSQLExpressionIsNull, "Null")
SQL_IS_PREDICATE_TEXT(TSQLExpressionIsTrue, "True")
SQL_IS_PREDICATE_TEXT(TSQLExpressionIsFalse, "False")
SQL_IS_PREDICATE_TEXT(TSQLExpressionIsUnknown, "Unknown")
SQL_IS_PREDICATE_TEXT(TSQLExpressionIsNaN, "NaN")
SQL_IS_PREDICATE_TEXT(TSQLExpressionIsEmpty, "Empty")
#undef SQL_IS_PREDICATE_TEXT

void TSQLExpressionIsOfType::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLExpressionIsOfType *>(Source))
        TypeKeyword = Src->TypeKeyword;
}

bool TSQLExpressionIsOfType::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TSQLExpressionIsOfType &>(Other);
    return inherited::SameValues(Other) && TypeKeyword == O.TypeKeyword;
}

// With Negated and TypeKeyword set and two types, the text is "a Is Not Of Type (t1, t2)"; without
// TypeKeyword the bracket follows "Of".
void TSQLExpressionIsOfType::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    TSQLExpressionIs::DoBuildSQL(Builder, Format);
    Builder->Space(3);
    Kw(Builder, u"Of"_s);
    Builder->Space(3);
    if (TypeKeyword) {
        Kw(Builder, u"Type"_s);
        Builder->Space(3);
    }
    Sym(Builder, u"("_s);
    // The commas are written here, before every item but the first. Null Types leave the brackets
    // empty.
    if (Types) {
        for (int I = 0; I < Types->GetCount(); ++I) {
            if (I > 0) {
                Sym(Builder, u","_s);
                Builder->Space(2);
            }
            BuildChildSQL(Types->GetItem(I), Builder, Format, false);
        }
    }
    Sym(Builder, u")"_s);
}

// The one-word form "a IsNull". It writes no Not; the opposite is the separate NotNull class.
void TSQLExpressionIsNullOp::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOperandSQL(Builder, Format);
    Builder->Space(3);
    Kw(Builder, u"IsNull"_s);
}

void TSQLExpressionNotNull::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOperandSQL(Builder, Format);
    Builder->Space(3);
    Kw(Builder, u"NotNull"_s);
}

// ---------------------------------------------------------------------------------------------------

void TSQLExpressionIn::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLExpressionIn *>(Source))
        Negated = Src->Negated;
}

bool TSQLExpressionIn::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TSQLExpressionIn &>(Other);
    return inherited::SameValues(Other) && Negated == O.Negated;
}

// Not stands before In, whereas the Is predicates put it after Is. The text ends without a space,
// which both derived classes then add.
void TSQLExpressionIn::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOperandSQL(Builder, Format);
    if (Negated) {
        Builder->Space(3);
        Kw(Builder, u"Not"_s);
    }
    Builder->Space(3);
    Kw(Builder, u"In"_s);
}

// For the values 1 and 2 with Negated set the text begins "a Not In (" and the Values child fills
// the brackets.
void TSQLExpressionInSet::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    TSQLExpressionIn::DoBuildSQL(Builder, Format);
    Builder->Space(3);
    Sym(Builder, u"("_s);
    BuildChildSQL(Values, Builder, Format, false);
    Sym(Builder, u")"_s);
}

void TSQLExpressionInSubQuery::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    TSQLExpressionIn::DoBuildSQL(Builder, Format);
    Builder->Space(3);
    BuildSubQuery(Statement, Builder);
}

void TSQLExpressionBetween::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLExpressionBetween *>(Source))
        Negated = Src->Negated;
}

bool TSQLExpressionBetween::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TSQLExpressionBetween &>(Other);
    return inherited::SameValues(Other) && Negated == O.Negated;
}

// Writes "a Between 1 And 5", or "a Not Between 1 And 5" when Negated is set. This And belongs to
// the predicate and joins Low and High; it is not a logical operator node.
void TSQLExpressionBetween::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOperandSQL(Builder, Format);
    if (Negated) {
        Builder->Space(3);
        Kw(Builder, u"Not"_s);
    }
    Builder->Space(3);
    Kw(Builder, u"Between"_s);
    Builder->Space(3);
    BuildChildSQL(Low, Builder, Format, false);
    Builder->Space(3);
    Kw(Builder, u"And"_s);
    Builder->Space(3);
    BuildChildSQL(High, Builder, Format, false);
}

// Has no leading operand: A and B form the left pair, C and D the right one, as in "(a,b) Overlaps
// (c,d)". No space is requested after the commas.
void TSQLExpressionOverlaps::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Sym(Builder, u"("_s);
    BuildChildSQL(A, Builder, Format, false);
    Sym(Builder, u","_s);
    BuildChildSQL(B, Builder, Format, false);
    Sym(Builder, u")"_s);
    Builder->Space(3);
    Kw(Builder, u"Overlaps"_s);
    Builder->Space(3);
    Sym(Builder, u"("_s);
    BuildChildSQL(C, Builder, Format, false);
    Sym(Builder, u","_s);
    BuildChildSQL(D, Builder, Format, false);
    Sym(Builder, u")"_s);
}

// Keyword starts as Like, so a new node is complete without setting it. Another word put there is
// written in the same position.
TSQLExpressionLikeTemplate::TSQLExpressionLikeTemplate(TastContextBase *Context)
    : TSQLExpressionLogicalOperation(Context), Keyword(QStringLiteral("Like"))
{
}

void TSQLExpressionLikeTemplate::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLExpressionLikeTemplate *>(Source)) {
        Keyword = Src->Keyword;
        Negated = Src->Negated;
    }
}

bool TSQLExpressionLikeTemplate::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TSQLExpressionLikeTemplate &>(Other);
    // Keywords are compared without regard to letter case, so LIKE and Like make equal nodes.
    return inherited::SameValues(Other) && Keyword.compare(O.Keyword, Qt::CaseInsensitive) == 0 &&
           Negated == O.Negated;
}

// A full example is "a Not Like 'x!%' Escape '!'". Not comes before the keyword, and the Escape
// part appears only when that child is set.
void TSQLExpressionLikeTemplate::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOperandSQL(Builder, Format);
    Builder->Space(3);
    if (Negated) {
        Kw(Builder, u"Not"_s);
        Builder->Space(3);
    }
    Builder->WriteKeyword(Keyword);
    Builder->Space(3);
    BuildChildSQL(Pattern, Builder, Format, false);
    if (Escape) {
        Builder->Space(3);
        Kw(Builder, u"Escape"_s);
        Builder->Space(3);
        Escape->BuildSQL(Builder, Format);
    }
}

void TSQLExpressionIsDistinctFrom::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLExpressionIsDistinctFrom *>(Source))
        Negated = Src->Negated;
}

bool TSQLExpressionIsDistinctFrom::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TSQLExpressionIsDistinctFrom &>(Other);
    return inherited::SameValues(Other) && Negated == O.Negated;
}

// With Negated the words are "a Is Not Distinct From b". In standard SQL this is true when both
// sides are null, where "a = b" is unknown.
void TSQLExpressionIsDistinctFrom::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOperandSQL(Builder, Format);
    Builder->Space(3);
    Kw(Builder, u"Is"_s);
    Builder->Space(3);
    if (Negated) {
        Kw(Builder, u"Not"_s);
        Builder->Space(3);
    }
    Builder->Space(3);
    Kw(Builder, u"Distinct"_s);
    Builder->Space(3);
    Kw(Builder, u"From"_s);
    Builder->Space(3);
    BuildChildSQL(Right, Builder, Format, false);
}

// Exists and Singular differ only in Keyword. The bracket follows it with no space requested, as
// in "Exists(select ...)".
void TSQLExpressionSubQueryOperation::BuildSubQuerySQL(TSQLBuilder *Builder, const QString &Keyword)
{
    Builder->WriteKeyword(Keyword);
    BuildSubQuery(Statement, Builder);
}

void TSQLExpressionExists::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Format has no use: there is no operand to write, and the sub-query takes its format from the
    // builder.
    Q_UNUSED(Format);
    BuildSubQuerySQL(Builder, QStringLiteral("Exists"));
}

void TSQLExpressionSingular::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // As with Exists, no Not is written here, so a negation has to be written outside this node.
    Q_UNUSED(Format);
    BuildSubQuerySQL(Builder, QStringLiteral("Singular"));
}
