// The SQL text builder's option types and per-clause format objects (select, lists, FROM, conditions).
#pragma once

#include "sqlcore/common/vqUpdatablePersistent.h"

enum TvqKeywordFormat { akfFirstUpper, akfUpperCase, akfLowerCase };
enum TvqIdentQuotation { icNone, icIfNeed, icAll };
enum TvqObjectPrefixSkipping { opsSkipAll, opsSkipDatabase, opsSkipNone };
enum TvqSkipKeywordMode { skDontCare, skSkipIfPossible, skPrintAlways };
enum TSQLBuilderConditionFormatNL { nlNone, nlTopmostOr, nlTopmostLogical, nlAllLogical };

// Select list, GROUP BY, WINDOW and ORDER BY.
class TSQLBuilderItemsListFormat : public TvqUpdatablePersistent
{
public:
    explicit TSQLBuilderItemsListFormat(TvqUpdatablePersistent *Parent = nullptr);
    void Assign(const TPersistent *Source) override;

    bool NewLineAfterItem() const { return FNewLineAfterItem; }
    void SetNewLineAfterItem(bool Value);
    bool NewLineBeforeComma() const { return FNewLineBeforeComma; }
    void SetNewLineBeforeComma(bool Value);

private:
    bool FNewLineAfterItem = true;
    bool FNewLineBeforeComma = false;
};

// WHERE, HAVING and join conditions.
class TSQLBuilderConditionFormat : public TvqUpdatablePersistent
{
public:
    explicit TSQLBuilderConditionFormat(TvqUpdatablePersistent *Parent = nullptr);
    void Assign(const TPersistent *Source) override;

    // After which logical operators a condition breaks the line.
    TSQLBuilderConditionFormatNL NewLineAfter() const { return FNewLineAfter; }
    void SetNewLineAfter(TSQLBuilderConditionFormatNL Value);
    int IndentNestedConditions() const { return FIndentNestedConditions; }
    void SetIndentNestedConditions(int Value);

private:
    TSQLBuilderConditionFormatNL FNewLineAfter = nlTopmostOr;
    int FIndentNestedConditions = 2;
};

class TSQLBuilderFromClauseFormat : public TvqUpdatablePersistent
{
public:
    explicit TSQLBuilderFromClauseFormat(TvqUpdatablePersistent *Parent = nullptr);
    ~TSQLBuilderFromClauseFormat() override;
    void Assign(const TPersistent *Source) override;

    bool NewLineAfterDatasource() const { return FNewLineAfterDatasource; }
    void SetNewLineAfterDatasource(bool Value);
    bool NewLineAfterJoin() const { return FNewLineAfterJoin; }
    void SetNewLineAfterJoin(bool Value);
    bool NewLineBeforeComma() const { return FNewLineBeforeComma; }
    void SetNewLineBeforeComma(bool Value);
    bool NewLineBeforeJoinExpression() const { return FNewLineBeforeJoinExpression; }
    void SetNewLineBeforeJoinExpression(bool Value);
    // ON conditions.
    TSQLBuilderConditionFormat *JoinConditionFormat() const { return &FJoinConditionFormat; }
    void SetJoinConditionFormat(const TSQLBuilderConditionFormat *Value);

private:
    bool FNewLineAfterDatasource = true;
    bool FNewLineAfterJoin = false;
    bool FNewLineBeforeComma = false;
    bool FNewLineBeforeJoinExpression = false;
    // Held in place, as the select format's parts are.
    mutable TSQLBuilderConditionFormat FJoinConditionFormat;
};

// How one SELECT (main query, sub-query in an expression, derived table or CTE) is laid out.
class TSQLBuilderSelectFormat : public TvqUpdatablePersistent
{
public:
    explicit TSQLBuilderSelectFormat(TvqUpdatablePersistent *Parent = nullptr);
    ~TSQLBuilderSelectFormat() override;
    void Assign(const TPersistent *Source) override;

    // Each main clause starts on a new line.
    bool MainPartsFromNewLine() const { return FMainPartsFromNewLine; }
    void SetMainPartsFromNewLine(bool Value);
    // Indent of a clause's content under its keyword.
    int IndentInPart() const { return FIndentInPart; }
    void SetIndentInPart(int Value);
    // A clause's content starts on the line after its keyword.
    bool NewLineAfterPartKeywords() const { return FNewLineAfterPartKeywords; }
    void SetNewLineAfterPartKeywords(bool Value);
    // Indent of the whole statement.
    int IndentGlobal() const { return FIndentGlobal; }
    void SetIndentGlobal(int Value);

    TSQLBuilderItemsListFormat *SelectListFormat() const { return &FSelectListFormat; }
    TSQLBuilderFromClauseFormat *FromClauseFormat() const { return &FFromClauseFormat; }
    TSQLBuilderConditionFormat *WhereFormat() const { return &FWhereFormat; }
    TSQLBuilderItemsListFormat *GroupByFormat() const { return &FGroupByFormat; }
    TSQLBuilderConditionFormat *HavingFormat() const { return &FHavingFormat; }
    TSQLBuilderItemsListFormat *WindowFormat() const { return &FWindowFormat; }
    TSQLBuilderItemsListFormat *OrderByFormat() const { return &FOrderByFormat; }
    // Sub-format setters copy the given format into the owned one.
    void SetSelectListFormat(const TSQLBuilderItemsListFormat *Value) { FSelectListFormat.Assign(Value); }
    void SetFromClauseFormat(const TSQLBuilderFromClauseFormat *Value) { FFromClauseFormat.Assign(Value); }
    void SetWhereFormat(const TSQLBuilderConditionFormat *Value) { FWhereFormat.Assign(Value); }
    void SetGroupByFormat(const TSQLBuilderItemsListFormat *Value) { FGroupByFormat.Assign(Value); }
    void SetHavingFormat(const TSQLBuilderConditionFormat *Value) { FHavingFormat.Assign(Value); }
    void SetWindowFormat(const TSQLBuilderItemsListFormat *Value) { FWindowFormat.Assign(Value); }
    void SetOrderByFormat(const TSQLBuilderItemsListFormat *Value) { FOrderByFormat.Assign(Value); }

private:
    bool FMainPartsFromNewLine = true;
    int FIndentInPart = 2;
    bool FNewLineAfterPartKeywords = false;
    // The parts are held in place: every SQL builder has four select formats, and a builder made for each
    // statement paid an allocation for each of their 32 parts. The getters are const, the parts are not.
    mutable TSQLBuilderItemsListFormat FSelectListFormat;
    mutable TSQLBuilderFromClauseFormat FFromClauseFormat;
    mutable TSQLBuilderConditionFormat FWhereFormat;
    mutable TSQLBuilderItemsListFormat FGroupByFormat;
    mutable TSQLBuilderConditionFormat FHavingFormat;
    mutable TSQLBuilderItemsListFormat FWindowFormat;
    int FIndentGlobal = 0;
    mutable TSQLBuilderItemsListFormat FOrderByFormat;
};
