/*
 * Writes the row-limiting clauses back as SQL text, and copies and compares their plain values.
 * Each node's DoBuildSQL sends keywords, spaces and values to the builder in the order of its
 * dialect, using the small helpers at the top. Child nodes write themselves through BuildSQL,
 * while numbers and flags held directly are written here and need matching code in Assign and
 * SameValues. The LIMIT family and TSQLOffset begin with their own line break or space; the other
 * clauses start at the keyword and leave the separator to their caller.
 */
#include "sqlcore/nodes/sqlRowLimits.h"

#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFunctions.h"
#include "sqlcore/nodes/sqlValues.h"

using namespace Qt::StringLiterals;

// Lists the child-node fields of each class. Plain values are left out, such as the numeric Count
// of TSQLLimit, and so are inherited fields: TSQLSubQueryTopPercent gets Count and Start from
// TSQLSubQueryTopRows.
AST_DEFINE_CLASS(TSQLSubQueryTopWithTies)
AST_DEFINE_CLASS(TSQLSubQueryTopPart, AST_FIELD(WithTiesNode))
AST_DEFINE_CLASS(TSQLSubQueryTopRows, AST_FIELD(Count), AST_FIELD(Start))
AST_DEFINE_CLASS(TSQLSubQueryTopPercent)
AST_DEFINE_CLASS(TSQLSubQueryFirstSkipClause, AST_FIELD(First), AST_FIELD(Skip))
AST_DEFINE_CLASS(TSQLSubQueryRowsClause, AST_FIELD(First), AST_FIELD(Second))
AST_DEFINE_CLASS(TSQLLimit)
AST_DEFINE_CLASS(TSQLOffsetLimit)
AST_DEFINE_CLASS(TSQLLimitOffset)
AST_DEFINE_CLASS(TSQLOffset)
AST_DEFINE_CLASS(TSQLResultOffsetClause, AST_FIELD(Expression))
AST_DEFINE_CLASS(TSQLFetchFirstClause, AST_FIELD(Count))

namespace {
// Takes the plain literals that SpaceKw passes on; QString literals pick the overload below.
void Kw(TSQLBuilder *Builder, const char *Text)
{
    Builder->WriteKeyword(StaticText(Text));
}

void Kw(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteKeyword(Text);
}

// A space, then the keyword.
void SpaceKw(TSQLBuilder *Builder, const char *Text)
{
    Builder->Space(3);
    Kw(Builder, Text);
}

// A TOP or START AT value reads back whole when bare only as a number, a parameter or variable, or a
// value that writes its own brackets: the select list after it may begin with "+", "-" or "(". Any
// other expression (the properties dialog and the row-limit operations take any) goes in brackets.
void TopValue(TSQLExpressionItem *Value, TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // A missing value counts as bare, so that no empty pair of brackets is written for it.
    bool bare = !Value || NodeCast<TSQLExpressionParameter>(Value) ||
                NodeCast<TSQLExpressionVariable>(Value) || NodeCast<TSQLExpressionBrackets>(Value) ||
                NodeCast<TSQLExpressionSelect>(Value);
    // Decides anew for constants. A single number token stays bare, as in "Top 10", while a
    // string, or a constant of several tokens, gets brackets.
    if (const auto *constant = NodeCast<TSQLExpressionConstant>(Value))
        bare = constant->GetCount() == 1 && NodeCast<TastTokenNumber>(constant->GetItem(0));
    if (!bare)
        Builder->WriteSymbol(QStringLiteral("("));
    // "n + 1" comes out as "(n + 1)". Without the brackets a reader could not tell where the value
    // ends and the select list begins.
    if (Value)
        Value->BuildSQL(Builder, Format);
    if (!bare)
        Builder->WriteSymbol(QStringLiteral(")"));
}

// Used for the 32-bit Offset of TSQLOffset.
void Number(TSQLBuilder *Builder, std::int32_t Value)
{
    Builder->WriteNumber(QString::number(Value));
}

// Used for the LIMIT family. Through the signed 32-bit overload the count 18446744073709551615
// would come out as -1.
void Number(TSQLBuilder *Builder, std::uint64_t Value)
{
    Builder->WriteNumber(QString::number(Value));
}
} // namespace

void TSQLSubQueryTopWithTies::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Q_UNUSED(Format);
    Kw(Builder, u"With"_s);
    SpaceKw(Builder, "Ties");
}

// Count 10, Start 5 and a ties node give "Top 10 Start At 5 With Ties".
void TSQLSubQueryTopRows::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"Top"_s);
    Builder->Space(3);
    TopValue(Count, Builder, Format);
    if (Start) {
        SpaceKw(Builder, "Start");
        SpaceKw(Builder, "At");
        Builder->Space(3);
        TopValue(Start, Builder, Format);
    }
    // The ties node starts directly with its keyword, so the space before it is written here.
    if (WithTiesNode) {
        Builder->Space(3);
        WithTiesNode->BuildSQL(Builder, Format);
    }
}

// Replaces the base writer instead of calling it, because Percent has to stand between the count
// and With Ties: "Top 10 Percent With Ties".
void TSQLSubQueryTopPercent::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"Top"_s);
    Builder->Space(3);
    TopValue(Count, Builder, Format);
    SpaceKw(Builder, "Percent");
    if (WithTiesNode) {
        Builder->Space(3);
        WithTiesNode->BuildSQL(Builder, Format);
    }
}

void TSQLSubQueryFirstSkipClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"First"_s);
    // Skip depends on First: without a count the clause is the bare keyword, whether or not Skip
    // is set. With 10 and 20 it reads "First 10 Skip 20".
    if (!First)
        return;
    Builder->Space(3);
    First->BuildSQL(Builder, Format);
    if (Skip) {
        SpaceKw(Builder, "Skip");
        Builder->Space(3);
        Skip->BuildSQL(Builder, Format);
    }
}

void TSQLSubQueryRowsClause::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    // The cast gives null for a null source or one of another class, and the flags then keep their
    // values.
    if (const auto *Src = dynamic_cast<const TSQLSubQueryRowsClause *>(Source)) {
        Percent = Src->Percent;
        WithTies = Src->WithTies;
        SecondKeyword = Src->SecondKeyword;
    }
}

bool TSQLSubQueryRowsClause::SameValues(const TastNodeBase &Other) const
{
    // The cast is unchecked, so the caller must pass a node of this class.
    const auto &O = static_cast<const TSQLSubQueryRowsClause &>(Other);
    return inherited::SameValues(Other) && Percent == O.Percent && WithTies == O.WithTies &&
           SecondKeyword == O.SecondKeyword;
}

void TSQLSubQueryRowsClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"Rows"_s);
    Builder->Space(3);
    BuildChildSQL(First, Builder, Format, false);
    if (Second) {
        // An explicit skBy or skTo wins over the flag; just skByPercent follows Percent. Bounds 10
        // and 20 with Percent set give "Rows 10 By 20 Percent" under skByPercent and "Rows 10 To
        // 20 Percent" under skTo.
        const bool by = SecondKeyword == skBy || (SecondKeyword == skByPercent && Percent);
        SpaceKw(Builder, by ? "By" : "To");
        Builder->Space(3);
        Second->BuildSQL(Builder, Format);
    }
    // Stands outside the test for Second, so a single bound can be a percentage too: "Rows 10
    // Percent".
    if (Percent)
        SpaceKw(Builder, "Percent");
    if (WithTies) {
        SpaceKw(Builder, "With");
        SpaceKw(Builder, "Ties");
    }
}

void TSQLLimit::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLLimit *>(Source))
        Count = Src->Count;
}

bool TSQLLimit::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TSQLLimit &>(Other);
    return inherited::SameValues(Other) && Count == O.Count;
}

void TSQLLimit::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // The clause brings its own separator before the keyword.
    Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
    Kw(Builder, u"Limit"_s);
    Builder->Space(3);
    // Each Indent needs the Unindent at the end, or the text after the clause stays shifted.
    Builder->Indent(Format->IndentInPart());
    Number(Builder, Count);
    Builder->Unindent();
}

void TSQLOffsetLimit::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    // Copies just the offset; the count is copied by TSQLLimit::Assign through the inherited call.
    if (const auto *Src = dynamic_cast<const TSQLOffsetLimit *>(Source))
        Offset = Src->Offset;
}

bool TSQLOffsetLimit::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TSQLOffsetLimit &>(Other);
    return inherited::SameValues(Other) && Offset == O.Offset;
}

void TSQLOffsetLimit::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
    Kw(Builder, u"Limit"_s);
    Builder->Space(3);
    Builder->Indent(Format->IndentInPart());
    // The offset comes first in the comma form: Offset 20 and Count 10 give "Limit 20, 10".
    // Swapping the two would still be valid SQL but return other rows.
    Number(Builder, Offset);
    Builder->WriteSymbol(QStringLiteral(","));
    Builder->Space(3);
    Number(Builder, Count);
    Builder->Unindent();
}

// Writes the same two values the other way round, "Limit 10 Offset 20". It adds no fields, so the
// inherited Assign and SameValues serve it unchanged.
void TSQLLimitOffset::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
    Kw(Builder, u"Limit"_s);
    Builder->Space(3);
    Builder->Indent(Format->IndentInPart());
    Number(Builder, Count);
    SpaceKw(Builder, "Offset");
    Builder->Space(3);
    Number(Builder, Offset);
    Builder->Unindent();
}

void TSQLOffset::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *Src = dynamic_cast<const TSQLOffset *>(Source))
        Offset = Src->Offset;
}

bool TSQLOffset::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TSQLOffset &>(Other);
    return inherited::SameValues(Other) && Offset == O.Offset;
}

// The stand-alone form, with a field of its own that is unrelated to TSQLOffsetLimit::Offset and
// of another type.
void TSQLOffset::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
    Kw(Builder, u"Offset"_s);
    Builder->Space(3);
    Builder->Indent(Format->IndentInPart());
    Number(Builder, Offset);
    Builder->Unindent();
}

void TSQLResultOffsetClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"Offset"_s);
    // The indent is opened before the possible line break, so that a value on a new line is
    // already indented.
    Builder->Indent(Format->IndentInPart());
    Builder->NewLineOrSpace(Format->NewLineAfterPartKeywords(), 1);
    BuildChildSQL(Expression, Builder, Format, false);
    SpaceKw(Builder, "Rows");
    Builder->Unindent();
}

void TSQLFetchFirstClause::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    // Count is not copied here because it is a child node; only the two flags are plain values.
    if (const auto *Src = dynamic_cast<const TSQLFetchFirstClause *>(Source)) {
        Percent = Src->Percent;
        WithTies = Src->WithTies;
    }
}

bool TSQLFetchFirstClause::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TSQLFetchFirstClause &>(Other);
    return inherited::SameValues(Other) && Percent == O.Percent && WithTies == O.WithTies;
}

void TSQLFetchFirstClause::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"Fetch"_s);
    SpaceKw(Builder, "First");
    Builder->Indent(Format->IndentInPart());
    Builder->NewLineOrSpace(Format->NewLineAfterPartKeywords(), 1);
    // Percent and WithTies have an effect only with a count. Without one the text is "Fetch First
    // Row Only" whatever the flags say.
    if (Count) {
        Count->BuildSQL(Builder, Format);
        Builder->Space(3);
        if (Percent) {
            Kw(Builder, u"Percent"_s);
            Builder->Space(3);
        }
        Kw(Builder, u"Rows"_s);
        Builder->Space(3);
        // With Ties and Only exclude each other, and one of them must close the clause: "Fetch
        // First 10 Percent Rows With Ties" or "Fetch First 10 Rows Only".
        if (WithTies) {
            Kw(Builder, u"With"_s);
            SpaceKw(Builder, "Ties");
        } else {
            Kw(Builder, u"Only"_s);
        }
    } else {
        Kw(Builder, u"Row"_s);
        SpaceKw(Builder, "Only");
    }
    Builder->Unindent();
}
