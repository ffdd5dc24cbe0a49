/*
 * Writes the MySQL-only parts of a syntax tree back as SQL text. Some classes are nodes in their
 * own right, such as the Xor expression, the statement with a limit and the two Into targets. The
 * extenders instead hold extra clauses for a general node and write them around or between that
 * node's own parts through BuildNodeSQL. Clauses come out in a fixed order whatever order they
 * were set in, and a clause that is unset is left out together with its keywords. Plain flags and
 * masks are copied and compared by hand in Assign and SameValues.
 */
#include "dialects/mysql/MYSQLNodes.h"

#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"

using namespace Qt::StringLiterals;

// The AST_FIELD lists name the child nodes only. FieldsEnclosedOptionally, SelectOptions, LockMode
// and WithRollup are plain values outside these lists, so a new value of that kind has to be added
// to both Assign and SameValues of its class.
AST_DEFINE_CLASS(TMYSQLExpressionXor, AST_FIELD(Right))
AST_DEFINE_CLASS(TMYSQLSelectStatement, AST_FIELD(LimitClause))
AST_DEFINE_ABSTRACT_CLASS(TMYSQLSelectIntoFile, AST_FIELD(FileName))
AST_DEFINE_CLASS(TMYSQLSelectIntoOutfile, AST_FIELD(FieldsTerminatedBy), AST_FIELD(FieldsEnclosedBy),
                 AST_FIELD(FieldsEscapedBy), AST_FIELD(LinesStartingBy), AST_FIELD(LinesTerminatedBy))
AST_DEFINE_CLASS(TMYSQLSelectIntoDumpFile)
AST_DEFINE_CLASS(TMYSQLSubQuerySelectExpressionExtender, AST_FIELD(IntoClause), AST_FIELD(LimitClause),
                 AST_FIELD(ProcedureClause))
AST_DEFINE_CLASS(TMYSQLGroupByListExtender)
AST_DEFINE_CLASS(TMYSQLastTokenStringExtender, AST_FIELD(CharsetIntroducer), AST_FIELD(Collation))

namespace {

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

// " Keyword By 'text'" for a set option.
void ByClause(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format, const char *Keyword,
              TastTokenString *Text)
{
    SpaceKw(Builder, Keyword);
    SpaceKw(Builder, "By");
    Builder->Space(3);
    Text->BuildSQL(Builder, Format);
}

// The position in this table is the bit number in SelectOptions, so reordering entries changes
// what existing masks mean. A new entry also needs the loop bound of 8 in BuildNodeSQL raised.
const char *const kOptionKeywords[] = {"High_Priority",  "Straight_Join",      "SQL_Small_Result",
                                       "SQL_Big_Result", "SQL_Buffer_Result",  "SQL_Cache",
                                       "SQL_No_Cache",   "SQL_Calc_Found_Rows"};

} // namespace

// Builds the quoted token text from a raw value. Quotes and backslashes are both doubled because
// MySQL by default treats a backslash inside a string as an escape. For example, the five
// characters a'b\c become 'a''b\\c', and an empty value becomes ''.
std::unique_ptr<TastTokenString> MySQLStringLiteral(TastContextBase *Context, const QString &Value)
{
    QString text;
    // Room for the two enclosing quotes; each doubled character makes the text longer than this,
    // and the string then grows by itself.
    text.reserve(Value.size() + 2);
    text += QLatin1Char('\'');
    for (QChar c : Value) {
        if (c == QLatin1Char('\''))
            text += QLatin1String("''");
        else if (c == QLatin1Char('\\'))
            text += QLatin1String("\\\\");
        else
            text += c;
    }
    text += QLatin1Char('\'');
    return TastToken::CreateWithText<TastTokenString>(Context, text);
}

void TMYSQLExpressionXor::RemoveSubject(TSQLExpressionItem *Expression)
{
    TSQLExpressionLogicalOperation::RemoveSubject(Expression);
    if (Operand)
        Operand->RemoveSubject(Expression);
    if (Right)
        Right->RemoveSubject(Expression);
}

// The base class is used only when there is no Operand; otherwise the operand restores the subject
// itself. The right side is handled separately in either case.
void TMYSQLExpressionXor::RestoreSubject(TSQLExpressionItem *Expression)
{
    if (Operand)
        Operand->RestoreSubject(Expression);
    else
        TSQLExpressionLogicalOperation::RestoreSubject(Expression);
    if (Right)
        Right->RestoreSubject(Expression);
}

void TMYSQLExpressionXor::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildOperandSQL(Builder, Format);
    Builder->Space(1);
    Kw(Builder, "Xor");
    Builder->Space(1);
    BuildChildSQL(Right, Builder, Format, false);
}

void TMYSQLSelectStatement::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    TSQLSelectStatement::DoBuildSQL(Builder, Format);
    // The limit nodes begin with their own new line or space.
    BuildChildSQL(LimitClause, Builder, Format, false);
}

void TMYSQLSelectIntoOutfile::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    // A source of another class leaves the flag as it was.
    if (const auto *src = dynamic_cast<const TMYSQLSelectIntoOutfile *>(Source))
        FieldsEnclosedOptionally = src->FieldsEnclosedOptionally;
}

bool TMYSQLSelectIntoOutfile::SameValues(const TastNodeBase &Other) const
{
    // The cast is unchecked, so Other must be of this class. The flag is read only after the
    // inherited comparison has succeeded.
    const auto &O = static_cast<const TMYSQLSelectIntoOutfile &>(Other);
    return inherited::SameValues(Other) && FieldsEnclosedOptionally == O.FieldsEnclosedOptionally;
}

void TMYSQLSelectIntoOutfile::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    SpaceKw(Builder, "Into");
    SpaceKw(Builder, "Outfile");
    Builder->Space(3);
    Builder->Indent(Format->IndentInPart());
    BuildChildSQL(FileName.get(), Builder, Format, false);
    // Fields is written once, ahead of whichever of its three options are set. With a comma
    // terminator and an optional double-quote encloser the result is Fields Terminated By ','
    // Optionally Enclosed By '"'.
    if (FieldsTerminatedBy || FieldsEnclosedBy || FieldsEscapedBy) {
        SpaceKw(Builder, "Fields");
        if (FieldsTerminatedBy)
            ByClause(Builder, Format, "Terminated", FieldsTerminatedBy.get());
        if (FieldsEnclosedBy) {
            // Optionally qualifies Enclosed, so the flag has no effect on the text when
            // FieldsEnclosedBy is unset.
            if (FieldsEnclosedOptionally)
                SpaceKw(Builder, "Optionally");
            ByClause(Builder, Format, "Enclosed", FieldsEnclosedBy.get());
        }
        if (FieldsEscapedBy)
            ByClause(Builder, Format, "Escaped", FieldsEscapedBy.get());
    }
    if (LinesStartingBy || LinesTerminatedBy) {
        SpaceKw(Builder, "Lines");
        if (LinesStartingBy)
            ByClause(Builder, Format, "Starting", LinesStartingBy.get());
        if (LinesTerminatedBy)
            ByClause(Builder, Format, "Terminated", LinesTerminatedBy.get());
    }
    Builder->Unindent();
}

void TMYSQLSelectIntoDumpFile::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    SpaceKw(Builder, "Into");
    SpaceKw(Builder, "Dumpfile");
    Builder->Space(3);
    Builder->Indent(Format->IndentInPart());
    BuildChildSQL(FileName.get(), Builder, Format, false);
    Builder->Unindent();
}

void TMYSQLSubQuerySelectExpressionExtender::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *src = dynamic_cast<const TMYSQLSubQuerySelectExpressionExtender *>(Source)) {
        SelectOptions = src->SelectOptions;
        LockMode = src->LockMode;
    }
}

bool TMYSQLSubQuerySelectExpressionExtender::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TMYSQLSubQuerySelectExpressionExtender &>(Other);
    return inherited::SameValues(Other) && SelectOptions == O.SelectOptions && LockMode == O.LockMode;
}

// Accepts only the exact general class, not a descendant, and only when Window, TrailingClause and
// FetchFirst are all unset. BuildNodeSQL below writes none of those three, so a block that has one
// would lose it there.
bool TMYSQLSubQuerySelectExpressionExtender::EmptyWritesAsNode(const TastNode &Node)
{
    if (&Node.ClassType() != &TSQLSubQuerySelectExpression::StaticClass())
        return false;
    const auto &block = static_cast<const TSQLSubQuerySelectExpression &>(Node);
    return !block.Window && !block.TrailingClause && !block.FetchFirst;
}

// Rebuilds the whole query block piece by piece instead of calling its DoBuildSQL, because the
// MySQL clauses fall between the general ones: options before the select items, Into before From,
// and limit, Procedure and locking after Order By.
void TMYSQLSubQuerySelectExpressionExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                          TSQLBuilderSelectFormat *Format)
{
    auto *block = NodeCast<TSQLSubQuerySelectExpression>(Node);
    // Any other kind of node gets the inherited writing, without the clauses held here.
    if (!block) {
        inherited::BuildNodeSQL(Node, Builder, Format);
        return;
    }
    Kw(Builder, u"Select"_s);
    Builder->Indent(Format->IndentInPart());
    block->BuildSelectModeSQL(Builder, Format);
    // Bits are tested from low to high, so the keywords follow table order. A mask of 33 has bits
    // 0 and 5 set and gives High_Priority SQL_Cache.
    for (int i = 0; i < 8; ++i)
        if ((SelectOptions >> i) & 1)
            SpaceKw(Builder, kOptionKeywords[i]);
    if (Format->NewLineAfterPartKeywords())
        Builder->NewLine();
    block->BuildSelectItemsSQL(Builder, Format);
    Builder->Unindent();
    if (IntoClause) {
        Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
        IntoClause->BuildSQL(Builder, Format);
    }
    block->BuildFromSQL(Builder, Format);
    block->BuildWhereSQL(Builder, Format);
    block->BuildGroupBySQL(Builder, Format);
    block->BuildHavingSQL(Builder, Format);
    block->BuildOrderBySQL(Builder, Format);
    // The limit nodes begin with their own new line or space.
    if (LimitClause)
        LimitClause->BuildSQL(Builder, Format);
    if (ProcedureClause) {
        Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
        Kw(Builder, u"Procedure"_s);
        Builder->Space(3);
        Builder->Indent(Format->IndentInPart());
        ProcedureClause->BuildSQL(Builder, Format);
        Builder->Unindent();
    }
    // 0 writes no locking clause, 1 writes For Update, and any other value writes Lock In Share
    // Mode.
    if (LockMode != 0) {
        Builder->NewLineOrSpace(Format->MainPartsFromNewLine(), 1);
        Builder->Indent(Format->IndentInPart());
        if (LockMode == 1) {
            Kw(Builder, u"For"_s);
            SpaceKw(Builder, "Update");
        } else {
            Kw(Builder, u"Lock"_s);
            SpaceKw(Builder, "In");
            SpaceKw(Builder, "Share");
            SpaceKw(Builder, "Mode");
        }
        Builder->Unindent();
    }
}

void TMYSQLGroupByListExtender::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    if (const auto *src = dynamic_cast<const TMYSQLGroupByListExtender *>(Source))
        WithRollup = src->WithRollup;
}

bool TMYSQLGroupByListExtender::SameValues(const TastNodeBase &Other) const
{
    const auto &O = static_cast<const TMYSQLGroupByListExtender &>(Other);
    return inherited::SameValues(Other) && WithRollup == O.WithRollup;
}

void TMYSQLGroupByListExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                             TSQLBuilderSelectFormat *Format)
{
    // The list writes itself first, since With Rollup has to follow the last grouping item.
    Node->DoBuildSQL(Builder, Format);
    if (WithRollup) {
        SpaceKw(Builder, "With");
        SpaceKw(Builder, "Rollup");
    }
}

// Wraps the literal on both sides: the introducer goes directly before it with no space added
// here, and Collate with its name goes after. Either may be absent.
void TMYSQLastTokenStringExtender::BuildNodeSQL(TastNode *Node, TSQLBuilder *Builder,
                                                TSQLBuilderSelectFormat *Format)
{
    if (CharsetIntroducer)
        CharsetIntroducer->BuildSQL(Builder, Format);
    Node->DoBuildSQL(Builder, Format);
    if (Collation) {
        SpaceKw(Builder, "Collate");
        Builder->Space(3);
        Collation->BuildSQL(Builder, Format);
    }
}
