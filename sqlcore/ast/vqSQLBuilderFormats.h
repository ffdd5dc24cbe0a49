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
    TSQLBuilderConditionFormat *JoinConditionFormat() const { return FJoinConditionFormat.get(); }
    void SetJoinConditionFormat(const TSQLBuilderConditionFormat *Value);

private:
    bool FNewLineAfterDatasource = true;
    bool FNewLineAfterJoin = false;
    bool FNewLineBeforeComma = false;
    bool FNewLineBeforeJoinExpression = false;
    std::unique_ptr<TSQLBuilderConditionFormat> FJoinConditionFormat;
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

    TSQLBuilderItemsListFormat *SelectListFormat() const { return FSelectListFormat.get(); }
    TSQLBuilderFromClauseFormat *FromClauseFormat() const { return FFromClauseFormat.get(); }
    TSQLBuilderConditionFormat *WhereFormat() const { return FWhereFormat.get(); }
    TSQLBuilderItemsListFormat *GroupByFormat() const { return FGroupByFormat.get(); }
    TSQLBuilderConditionFormat *HavingFormat() const { return FHavingFormat.get(); }
    TSQLBuilderItemsListFormat *WindowFormat() const { return FWindowFormat.get(); }
    TSQLBuilderItemsListFormat *OrderByFormat() const { return FOrderByFormat.get(); }
    // Sub-format setters copy the given format into the owned one.
    void SetSelectListFormat(const TSQLBuilderItemsListFormat *Value) { FSelectListFormat->Assign(Value); }
    void SetFromClauseFormat(const TSQLBuilderFromClauseFormat *Value) { FFromClauseFormat->Assign(Value); }
    void SetWhereFormat(const TSQLBuilderConditionFormat *Value) { FWhereFormat->Assign(Value); }
    void SetGroupByFormat(const TSQLBuilderItemsListFormat *Value) { FGroupByFormat->Assign(Value); }
    void SetHavingFormat(const TSQLBuilderConditionFormat *Value) { FHavingFormat->Assign(Value); }
    void SetWindowFormat(const TSQLBuilderItemsListFormat *Value) { FWindowFormat->Assign(Value); }
    void SetOrderByFormat(const TSQLBuilderItemsListFormat *Value) { FOrderByFormat->Assign(Value); }

private:
    bool FMainPartsFromNewLine = true;
    int FIndentInPart = 2;
    bool FNewLineAfterPartKeywords = false;
    std::unique_ptr<TSQLBuilderItemsListFormat> FSelectListFormat;
    std::unique_ptr<TSQLBuilderFromClauseFormat> FFromClauseFormat;
    std::unique_ptr<TSQLBuilderConditionFormat> FWhereFormat;
    std::unique_ptr<TSQLBuilderItemsListFormat> FGroupByFormat;
    std::unique_ptr<TSQLBuilderConditionFormat> FHavingFormat;
    std::unique_ptr<TSQLBuilderItemsListFormat> FWindowFormat;
    int FIndentGlobal = 0;
    std::unique_ptr<TSQLBuilderItemsListFormat> FOrderByFormat;
};
