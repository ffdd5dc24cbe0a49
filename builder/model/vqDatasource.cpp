#include "builder/model/vqDatasource.h"

#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasourceGroup.h"
#include "builder/model/vqSubQuery.h"
#include "builder/model/vqUnionSubQuery.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/parser/vqSQLContext.h"

TvqDatasource::TvqDatasource(TvqDatasourceGroup *Group, std::unique_ptr<TSQLFromSource> Source)
    : TvqQueryBuilderControlOwner(Group, Group, Group->Builder()), FGroup(Group), FSource(std::move(Source))
{
    if (FSource)
        FSource->Tag = this;
}

TvqDatasource::~TvqDatasource() = default;

void TvqDatasource::BeforeDestruction()
{
    if (IsDestroying())
        return;
    // The links and other references that cannot live without this box go while it is whole.
    if (TvqUnionSubQuery *Block = UnionSubQuery(); Block && !Block->IsDestroying())
        Block->DatasourceGroup()->RemoveDatasourceReferences(this);
    if (FGroup)
        FGroup->RemoveItem(this);
    TvqQueryBuilderControlOwner::BeforeDestruction();
    FSource.reset();
}

TvqUnionSubQuery *TvqDatasource::UnionSubQuery() const
{
    return FGroup ? FGroup->UnionSubQuery() : nullptr;
}

TvqMetadataObject *TvqDatasource::GetMetadataObject() const
{
    return FSource ? FSource->GetMetadataObject() : nullptr;
}

QString TvqDatasource::GetNameInQuery()
{
    if (!FSource || !Context())
        return QString();
    TSQLBuilder *Builder = Context()->DefaultSQLBuilder();
    if (TastTokenIdentifier *Alias = FSource->AliasName())
        return Alias->GetSQL(Builder);
    if (auto *Object = dynamic_cast<TSQLFromObject *>(FSource.get()); Object && Object->ObjectName)
        return Object->ObjectName->GetSQL(Builder);
    return FSource->GetSourceSQL(Builder);
}

void TvqDatasource::ApplyGeometryToControl()
{
    if (auto *State = dynamic_cast<IvqControlState *>(GetControl(0)))
        State->LoadState(this);
}

void TvqDatasource::SetLeft(int Value)
{
    FLeft = Value;
    ApplyGeometryToControl();
}

void TvqDatasource::SetTop(int Value)
{
    FTop = Value;
    ApplyGeometryToControl();
}

void TvqDatasource::SetWidth(int Value)
{
    FWidth = Value;
    ApplyGeometryToControl();
}

void TvqDatasource::SetHeight(int Value)
{
    FHeight = Value;
    ApplyGeometryToControl();
}

std::unique_ptr<TastNode> TvqDatasource::BuildASTNode()
{
    if (!FSource)
        return nullptr;
    std::unique_ptr<TSQLFromSource> Result = astClone(*FSource, Context());
    if (FGroup)
        FGroup->BuildJoinCondition(this, Result.get());
    return Result;
}

// ---------------------------------------------------------------------------------------------------

TvqDatasourceQuery::TvqDatasourceQuery(TvqDatasourceGroup *Group, std::unique_ptr<TSQLFromSource> Source)
    : TvqDatasource(Group, std::move(Source))
{
}

TvqSubQuery *TvqDatasourceQuery::SubQuery() const
{
    auto *Query = dynamic_cast<TSQLFromQuery *>(FromSource());
    auto *Proxy = Query ? dynamic_cast<TvqSubSelectStatementProxy *>(Query->Statement.get()) : nullptr;
    return Proxy ? Proxy->SubQuery() : nullptr;
}

void TvqDatasourceQuery::OutputFieldsChanged()
{
    TvqSubQuery *Query = SubQuery();
    if (!Query || !FromSource())
        return;
    FromSource()->SetFields(Query->OutputFields());
    Changed();
}
