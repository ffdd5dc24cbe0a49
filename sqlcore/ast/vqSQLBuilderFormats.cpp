/*
 * Copies and changes the layout options for SQL text, held in a tree of format objects: a select
 * format owns its clause formats, and the FROM format owns one for join conditions. A plain setter
 * goes through SetOption, which calls Changed only for a real difference. Assign checks the
 * source's type, then runs the same setters within InUpdate, and for an owned part calls that
 * part's own Assign, so one call at the top copies the whole tree.
 */
#include "sqlcore/ast/vqSQLBuilderFormats.h"

namespace {
// The setter convention: store a differing value and report the change.
template <class T> void SetOption(TvqUpdatablePersistent *Owner, T &Field, T Value)
{
    if (Field != Value) {
        // The field is written before Changed runs, so code reached from that call already reads
        // the new value.
        Field = Value;
        Owner->Changed();
    }
}

// Runs Body inside an update bracket that closes also when Body raises.
template <class F> void InUpdate(TvqUpdatablePersistent *Object, F &&Body)
{
    // Stands outside the try: if BeginUpdate itself raises, EndUpdate is not called for a bracket
    // that never opened.
    Object->BeginUpdate();
    try {
        Body();
    } catch (...) {
        // Options that Body stored before raising stay stored; only the bracket is closed, and the
        // caller still gets the exception.
        Object->EndUpdate();
        throw;
    }
    Object->EndUpdate();
}
} // namespace

TSQLBuilderItemsListFormat::TSQLBuilderItemsListFormat(TvqUpdatablePersistent *Parent)
    : TvqUpdatablePersistent(Parent)
{
}

void TSQLBuilderItemsListFormat::Assign(const TPersistent *Source)
{
    // The cast gives null both for a null Source and for an object of another type, and either way
    // the base class's Assign decides what happens.
    const auto *Src = dynamic_cast<const TSQLBuilderItemsListFormat *>(Source);
    if (!Src) {
        TvqUpdatablePersistent::Assign(Source);
        return;
    }
    InUpdate(this, [&] {
        SetNewLineAfterItem(Src->FNewLineAfterItem);
        SetNewLineBeforeComma(Src->FNewLineBeforeComma);
    });
}

void TSQLBuilderItemsListFormat::SetNewLineAfterItem(bool Value)
{
    SetOption(this, FNewLineAfterItem, Value);
}

void TSQLBuilderItemsListFormat::SetNewLineBeforeComma(bool Value)
{
    SetOption(this, FNewLineBeforeComma, Value);
}

TSQLBuilderConditionFormat::TSQLBuilderConditionFormat(TvqUpdatablePersistent *Parent)
    : TvqUpdatablePersistent(Parent)
{
}

void TSQLBuilderConditionFormat::Assign(const TPersistent *Source)
{
    const auto *Src = dynamic_cast<const TSQLBuilderConditionFormat *>(Source);
    if (!Src) {
        TvqUpdatablePersistent::Assign(Source);
        return;
    }
    InUpdate(this, [&] {
        SetNewLineAfter(Src->FNewLineAfter);
        SetIndentNestedConditions(Src->FIndentNestedConditions);
    });
}

void TSQLBuilderConditionFormat::SetNewLineAfter(TSQLBuilderConditionFormatNL Value)
{
    // SetOption deduces T from the field and from the value, so both must have exactly the same
    // type; an int passed for this enum would not compile.
    SetOption(this, FNewLineAfter, Value);
}

void TSQLBuilderConditionFormat::SetIndentNestedConditions(int Value)
{
    SetOption(this, FIndentNestedConditions, Value);
}

TSQLBuilderFromClauseFormat::TSQLBuilderFromClauseFormat(TvqUpdatablePersistent *Parent)
    : TvqUpdatablePersistent(Parent), FJoinConditionFormat(this)
{
}

TSQLBuilderFromClauseFormat::~TSQLBuilderFromClauseFormat() = default;

void TSQLBuilderFromClauseFormat::Assign(const TPersistent *Source)
{
    const auto *Src = dynamic_cast<const TSQLBuilderFromClauseFormat *>(Source);
    if (!Src) {
        TvqUpdatablePersistent::Assign(Source);
        return;
    }
    InUpdate(this, [&] {
        SetNewLineAfterDatasource(Src->FNewLineAfterDatasource);
        SetNewLineAfterJoin(Src->FNewLineAfterJoin);
        SetNewLineBeforeComma(Src->FNewLineBeforeComma);
        SetNewLineBeforeJoinExpression(Src->FNewLineBeforeJoinExpression);
        // The part opens its own bracket inside this one, and closes it first even when its
        // copying raises.
        SetJoinConditionFormat(&Src->FJoinConditionFormat);
    });
}

void TSQLBuilderFromClauseFormat::SetNewLineAfterDatasource(bool Value)
{
    SetOption(this, FNewLineAfterDatasource, Value);
}

void TSQLBuilderFromClauseFormat::SetNewLineAfterJoin(bool Value)
{
    SetOption(this, FNewLineAfterJoin, Value);
}

void TSQLBuilderFromClauseFormat::SetNewLineBeforeComma(bool Value)
{
    SetOption(this, FNewLineBeforeComma, Value);
}

void TSQLBuilderFromClauseFormat::SetNewLineBeforeJoinExpression(bool Value)
{
    SetOption(this, FNewLineBeforeJoinExpression, Value);
}

void TSQLBuilderFromClauseFormat::SetJoinConditionFormat(const TSQLBuilderConditionFormat *Value)
{
    // Copies into the owned object instead of replacing it, so a pointer got earlier from
    // JoinConditionFormat stays valid. Value remains the caller's.
    FJoinConditionFormat.Assign(Value);
}

TSQLBuilderSelectFormat::TSQLBuilderSelectFormat(TvqUpdatablePersistent *Parent)
    : TvqUpdatablePersistent(Parent), FSelectListFormat(this), FFromClauseFormat(this), FWhereFormat(this),
      FGroupByFormat(this), FHavingFormat(this), FWindowFormat(this), FOrderByFormat(this)
{
}

TSQLBuilderSelectFormat::~TSQLBuilderSelectFormat() = default;

void TSQLBuilderSelectFormat::Assign(const TPersistent *Source)
{
    const auto *Src = dynamic_cast<const TSQLBuilderSelectFormat *>(Source);
    if (!Src) {
        TvqUpdatablePersistent::Assign(Source);
        return;
    }
    InUpdate(this, [&] {
        SetMainPartsFromNewLine(Src->FMainPartsFromNewLine);
        SetIndentInPart(Src->FIndentInPart);
        SetNewLineAfterPartKeywords(Src->FNewLineAfterPartKeywords);
        // From here whole parts are copied by content: Src's getters give pointers to its own
        // parts, and no pointer is kept.
        SetSelectListFormat(Src->SelectListFormat());
        SetFromClauseFormat(Src->FromClauseFormat());
        SetWhereFormat(Src->WhereFormat());
        SetGroupByFormat(Src->GroupByFormat());
        SetHavingFormat(Src->HavingFormat());
        SetWindowFormat(Src->WindowFormat());
        SetIndentGlobal(Src->FIndentGlobal);
        SetOrderByFormat(Src->OrderByFormat());
    });
}

void TSQLBuilderSelectFormat::SetMainPartsFromNewLine(bool Value)
{
    SetOption(this, FMainPartsFromNewLine, Value);
}

void TSQLBuilderSelectFormat::SetIndentInPart(int Value)
{
    SetOption(this, FIndentInPart, Value);
}

void TSQLBuilderSelectFormat::SetNewLineAfterPartKeywords(bool Value)
{
    SetOption(this, FNewLineAfterPartKeywords, Value);
}

void TSQLBuilderSelectFormat::SetIndentGlobal(int Value)
{
    // With the initial 0, setting 0 on a new object reports nothing, while setting 4 stores it and
    // calls Changed once.
    SetOption(this, FIndentGlobal, Value);
}
