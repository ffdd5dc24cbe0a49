// TvqBaseSQLBuilder: renders a builder's query (the whole query, the active subquery or the active union
// subquery) with a text builder of its own, so an application can show the query formatted its own way.
// It follows the builder through its notification events and tells its listener through OnSQLUpdated
// that SQL must be read again: after a change of the query, of the target part or of an option.
#pragma once

#include "sqlcore/ast/vqSQLBuilder.h"
#include "sqlcore/common/vqObject.h"

#include <QString>
#include <functional>
#include <memory>

class TvqNotificationEvent;
class TvqQueryBuilder;

// What a component renders: the whole query, the builder's active subquery, or that subquery's active
// union subquery (one SELECT block).
enum TvqQueryPart : unsigned char { vqqpQuery = 0, vqqpSubQuery = 1, vqqpUnionSubQuery = 2 };

class TvqBaseSQLBuilder : public TPersistent
{
public:
    using TNotify = std::function<void(TvqBaseSQLBuilder *Sender)>;

    TvqBaseSQLBuilder();
    ~TvqBaseSQLBuilder() override;
    // Fires the free notification while the component is whole, then lets go of the builder.
    void BeforeDestruction() override;

    // The target part and every formatting option; not the builder.
    void Assign(const TPersistent *Source) override;

    // The text of the target part; the kept text of a sleeping builder; empty without a builder or for
    // the empty query.
    QString SQL() { return GetSQL(); }
    QString GetSQL();

    TvqQueryBuilder *QueryBuilder() const { return FQueryBuilder; }
    void SetQueryBuilder(TvqQueryBuilder *Builder);
    TvqQueryPart TargetQueryPart() const { return FTargetQueryPart; }
    void SetTargetQueryPart(TvqQueryPart Part);

    // The inner text builder: every formatting option lives there, and its change event reports them.
    TSQLBuilder *SQLBuilder() const { return FSQLBuilder.get(); }
    TvqNotificationEvent *FreeNotification() const { return FFreeNotification.get(); }

    // The inner builder's options, under the names the component publishes.
    int RightMargin() const { return FSQLBuilder->RightMargin(); }
    void SetRightMargin(int Value) { FSQLBuilder->SetRightMargin(Value); }
    TvqKeywordFormat KeywordFormat() const { return FSQLBuilder->KeywordFormat(); }
    void SetKeywordFormat(TvqKeywordFormat Value) { FSQLBuilder->SetKeywordFormat(Value); }
    bool QuoteAllIdentifiers() const { return FSQLBuilder->QuoteIdentifiers() == icAll; }
    void SetQuoteAllIdentifiers(bool Value) { FSQLBuilder->SetQuoteIdentifiers(Value ? icAll : icIfNeed); }
    TvqObjectPrefixSkipping ObjectPrefixSkipping() const { return FSQLBuilder->ObjectPrefixSkipping(); }
    void SetObjectPrefixSkipping(TvqObjectPrefixSkipping Value)
    {
        FSQLBuilder->SetObjectPrefixSkipping(Value);
    }
    bool UseAltNames() const { return FSQLBuilder->UseAltNames(); }
    void SetUseAltNames(bool Value) { FSQLBuilder->SetUseAltNames(Value); }
    bool ExpandVirtualFields() const { return FSQLBuilder->ExpandVirtualFields(); }
    void SetExpandVirtualFields(bool Value) { FSQLBuilder->SetExpandVirtualFields(Value); }
    bool ExpandVirtualObjects() const { return FSQLBuilder->ExpandVirtualObjects(); }
    void SetExpandVirtualObjects(bool Value) { FSQLBuilder->SetExpandVirtualObjects(Value); }
    TvqSkipKeywordMode OuterKeywordInLinks() const { return FSQLBuilder->OuterKeywordInLinks(); }
    void SetOuterKeywordInLinks(TvqSkipKeywordMode Value) { FSQLBuilder->SetOuterKeywordInLinks(Value); }
    TvqSkipKeywordMode InnerKeywordInLinks() const { return FSQLBuilder->InnerKeywordInLinks(); }
    void SetInnerKeywordInLinks(TvqSkipKeywordMode Value) { FSQLBuilder->SetInnerKeywordInLinks(Value); }
    TvqSkipKeywordMode AsKeywordInExpressionAlias() const
    {
        return FSQLBuilder->AsKeywordInExpressionAlias();
    }
    void SetAsKeywordInExpressionAlias(TvqSkipKeywordMode Value)
    {
        FSQLBuilder->SetAsKeywordInExpressionAlias(Value);
    }
    TvqSkipKeywordMode AsKeywordInObjectAlias() const { return FSQLBuilder->AsKeywordInObjectAlias(); }
    void SetAsKeywordInObjectAlias(TvqSkipKeywordMode Value)
    {
        FSQLBuilder->SetAsKeywordInObjectAlias(Value);
    }
    bool ParenthesizeANDGroups() const { return FSQLBuilder->ParenthesizeANDGroups(); }
    void SetParenthesizeANDGroups(bool Value) { FSQLBuilder->SetParenthesizeANDGroups(Value); }
    bool ParenthesizeSingleCriterion() const { return FSQLBuilder->ParenthesizeSingleCriterion(); }
    void SetParenthesizeSingleCriterion(bool Value) { FSQLBuilder->SetParenthesizeSingleCriterion(Value); }
    TSQLBuilderSelectFormat *MainQueryFormat() const { return FSQLBuilder->MainQueryFormat(); }
    void SetMainQueryFormat(const TSQLBuilderSelectFormat *Value) { FSQLBuilder->SetMainQueryFormat(Value); }
    TSQLBuilderSelectFormat *ExpressionsSubQueryFormat() const
    {
        return FSQLBuilder->ExpressionsSubQueryFormat();
    }
    void SetExpressionsSubQueryFormat(const TSQLBuilderSelectFormat *Value)
    {
        FSQLBuilder->SetExpressionsSubQueryFormat(Value);
    }
    TSQLBuilderSelectFormat *FromSubQueryFormat() const { return FSQLBuilder->FromSubQueryFormat(); }
    void SetFromSubQueryFormat(const TSQLBuilderSelectFormat *Value)
    {
        FSQLBuilder->SetFromSubQueryFormat(Value);
    }
    TSQLBuilderSelectFormat *CTESubQueryFormat() const { return FSQLBuilder->CTESubQueryFormat(); }
    void SetCTESubQueryFormat(const TSQLBuilderSelectFormat *Value)
    {
        FSQLBuilder->SetCTESubQueryFormat(Value);
    }

    TNotify OnQueryPartChanging;
    TNotify OnSQLUpdated;
    TNotify OnQueryPartChanged;
    // Called around the text of every node written; the sender is this component.
    TvqOnBeginBuildSQLForNode OnBeginBuildSQLForNode;
    TvqOnEndBuildSQLForNode OnEndBuildSQLForNode;

protected:
    // Made once, by the concrete component's constructor through Init.
    virtual std::unique_ptr<TSQLBuilder> CreateSQLBuilder() = 0;
    void Init();
    void DoSQLUpdated();

private:
    void BuilderFreed(TObject *Sender);
    void BuilderSQLUpdated(TObject *Sender);
    // The builder's active part changes: only a component that renders that part reacts.
    void PartChanging(TvqQueryPart Part);
    void PartChanged(TvqQueryPart Part);
    void SubQueryChanging(TObject *Sender);
    void SubQueryChanged(TObject *Sender);
    void UnionSubQueryChanging(TObject *Sender);
    void UnionSubQueryChanged(TObject *Sender);
    void InnerBuilderChanged(TObject *Sender);
    void Subscribe(bool On);

    std::unique_ptr<TSQLBuilder> FSQLBuilder;
    TvqQueryBuilder *FQueryBuilder = nullptr;
    TvqQueryPart FTargetQueryPart = vqqpQuery;
    std::unique_ptr<TvqNotificationEvent> FFreeNotification;
    bool FFreeNotified = false;
};
