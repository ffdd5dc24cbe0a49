// TvqParametersList and TvqParameter: one entry per parameter reference of the builder's query
// statement, with what name binding found for it. Entries hold copies, never the nodes.
#pragma once

#include "sqlcore/common/vqFieldTypes.h"
#include "sqlcore/common/vqObject.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TastNodeBase;
class TSQLExpressionParameter;
class TSQLSelectStatement;
class TvqMetadataField;
class TvqMetadataObject;
class TvqQueryBuilder;

class TvqParameter : public TObject
{
public:
    explicit TvqParameter(const TSQLExpressionParameter &Node);

    QString Symbol;
    QString Name;
    TFieldType DataType = ftUnknown;
    QString CompareOperator;
    QString FieldName;
    QString SourceName;
    TvqMetadataObject *MetadataObject = nullptr;
    TvqMetadataField *MetadataField = nullptr;
    int32_t Number = 0;
};

class TvqParametersList : public TObject
{
public:
    explicit TvqParametersList(TvqQueryBuilder *Builder) : FBuilder(Builder) {}

    // The builder whose query the parameters come from.
    TvqQueryBuilder *Builder() const { return FBuilder; }

    // Every parameter node of Statement, depth first in child order; every occurrence is an entry.
    void LoadFromStatement(TSQLSelectStatement *Statement);
    void Invalidate();
    void MarkValid() { FValid = true; }
    bool Valid() const { return FValid; }
    virtual void Clear() { FItems.clear(); }

    int GetCount() const { return static_cast<int>(FItems.size()); }
    // Raises EListError outside 0 .. GetCount() - 1.
    TvqParameter *GetItem(int Index) const;

    // The ForEachDescendant callback: keeps parameter nodes.
    static void AddNode(void *Data, TastNodeBase *Node);

private:
    std::vector<std::unique_ptr<TvqParameter>> FItems;
    QList<TSQLExpressionParameter *> FNodes;
    TvqQueryBuilder *FBuilder;
    bool FValid = true;
};
