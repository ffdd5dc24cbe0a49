// Column names of the grid's rows: typed aliases, the Expression cell as typed, and the automatic aliases
// that keep two output columns from sharing a name.
#include "builder/model/vqOptions.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlSelectClauses.h"

namespace {

// Null when the list has no builder, so callers test the result before reading an option.
TvqSelectListOptions *Options(TvqSelectList *List)
{
    TvqQueryBuilder *Builder = List->Builder();
    return Builder ? Builder->SelectListOptions() : nullptr;
}

void UserMessage(TvqSelectList *List, int ID)
{
    if (TvqQueryBuilder *Builder = List->Builder())
        Builder->DoUserMessage(ID);
}

} // namespace

// A row that is not output never conflicts. A row may give several column names, and one of them
// already given by another output row, compared without regard to case, is enough.
bool TvqSelectItem::HasNamingConflict() const
{
    if (!FOutput)
        return false;
    for (const QString &Name : GetResultColumnNames())
        if (!FSelectList->IsColumnNameFree(Name, this))
            return true;
    return false;
}

void TvqSelectItem::SetAliasText(const QString &Text)
{
    if (FSelectList->GridRefreshing())
        return;
    const QString T = Text.trimmed();
    if (T == GetAliasText())
        return;
    SetAliasInternal(T);
    Changed();
    // The message does not undo the edit: the new alias stays. Clearing an alias can also cause a
    // conflict, as the row falls back to its own name, and that case sends message 1 instead of 0.
    if (CanHaveAlias() && HasNamingConflict())
        UserMessage(FSelectList, FAlias ? 0 : 1);
}

void TvqSelectItem::EditExpressionText(const QString &Text)
{
    vqInUpdate(FSelectList, [&] {
        // Read before the text is set, so that only a row just filled is switched to output and
        // editing a hidden row leaves it hidden.
        const bool WasEmpty = !FExpression;
        SetExpressionText(Text);
        if (WasEmpty && CanOutput())
            SetOutput(true);
        if (FOutput && CanGroup() && FSelectList->HasGrouping() && !IsAggregated())
            FGrouping = true;
        // A hidden condition row takes part in the criteria columns already in use as itself (= TRUE).
        TSQLExpressionItem *E = ExpressionItem();
        if (!FOutput && E && E->IsCondition()) {
            // A mask with one bit for the row's condition type: type 2 gives 1 << 2 = 4.
            const int Types = 1 << FConditionType;
            const int Count = FSelectList->GetCriteriaColumnCountFor(Types);
            for (int J = 0; J < Count; ++J)
                if (!GetCriterion(J) && !FSelectList->GetRowsWithCriterion(J, Types).isEmpty())
                    SetCriterionText(J, QStringLiteral("=TRUE"));
        }
        // Runs after output is settled, since the rules skip a row that is not output.
        ApplyAliasRules(2);
        Changed();
    });
}

void TvqSelectItem::ApplyAliasRules(int MessageID)
{
    if (!FOutput || !FExpression || FAlias)
        return;
    TvqSelectListOptions *Opts = Options(FSelectList);
    if (HasNamingConflict()) {
        if (CanHaveAlias()) {
            MakeAutoAlias();
        } else if (Opts && Opts->ResolveColumnNamingConflictsAutomatically()) {
            // This row cannot take an alias, so the aliased rows that conflict are renamed
            // instead, and the message follows only if that did not help.
            FSelectList->ResolveNamingConflicts();
            if (HasNamingConflict())
                UserMessage(FSelectList, MessageID);
        } else {
            UserMessage(FSelectList, MessageID);
        }
    }
    if (!FAlias && Opts && Opts->CreateColumnAliasesForUnnamedColumns() && CanHaveAlias() &&
        ResultName().isEmpty())
        MakeAutoAlias();
}

void TvqSelectList::ResolveNamingConflicts()
{
    vqInUpdate(this, [&] {
        // Conflicts are tested row by row against the names as they stand by then: of two rows
        // aliased A, once the first is renamed the second keeps its alias.
        for (const auto &Row : FItems)
            if (Row->Output() && Row->FAlias && Row->CanHaveAlias() && Row->HasNamingConflict()) {
                Row->FAlias.reset();
                Row->MakeAutoAlias();
                Row->Changed();
            }
    });
}
