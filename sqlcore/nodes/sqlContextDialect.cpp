// The dialect answers of a parse context: its syntax provider's, with the context's metadata container.
#include "sqlcore/nodes/sqlNodeDialect.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <mutex>
#include <unordered_map>

namespace {
// Each answer asks the context for its syntax provider again, so a provider set, exchanged or
// removed after this object was made counts from the next call on. Nothing a provider said is
// stored here. Without a provider most answers fall back to the TSQLNodeDialect defaults, the
// others to an empty result or to doing nothing.
class TSQLContextDialect : public TSQLNodeDialect
{
public:
    // Context is kept as a bare pointer and not owned. Its const is cast away because the const
    // answers below call LoadObjectFields and others through the non-const FContext.
    explicit TSQLContextDialect(const TvqBaseSQLContext *Context)
        : FContext(const_cast<TvqBaseSQLContext *>(Context))
    {
    }

    bool AsKeywordRequiredInExpressionAlias() const override
    {
        // The qualified base call is bound statically. Without the class name it would call this
        // override again, without end.
        return P() ? P()->AsKeywordRequiredInExpressionAlias()
                   : TSQLNodeDialect::AsKeywordRequiredInExpressionAlias();
    }
    bool AsKeywordRequiredInObjectAlias() const override
    {
        return P() ? P()->AsKeywordRequiredInObjectAlias()
                   : TSQLNodeDialect::AsKeywordRequiredInObjectAlias();
    }
    bool InnerKeywordRequired() const override
    {
        return P() ? P()->InnerKeywordRequired() : TSQLNodeDialect::InnerKeywordRequired();
    }
    bool OuterKeywordRequired() const override
    {
        return P() ? P()->OuterKeywordRequired() : TSQLNodeDialect::OuterKeywordRequired();
    }
    bool GetBracketsInComplexJoinMandatory() const override
    {
        return P() ? P()->GetBracketsInComplexJoinMandatory()
                   : TSQLNodeDialect::GetBracketsInComplexJoinMandatory();
    }
    bool ProcedureNeedsParentheses() const override
    {
        return P() ? P()->ProcedureNeedsParentheses() : TSQLNodeDialect::ProcedureNeedsParentheses();
    }
    bool IsSystemNaming() const override
    {
        return P() ? P()->IsSystemNaming() : TSQLNodeDialect::IsSystemNaming();
    }
    bool ColumnQualifierHoldsEmptyParts() const override
    {
        return P() ? P()->ColumnQualifierHoldsEmptyParts() : TSQLNodeDialect::ColumnQualifierHoldsEmptyParts();
    }
    bool ColumnQualifierOpensWithEmptyPart() const override
    {
        return P() ? P()->ColumnQualifierOpensWithEmptyPart()
                   : TSQLNodeDialect::ColumnQualifierOpensWithEmptyPart();
    }
    void WriteTableFunctionBegin(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) const override
    {
        // The provider's method takes no format, so Format ends here. Without a provider nothing
        // is written, neither here nor in WriteTableFunctionEnd, so the two stay a pair.
        Q_UNUSED(Format);
        if (P())
            P()->WriteTableFunctionBegin(Builder);
    }
    void WriteTableFunctionEnd(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) const override
    {
        Q_UNUSED(Format);
        if (P())
            P()->WriteTableFunctionEnd(Builder);
    }
    QStringList GetComparisonOperators() const override
    {
        // The provider only decides whether the context is asked: the operators come from the
        // context, as do the two name look-ups below.
        return P() ? FContext->GetComparisonOperators() : TSQLNodeDialect::GetComparisonOperators();
    }
    QStringList GetAggregateFunctions() const override
    {
        return List(&TvqBaseSyntaxProvider::GetAggregateFunctions, TSQLNodeDialect::GetAggregateFunctions());
    }
    QStringList GetExtraAggregateFunctions() const override
    {
        // The fallback here is an empty list, not the base class's answer.
        return List(&TvqBaseSyntaxProvider::GetExtraAggregateFunctions, {});
    }
    QStringList GetAsteriskAggregateFunctions() const override
    {
        return List(&TvqBaseSyntaxProvider::GetAsteriskAggregateFunctions,
                    TSQLNodeDialect::GetAsteriskAggregateFunctions());
    }
    QStringList GetBuiltinFunctionNames() const override
    {
        return List(&TvqBaseSyntaxProvider::GetBuiltinFunctionNames, {});
    }
    QString ListedBuiltinSpelling(const QString &Text) const override
    {
        return P() ? FContext->BuiltinFunctionSpelling(Text) : QString();
    }
    bool IsListedAggregate(const QString &Text) const override
    {
        return P() ? FContext->IsListedAggregateName(Text) : TSQLNodeDialect::IsListedAggregate(Text);
    }
    // The one answer that does not depend on a provider.
    TvqMetadataContainer *MetadataContainer() const override { return FContext->MetadataContainer(); }
    QString GetQueryToLoadFields(const QString &ObjectText) const override
    {
        return P() ? P()->GetQueryToLoadFields(QString(), ObjectText) : QString();
    }
    QString GetQueryToLoadProcedureFields(const QString &ProcedureName,
                                          const QString &Arguments) const override
    {
        return P() ? P()->GetQueryToLoadProcedureFields(QString(), ProcedureName, Arguments) : QString();
    }

    void LoadObjectFields(dac::Connection *Connection, const QString &SQL,
                          TvqMetadataFieldsList *Fields) const override
    {
        // Without a provider Fields stays as the caller passed it.
        if (P())
            FContext->LoadObjectFields(Connection, SQL, Fields);
    }

private:
    TvqBaseSyntaxProvider *P() const { return FContext->SyntaxProvider(); }
    // Calls one of the provider's list getters through a member pointer and returns what it put
    // into a fresh list. Default is built by the caller in either case, but used only without a
    // provider; the two are not merged.
    QStringList List(void (TvqBaseSyntaxProvider::*Get)(QStringList &) const, QStringList Default) const
    {
        if (!P())
            return Default;
        QStringList Names;
        (P()->*Get)(Names);
        return Names;
    }
    TvqBaseSQLContext *FContext;
};
} // namespace

// Null when Context is null or no TvqBaseSQLContext. The result stays owned by the map, whose
// entries are not removed, so callers must not free it, and may use it only while the context
// lives.
const TSQLNodeDialect *ContextNodeDialect(const TastContextBase *Context)
{
    const auto *SQLContext = dynamic_cast<const TvqBaseSQLContext *>(Context);
    if (!SQLContext)
        return nullptr;
    // One stateless answerer per context address; a later context at the same address is served alike.
    static std::mutex Lock;
    static std::unordered_map<const TvqBaseSQLContext *, std::unique_ptr<TSQLContextDialect>> Dialects;
    // Held over both the look-up and the creation, so two threads asking for one context get the
    // same answerer. The calls made on the answerer later are outside the lock.
    std::lock_guard<std::mutex> Guard(Lock);
    // A first look-up creates an empty slot, filled below. The answerer is held by pointer, so a
    // rehash of the map does not move it.
    auto &Slot = Dialects[SQLContext];
    if (!Slot)
        Slot = std::make_unique<TSQLContextDialect>(SQLContext);
    return Slot.get();
}
