// Value expressions: constants, parameters, variables, column references, expression lists, row values.
#pragma once

#include "sqlcore/ast/astLateOwned.h"
#include "sqlcore/ast/astNodeWithList.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/nodes/sqlExpressions.h"
#include "sqlcore/nodes/sqlFrom.h"

#include <cstdint>

class TastToken;
class TvqMetadataField;
class TvqMetadataObject;

void astDeleteLate(TvqMetadataField *Field) noexcept;

// A literal as a sequence of tokens and space nodes, written one after the other.
class TSQLExpressionConstant : public TSQLExpressionItemWithList
{
    AST_CLASS(TSQLExpressionConstant, TSQLExpressionItemWithList)
public:
    using TSQLExpressionItemWithList::TSQLExpressionItemWithList;

    // An optional space node of Kind, then the token.
    void AddKeyword(const QString &Text, bool SpaceBefore = false, int Kind = 3);
    void AddBuiltin(const QString &Text, bool SpaceBefore = false, int Kind = 3);
    void AddNumber(const QString &Text, bool SpaceBefore = false, int Kind = 3);
    void AddString(const QString &Text, bool SpaceBefore = false, int Kind = 3);
    void AddSymbol(const QString &Text, bool SpaceBefore = false, int Kind = 3);
    void AddToken(std::unique_ptr<TastToken> Token, bool SpaceBefore = false, int Kind = 3);
    void AddSpace(int Kind);
    TSQLExpressionConstant *WithNumber(const QString &Text);
    TSQLExpressionConstant *WithSymbol(const QString &Text);

    // Nothing between the items: spacing comes from the space nodes.
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A parameter ("?", ":name"). The plain values are what binding and the query model's parameter list
// read and write.
class TSQLExpressionParameter : public TSQLExpressionItem
{
    AST_CLASS(TSQLExpressionParameter, TSQLExpressionItem)
public:
    using TSQLExpressionItem::TSQLExpressionItem;

    std::uint8_t DataType = 0;
    QString CompareOperator;
    QString FieldName;
    QString SourceName;
    // Not owned; may be gone by the time they are read: the query model copies them at once.
    TvqMetadataObject *MetadataObject = nullptr;
    TvqMetadataField *MetadataField = nullptr;
    std::int32_t Number = 0;

    TastField<TastToken> Prefix;
    TastField<TastToken> Name;

    void Assign(const TPersistent *Source) override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A system variable, "@@name".
class TSQLExpressionVariable : public TSQLExpressionItem
{
    AST_CLASS(TSQLExpressionVariable, TSQLExpressionItem)
public:
    using TSQLExpressionItem::TSQLExpressionItem;
    TastField<TastNode> Name;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A column reference: a qualified name that binding attaches to its FROM source and metadata field.
class TSQLObjectColumn : public TSQLQualifiedName
{
    AST_CLASS(TSQLObjectColumn, TSQLQualifiedName)
public:
    // Inline, as the rest of the node chain: a parse makes a column for every column name.
    explicit TSQLObjectColumn(TastContextBase *Context) : TSQLQualifiedName(Context) {}

    bool OuterJoinMark = false;

    TSQLFromSource *Source() const { return FSource.get(); }
    void SetSource(TSQLFromSource *Source) { FSource = Source; }
    TvqMetadataField *MetadataField() const { return FMetadataField.get(); }
    // Keeps a copy of Field (null drops it).
    void SetMetadataField(const TvqMetadataField *Field);

    void BuildNameSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    void GetParts(TastTokenPtrList &List) const override;
    void GetColumnReferences(TastNodeList &List) override;
    void GetSourceReferences(TastSourceList &List) override;
    bool ReplaceSourceReference(TSQLFromSource *OldSource, TSQLFromSource *NewSource) override;
    void Unbind() override;
    int CollectStats() override;
    void Assign(const TPersistent *Source) override;
    bool SameValues(const TastNodeBase &Other) const override;

private:
    void BuildVirtualFieldSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format);
    TSQLSourceRef FSource;
    TastLateOwned<TvqMetadataField> FMetadataField;
};

// A column reference used as a value.
class TSQLExpressionColumn : public TSQLExpressionItem
{
    AST_CLASS(TSQLExpressionColumn, TSQLExpressionItem)
public:
    using TSQLExpressionItem::TSQLExpressionItem;
    TastField<TSQLObjectColumn> Column;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A list of expressions written with "," and a space of kind 2 between.
class TSQLExpressionsList : public TastNodeWithList
{
    AST_CLASS(TSQLExpressionsList, TastNodeWithList)
public:
    using TastNodeWithList::TastNodeWithList;
    TSQLExpressionItem *GetItem(int Index) const;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
    // Items separated per an items-list format (null: "," and a space of kind 2).
    void BuildItemsSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format,
                       class TSQLBuilderItemsListFormat *ItemsFormat);
    // Set by a call while it writes the list as its arguments: the first item goes in brackets.
    bool BracketFirstItem = false;
};

// A row value "(a, b)"; "()" without a list.
class TSQLExpressionExpressionsList : public TSQLExpressionItem
{
    AST_CLASS(TSQLExpressionExpressionsList, TSQLExpressionItem)
public:
    using TSQLExpressionItem::TSQLExpressionItem;
    TastField<TSQLExpressionsList> Expressions;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};

// A dialect construct kept as tokens, used as a value.
class TSQLExpressionNodesList : public TSQLExpressionItem
{
    AST_CLASS(TSQLExpressionNodesList, TSQLExpressionItem)
public:
    using TSQLExpressionItem::TSQLExpressionItem;
    TastField<TastNode> Node;
    void DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format) override;
};
