// TvqMetadataField and TvqMetadataFieldsList: the fields of a metadata object, with their types, flags,
// alternate names and, for calculated fields, a parsed expression and the statistics it uses.
#pragma once

#include "sqlcore/ast/astNodeMemory.h"
#include "sqlcore/metadata/vqMetadataBase.h"
#include "sqlcore/metadata/vqMetadataTypes.h"

class TastToken;
class TastTokenIdentifier;
class TSQLQualifiedName;
class TastNode;
class TSQLSelectItem;
class TvqStatsObjects;
class TvqStatsColumns;
class TvqMetadataFieldsList;
struct TvqFieldDef;

class TvqMetadataField : public TvqMetadataCollectionItemBase
{
public:
    TvqMetadataField(TvqUpdatablePersistent *Owner, TastContextBase *Context);
    ~TvqMetadataField() override;

    // A binding copies fields by the thousand, as nodes: they live in node blocks as nodes do.
    static void *operator new(std::size_t Size) { return astAllocateNodeBlock(Size); }
    static void operator delete(void *Block, std::size_t Size) noexcept { astFreeNodeBlock(Block, Size); }

    std::unique_ptr<TvqMetadataBase> NewInstance(TvqUpdatablePersistent *Owner,
                                                 TastContextBase *Context) const override;
    void Assign(const TPersistent *Source) override;
    // The dataset-column form of Assign: name, type, size, precision, nullable and read-only flags.
    void AssignFieldDef(const TvqFieldDef &Def);

    // The name, shared with the copies of the field made in its context, so that a copy makes no nodes:
    // it changes only through the setters, which give the field a name of its own first.
    const TSQLQualifiedName *Name() const;
    void SetName(const TSQLQualifiedName *Value);
    QString NameStr() const;
    // Parses Text as a qualified name; raises "Invalid object name" and keeps the name when it does not
    // parse.
    void SetNameStr(const QString &Text);
    QString NameStrNotQuoted() const;
    void SetNameFromIdentifier(const TastTokenIdentifier *Token);
    // The token as the name (none for null): an identifier as it is; another token's text read as a name
    // (SetNameStr), or, where it reads as none, as one identifier, so that it never fails.
    void SetNameFromToken(const TastToken *Token);
    // The select item's alias as the name (SetNameFromToken); none without one.
    void SetNameFromAlias(const TSQLSelectItem *SelectItem);

    // Shared as the name is.
    const TastTokenIdentifier *AltNameId() const;
    QString AltName() const;
    void SetAltName(const QString &Text);
    bool AltNameCaseSensitive() const;
    void SetAltNameCaseSensitive(bool Flag);

    const QString &Expression() const { return FExpression; }
    // Parses Text as an expression; a text that does not parse is kept without ExpressionAST.
    void SetExpression(const QString &Text);
    // The parsed expression (a TSQLExpressionItem), null when there is none or it did not parse.
    TastNode *ExpressionAST() const { return FExpressionAST.get(); }
    bool IsVirtualCalculatedField() const { return FExpressionAST != nullptr; }

    const QString &ShortDescription() const { return FShortDescription; }
    void SetShortDescription(const QString &Value);
    const QString &LongDescription() const { return FLongDescription; }
    void SetLongDescription(const QString &Value);
    const QString &FieldTypeName() const { return FFieldTypeName; }
    void SetFieldTypeName(const QString &Value);
    TFieldType FieldType() const { return FFieldType; }
    void SetFieldType(TFieldType Value);
    int Size() const { return FSize; }
    void SetSize(int Value);
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value);
    int Scale() const { return FScale; }
    void SetScale(int Value);
    bool PrimaryKey() const { return FPrimaryKey; }
    void SetPrimaryKey(bool Value);
    bool Nullable() const { return FNullable; }
    void SetNullable(bool Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);

    TvqStatsObjects *ObjectStats() const { return FObjectStats.get(); }
    TvqStatsColumns *ColumnStats() const { return FColumnStats.get(); }
    void EnsureStats();
    void SetObjectStats(const TvqStatsObjects *Stats);
    void SetColumnStats(const TvqStatsColumns *Stats);

    pugi::xml_node WriteXMLElement(pugi::xml_node Parent, const QString &TagName) const override;
    void ReadXMLElement(const pugi::xml_node &Element) override;

private:
    friend class TvqMetadataFieldsList;
    TSQLQualifiedName *OwnName();
    TastTokenIdentifier *OwnAltNameId();
    // The name or the alternate name is about to change: the list's index of names no longer holds.
    void NameChanging();

    // Shared by the copies of the field made in its context: a field changes them only through OwnName
    // and OwnAltNameId, which copy a shared one first. Made when first asked for: most fields are copies.
    mutable std::shared_ptr<TSQLQualifiedName> FName;
    mutable std::shared_ptr<TastTokenIdentifier> FAltNameId;
    QString FExpression;
    std::unique_ptr<TastNode> FExpressionAST;
    QString FShortDescription;
    QString FLongDescription;
    QString FFieldTypeName;
    TFieldType FFieldType = ftUnknown;
    int FSize = 0;
    int FPrecision = 0;
    int FScale = 0;
    bool FPrimaryKey = false;
    bool FNullable = true;
    bool FReadOnly = false;
    std::unique_ptr<TvqStatsObjects> FObjectStats;
    std::unique_ptr<TvqStatsColumns> FColumnStats;
    // The list that holds the field, told of a change of its names.
    TvqMetadataFieldsList *FList = nullptr;
};

class TvqMetadataFieldsList : public TvqMetadataLoadableCollection<TvqMetadataFieldsList>
{
public:
    TvqMetadataFieldsList(TvqUpdatablePersistent *Owner, TastContextBase *Context);
    ~TvqMetadataFieldsList() override;
    void Assign(const TPersistent *Source) override;

    std::unique_ptr<TvqMetadataBase> NewInstance(TvqUpdatablePersistent *Owner,
                                                 TastContextBase *Context) const override;
    QString GetItemTagName() const override { return QStringLiteral("field"); }

    TvqMetadataField *GetField(int Index) const { return static_cast<TvqMetadataField *>(GetItem(Index)); }
    TvqMetadataField *AddField();
    TvqMetadataField *AddFieldByName(const TSQLQualifiedName *Name, TFieldType FieldType, int Size,
                                     bool Nullable, bool ReadOnly, const QString &ShortDescription,
                                     const QString &LongDescription, const QString &AltName);
    TvqMetadataField *AddFieldByNameStr(const QString &Text);
    // A field named by the token as SetNameFromToken names it.
    TvqMetadataField *AddFieldByIdentifier(const TastToken *Token);
    TvqMetadataField *AddFieldCopy(const TvqMetadataField *Field);

    int IndexOfName(const TSQLQualifiedName *Name) const;
    int IndexOfNameStr(const QString &Text) const;
    // Whether "*" or "t.*" gave the fields, or a list that they gave (copied with the list).
    bool FromStars() const { return FFromStars; }
    void SetFromStars(bool Value) { FFromStars = Value; }
    // The first field named like Name by Context's rules (SameNames); -1 when none.
    int FindName(const TastContextBase &Context, const TSQLQualifiedName *Name) const;
    // The first field whose alternate name is Part by Context's rules (CompareNameParts); -1 when none.
    int FindAltName(const TastContextBase &Context, const TastToken &Part) const;

protected:
    std::unique_ptr<TvqMetadataCollectionItemBase> CreateItem() override;
    void ItemsChanged() override { DropNameIndex(); }

private:
    friend class TvqMetadataField;
    // The fields by the keys of their names, made once a list has been walked for names about twice its
    // length: a statement naming columns of a wide source at each of many mentions walked all its
    // fields at each.
    struct TNameIndex;
    void DropNameIndex()
    {
        if (FNameIndex)
            FreeNameIndex();
        FWalked = 0;
    }
    void FreeNameIndex();
    // The index answering for names read in Context; null while walking the fields is cheaper.
    const TNameIndex *NameIndex(const TastContextBase &Context) const;
    mutable std::unique_ptr<TNameIndex> FNameIndex;
    mutable qsizetype FWalked = 0;
    bool FFromStars = false;
};
