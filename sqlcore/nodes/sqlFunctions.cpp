/*
 * Turns function-like expression nodes back into SQL text: plain calls, SubString, aggregates,
 * CASE, IF and bracketed subselects. Each DoBuildSQL sends its keywords, symbols and children to
 * the shared builder in exactly the order they are to appear, so the order of statements is the
 * output syntax. Calls and aggregates share one check that spots a first argument which would read
 * back as a set quantifier, and have it bracketed. For lists that is done through a flag on the
 * list, raised for a single write.
 */
#include "sqlcore/nodes/sqlFunctions.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astStaticText.h"
#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/nodes/sqlNodeDialect.h"
#include "sqlcore/nodes/sqlSelect.h"
#include "sqlcore/nodes/sqlSelectClauses.h"
#include "sqlcore/nodes/sqlValues.h"

using namespace Qt::StringLiterals;

// The fields listed here are child nodes. A plain value such as the aggregate's Quantifier is not
// among them, so its class copies and compares it by hand in Assign and SameValues. CASE branches
// are not listed either: they are list items, reached through GetItem.
AST_DEFINE_CLASS(TSQLExpressionFunction, AST_FIELD(Name), AST_FIELD(Arguments))
AST_DEFINE_CLASS(TSQLExpressionLogicalFunction)
AST_DEFINE_CLASS(TSQLExpressionFunctionSubString)
AST_DEFINE_CLASS(TSQLExpressionAggregate, AST_FIELD(Name), AST_FIELD(Argument), AST_FIELD(Ordering))
AST_DEFINE_CLASS(TSQLCaseFunctionItem, AST_FIELD(WhenValue), AST_FIELD(ThenValue))
AST_DEFINE_CLASS(TSQLExpressionCaseFunction, AST_FIELD(Operand), AST_FIELD(ElseValue))
AST_DEFINE_CLASS(TSQLExpressionIfExpression, AST_FIELD(Condition), AST_FIELD(ThenValue), AST_FIELD(ElseValue))
AST_DEFINE_CLASS(TSQLExpressionSelect, AST_FIELD(Statement))

namespace {
void Sym(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteSymbol(Text);
}

void Kw(TSQLBuilder *Builder, const char *Text)
{
    Builder->WriteKeyword(StaticText(Text));
}

void Kw(TSQLBuilder *Builder, const QString &Text)
{
    Builder->WriteKeyword(Text);
}

// A copy of the parts [From, To) of Name (indexes in storage order, rightmost first); null when empty.
std::unique_ptr<TSQLQualifiedName> NameParts(const TSQLQualifiedName &Name, int From, int To,
                                             TastContextBase *Context)
{
    // An empty range is normal: a name without a database part gives From equal to To, and the
    // caller then writes no database.
    if (From >= To)
        return nullptr;
    auto Part = std::make_unique<TSQLQualifiedName>(Context);
    // Storage is rightmost first, so counting down appends the leftmost part first. For
    // Srv.Db.Sch.F with From 2 and To 4 it appends Srv (3), then Db (2). Parts are cloned, leaving
    // Name intact.
    for (int I = To - 1; I >= From; --I)
        Part->AppendPart(astClone(*Name.GetItem(I), Context));
    return Part;
}
// Whether Argument's text opens with a call of a function named like a set quantifier (All, Distinct,
// Unique): written first in a call's brackets, "All(a)" would read back as the quantifier ALL and "(a)".
bool OpensWithQuantifierCall(const TastNode *Argument)
{
    const TastNode *First = Argument;
    // A compound expression such as All(a) + 1 opens with the call too, so the item written first
    // is the one to test.
    if (IsNodeOf<TSQLExpressionExpressionItem>(Argument))
        First = static_cast<const TSQLExpressionExpressionItem *>(Argument)->FirstWritten();
    const TSQLQualifiedName *Name = nullptr;
    if (IsNodeOf<TSQLExpressionFunction>(First))
        Name = static_cast<const TSQLExpressionFunction *>(First)->Name;
    else if (IsNodeOf<TSQLExpressionAggregate>(First))
        Name = static_cast<const TSQLExpressionAggregate *>(First)->Name;
    // A qualified name such as S.All opens with its qualifier and cannot be taken for the
    // quantifier.
    if (!Name || Name->GetCount() != 1)
        return false;
    const QString Word = const_cast<TSQLQualifiedName *>(Name)->GetNameStrNotQuoted();
    return Word.compare(u"All", Qt::CaseInsensitive) == 0 ||
           Word.compare(u"Distinct", Qt::CaseInsensitive) == 0 ||
           Word.compare(u"Unique", Qt::CaseInsensitive) == 0;
}

// Sets a list's BracketFirstItem for the length of one write.
template <class TList> struct TBracketFirstItem
{
    TList *List;
    TBracketFirstItem(TList *L, bool On) : List(L) { List->BracketFirstItem = On; }
    // Runs on every way out of the scope, exceptions included. It sets false rather than the
    // earlier value, so guards on one list must not be nested.
    ~TBracketFirstItem() { List->BracketFirstItem = false; }
};
} // namespace

// The dialect's own spelling wins when it has one for this name; an empty answer means the name is
// written from its own node.
void TSQLExpressionFunction::BuildFunctionNameSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (!Name)
        return;
    const QString Spelling = NodeDialect(Context()).BuiltinFunctionSpelling(*Name);
    if (!Spelling.isEmpty())
        Builder->WriteBuiltin(Spelling);
    else
        Name->BuildSQL(Builder, Format);
}

void TSQLExpressionFunction::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildFunctionNameSQL(Builder, Format);
    Sym(Builder, u"("_s);
    if (Arguments) {
        // GetCount is tested first so that GetItem(0) is not asked of an empty list. The guard
        // must stay in scope until BuildChildSQL returns.
        const TBracketFirstItem<TSQLExpressionsList> Bracket(
            Arguments, Arguments->GetCount() > 0 && OpensWithQuantifierCall(Arguments->GetItem(0)));
        BuildChildSQL(Arguments, Builder, Format, false);
    }
    Sym(Builder, u")"_s);
}

// Uses the keyword form instead of commas: arguments a, 2, 3 come out as a From 2 For 3 inside the
// brackets. For appears only with a third argument.
void TSQLExpressionFunctionSubString::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (Name)
        BuildFunctionNameSQL(Builder, Format);
    else
        Builder->WriteBuiltin(QStringLiteral("SubString"));
    Sym(Builder, u"("_s);
    const int Count = Arguments ? Arguments->GetCount() : 0;
    if (Count >= 1) {
        BuildChildSQL(Arguments->GetItem(0), Builder, Format, false);
        Builder->Space(3);
    }
    Kw(Builder, u"From"_s);
    Builder->Space(3);
    if (Count >= 2)
        BuildChildSQL(Arguments->GetItem(1), Builder, Format, false);
    if (Count >= 3) {
        Builder->Space(3);
        Kw(Builder, u"For"_s);
        Builder->Space(3);
        BuildChildSQL(Arguments->GetItem(2), Builder, Format, false);
        Builder->Space(3);
    }
    Sym(Builder, u")"_s);
}

// ---------------------------------------------------------------------------------------------------

void TSQLExpressionAggregate::Assign(const TPersistent *Source)
{
    inherited::Assign(Source);
    // A source of another class leaves Quantifier as it was.
    if (const auto *Src = dynamic_cast<const TSQLExpressionAggregate *>(Source))
        Quantifier = Src->Quantifier;
}

bool TSQLExpressionAggregate::SameValues(const TastNodeBase &Other) const
{
    // The cast is unchecked, so Other must be an aggregate. Its Quantifier is read only after the
    // inherited comparison has succeeded.
    const auto &O = static_cast<const TSQLExpressionAggregate &>(Other);
    return inherited::SameValues(Other) && Quantifier == O.Quantifier;
}

void TSQLExpressionAggregate::BuildNameSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (!Name)
        return;
    if (NodeDialect(Context()).IsKnownAggregate(*Name)) {
        Builder->WriteBuiltin(Name->GetItem(0)->Text());
        return;
    }
    TastContextBase *Ctx = Context();
    const int Count = Name->GetCount();
    if (Count == 0)
        return;
    // Decides what the second part from the right means. With schemas, Db.Sch.Agg has Sch at 1 and
    // Db from 2 on; without them, in Db.Agg the database starts at 1. A missing context counts as
    // supporting schemas.
    const bool HasSchema = Count > 1 && (!Ctx || Ctx->SupportsSchemas());
    const int QualifierFrom = HasSchema ? 2 : 1;
    std::unique_ptr<TSQLQualifiedName> Database = NameParts(*Name, QualifierFrom, Count, Ctx);
    bool DatabaseWritten = false;
    if (Database) {
        const TSQLQualifiedName *Default = Ctx ? Ctx->DefaultDatabaseName() : nullptr;
        const bool IsDefault = Default && Ctx->SameQualifiedNames(Database.get(), Default);
        // The database is left out only when prefix skipping is on and it equals the default; with
        // no default known it is written.
        if (Builder->ObjectPrefixSkipping() == opsSkipNone || !IsDefault) {
            Database->BuildNameSQL(Builder, Format);
            Sym(Builder, u"."_s);
            DatabaseWritten = true;
        }
    }
    if (HasSchema) {
        BuildChildSQL(Name->GetItem(1), Builder, Format, false);
        Sym(Builder, u"."_s);
    }
    BuildChildSQL(Name->GetItem(0), Builder, Format, false);
    if (DatabaseWritten)
        Name->BuildDBLinkSQL(Builder, Format);
}

void TSQLExpressionAggregate::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildNameSQL(Builder, Format);
    Sym(Builder, u"("_s);
    if (Argument) {
        // Other Quantifier values write no keyword.
        const bool QuantifierWritten = Quantifier == 1 || Quantifier == 2;
        if (QuantifierWritten) {
            Kw(Builder, Quantifier == 1 ? "Distinct" : "Unique");
            Builder->Space(3);
        }
        // Several arguments are a plain list: its first item is the one to check.
        auto *List = &Argument->ClassType() == &TSQLExpressionItemWithExpressionList::StaticClass()
                         ? static_cast<TSQLExpressionItemWithExpressionList *>(Argument.get())
                         : nullptr;
        const TastNode *First = List ? (List->GetCount() > 0 ? List->GetItem(0) : nullptr) : Argument.get();
        // After a written Distinct or Unique the quantifier's place is taken, so a following
        // All(a) cannot be misread. Without one, Sum over All(a) is written Sum((All(a))).
        const bool Bracket = !QuantifierWritten && First && OpensWithQuantifierCall(First);
        if (List) {
            // Only the first item may be bracketed: brackets round the whole list would make
            // several arguments look like one.
            const TBracketFirstItem<TSQLExpressionItemWithList> Guard(List, Bracket);
            Argument->BuildSQL(Builder, Format);
        } else {
            if (Bracket)
                Sym(Builder, u"("_s);
            Argument->BuildSQL(Builder, Format);
            if (Bracket)
                Sym(Builder, u")"_s);
        }
        // The ordering belongs inside the call's brackets, after the last argument.
        if (Ordering) {
            Builder->Space(3);
            Ordering->BuildOrderByKeywordSQL(Builder);
            Builder->Space(3);
            Ordering->BuildItemsSQL(Builder, Format, nullptr);
        }
    } else {
        // No argument stands for the star form, as in Count(*).
        Sym(Builder, u"*"_s);
    }
    Sym(Builder, u")"_s);
}

// ---------------------------------------------------------------------------------------------------

void TSQLCaseFunctionItem::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"When"_s);
    Builder->Space(3);
    BuildChildSQL(WhenValue, Builder, Format, false);
    Builder->Space(3);
    Kw(Builder, u"Then"_s);
    Builder->Space(3);
    BuildChildSQL(ThenValue, Builder, Format, false);
}

TSQLCaseFunctionItem *TSQLExpressionCaseFunction::GetBranch(int Index) const
{
    // Null when the item is not a WHEN branch.
    return dynamic_cast<TSQLCaseFunctionItem *>(GetItem(Index));
}

void TSQLExpressionCaseFunction::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"Case"_s);
    Builder->Space(3);
    // Indent is called even without a Format, with 0, so that the Unindent below has its match.
    Builder->Indent(Format ? Format->IndentInPart() : 0);
    BuildChildSQL(Operand, Builder, Format, false);
    // Branch order must be kept, since CASE takes the first branch that matches.
    for (int I = 0; I < GetCount(); ++I) {
        Builder->Space(0);
        BuildChildSQL(GetItem(I), Builder, Format, false);
        Builder->BreakMark(0);
    }
    if (ElseValue) {
        Builder->Space(0);
        Kw(Builder, u"Else"_s);
        Builder->Space(3);
        ElseValue->BuildSQL(Builder, Format);
        Builder->BreakMark(0);
    }
    Builder->Space(0);
    Builder->Unindent();
    Kw(Builder, u"End"_s);
}

void TSQLExpressionIfExpression::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    Kw(Builder, u"If"_s);
    Builder->Space(3);
    BuildChildSQL(Condition, Builder, Format, false);
    Builder->Space(3);
    Kw(Builder, u"Then"_s);
    Builder->Space(3);
    BuildChildSQL(ThenValue, Builder, Format, false);
    Builder->Space(3);
    // Else and its value are written together or not at all; EndIf closes both forms.
    if (ElseValue) {
        Kw(Builder, u"Else"_s);
        Builder->Space(3);
        ElseValue->BuildSQL(Builder, Format);
        Builder->Space(3);
    }
    Kw(Builder, u"EndIf"_s);
}

void TSQLExpressionSelect::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // The caller's format is ignored: a subselect inside an expression is laid out by the
    // builder's own format for such subqueries.
    Q_UNUSED(Format);
    Sym(Builder, u"("_s);
    BuildChildSQL(Statement, Builder, Builder->ExpressionsSubQueryFormat(), false);
    Sym(Builder, u")"_s);
}
