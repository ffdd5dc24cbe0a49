#include "builder/model/vqDatasourceGroup.h"

#include "builder/model/vqDatasource.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"
#include "sqlcore/parser/vqSQLContext.h"

TvqDatasourceGroup::TvqDatasourceGroup(TvqQueryBuilderControlOwner *Parent, TvqUnionSubQuery *UnionSubQuery)
    : TvqQueryBuilderControlOwner(Parent, Parent, Parent->Builder()), FUnionSubQuery(UnionSubQuery)
{
}

TvqDatasourceGroup::~TvqDatasourceGroup() = default;

void TvqDatasourceGroup::BeforeDestruction()
{
    if (IsDestroying())
        return;
    if (auto *Outer = dynamic_cast<TvqDatasourceGroup *>(Parent()))
        Outer->RemoveItem(this);
    TvqQueryBuilderControlOwner::BeforeDestruction();
    FItems.clear();
    FFromNode.reset();
}

void TvqDatasourceGroup::CollectDatasources(QList<TvqDatasource *> &List) const
{
    for (TvqQueryBuilderControlOwner *Item : FItems) {
        if (auto *Datasource = dynamic_cast<TvqDatasource *>(Item))
            List.append(Datasource);
        else if (auto *Group = dynamic_cast<TvqDatasourceGroup *>(Item))
            Group->CollectDatasources(List);
    }
}

TvqDatasource *TvqDatasourceGroup::AppendDatasource(std::unique_ptr<TSQLFromSource> Source)
{
    TvqDatasource *Datasource = nullptr;
    if (dynamic_cast<TSQLFromQuery *>(Source.get()))
        Datasource = new TvqDatasourceQuery(this, std::move(Source));
    else
        Datasource = new TvqDatasourceObject(this, std::move(Source));
    FItems.append(Datasource);
    Datasource->LoadSubQueries(Datasource->FromSource());
    return Datasource;
}

TvqDatasource *TvqDatasourceGroup::AddNewDatasource(std::unique_ptr<TSQLFromSource> Source)
{
    TvqDatasource *Result = nullptr;
    vqInUpdate(this, [&] {
        if (!FFromNode)
            FFromNode = std::make_unique<TSQLFromGroup>(Context());
        Result = AppendDatasource(std::move(Source));
        Changed();
    });
    return Result;
}

void TvqDatasourceGroup::AssignFromSource(std::unique_ptr<TSQLFromGroup> From)
{
    vqInUpdate(this, [&] {
        while (!FItems.isEmpty())
            FreeNode(FItems.last());
        FFromNode = std::move(From);
        if (FFromNode) {
            std::vector<std::unique_ptr<TSQLFromSource>> Sources;
            while (FFromNode->GetCount() > 0)
                Sources.push_back(FFromNode->ExtractAt(0));
            // What stays in the group's own node (a nested group's join condition) may hold sub-selects.
            LoadSubQueries(FFromNode.get());
            for (std::unique_ptr<TSQLFromSource> &Source : Sources) {
                if (dynamic_cast<TSQLFromGroup *>(Source.get())) {
                    auto *Nested = new TvqDatasourceGroup(this, FUnionSubQuery);
                    FItems.append(Nested);
                    Nested->AssignFromSource(
                        std::unique_ptr<TSQLFromGroup>(static_cast<TSQLFromGroup *>(Source.release())));
                    continue;
                }
                AppendDatasource(std::move(Source));
            }
        }
        Changed();
    });
}

std::unique_ptr<TastNode> TvqDatasourceGroup::BuildASTNode()
{
    if (!FFromNode)
        return nullptr;
    std::unique_ptr<TSQLFromGroup> Result = astClone(*FFromNode, Context());
    Result->Clear();
    for (TvqQueryBuilderControlOwner *Item : FItems) {
        std::unique_ptr<TastNode> Node = Item->CloneASTNode();
        if (dynamic_cast<TSQLFromSource *>(Node.get()))
            Result->Add(std::unique_ptr<TSQLFromSource>(static_cast<TSQLFromSource *>(Node.release())));
    }
    return Result;
}

std::unique_ptr<TSQLExpressionItem>
TvqDatasourceGroup::ExtractWhereLinks(std::unique_ptr<TSQLExpressionItem> Where)
{
    return Where;
}

std::unique_ptr<TSQLExpressionItem>
TvqDatasourceGroup::AddWhereLinkConditions(std::unique_ptr<TSQLExpressionItem> Criteria)
{
    return Criteria;
}
