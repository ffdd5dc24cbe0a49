// TvqMetadataQualifiedNamesList, TvqMetadataRelation and TvqMetadataRelationsList: foreign-key relations
// stored with their key object, naming the other (child) object by its name parts.
#pragma once

#include "sqlcore/metadata/vqMetadataBase.h"
#include "sqlcore/metadata/vqMetadataTypes.h"

#include <vector>

// Forward declarations are enough for the pointers and references below, so this header stays
// independent of the AST headers.
class TastTokenIdentifier;
class TSQLQualifiedName;
class TvqMetadataObject;
class TvqMetadataRelationsList;

// A list of qualified names owned by the metadata model: relation key and child fields, custom
// aggregate function names.
class TvqMetadataQualifiedNamesList : public TvqMetadataBase
{
public:
    TvqMetadataQualifiedNamesList(TvqUpdatablePersistent *Owner, TastContextBase *Context);
    // This header only forward-declares TSQLQualifiedName, and destroying a unique_ptr needs the
    // complete type, so keep the destructor out of line, where that type is known.
    ~TvqMetadataQualifiedNamesList() override;

    std::unique_ptr<TvqMetadataBase> NewInstance(TvqUpdatablePersistent *Owner,
                                                 TastContextBase *Context) const override;
    void Assign(const TPersistent *Source) override;

    // Appends a copy of Name.
    void Add(const TSQLQualifiedName *Name);
    void Clear();
    int IndexOf(const TSQLQualifiedName *Name) const;
    int GetCount() const;
    int Count() const { return GetCount(); }
    TSQLQualifiedName *GetItem(int Index) const;

    // Writes a list element holding one item element per name. Relations pass key_fields or
    // child_fields with field_name, the container its custom aggregates, so the names must match
    // those given to LoadFromXML.
    pugi::xml_node SaveToXML(pugi::xml_node Parent, const QString &ElementName,
                             const QString &ItemName) const;
    // Element is the list's own element, already found by the caller, unlike SaveToXML, which
    // takes the parent.
    void LoadFromXML(const pugi::xml_node &Element, const QString &ItemName);

private:
    std::vector<std::unique_ptr<TSQLQualifiedName>> FNames;
};

// A relation is stored with its key object and names the child by parts only. It owns all its
// names and lists; the accessors return raw pointers into them, which end with the relation.
class TvqMetadataRelation : public TvqMetadataCollectionItemBase
{
public:
    TvqMetadataRelation(TvqUpdatablePersistent *Owner, TastContextBase *Context);
    ~TvqMetadataRelation() override;

    std::unique_ptr<TvqMetadataBase> NewInstance(TvqUpdatablePersistent *Owner,
                                                 TastContextBase *Context) const override;
    void Assign(const TPersistent *Source) override;

    bool IsForeignKey() const { return FIsForeignKey; }
    void SetIsForeignKey(bool Value);
    TvqMetadataQualifiedNamesList *KeyFields() const { return FKeyFields.get(); }
    int KeyCardinality() const { return FKeyCardinality; }
    void SetKeyCardinality(int Value);
    TSQLQualifiedName *ChildDatabase() const { return FChildDatabase.get(); }
    void SetChildDatabase(const TSQLQualifiedName *Value);
    TastTokenIdentifier *ChildSchema() const { return FChildSchema.get(); }
    void SetChildSchema(const TastTokenIdentifier *Value);
    TastTokenIdentifier *ChildName() const { return FChildName.get(); }
    void SetChildName(const TastTokenIdentifier *Value);
    TSQLQualifiedName *ChildFullName() const { return FChildFullName.get(); }
    TvqMetadataQualifiedNamesList *ChildFields() const { return FChildFields.get(); }
    int ChildCardinality() const { return FChildCardinality; }
    void SetChildCardinality(int Value);

    TvqMetadataRelationsList *GetCollection() const;
    TvqMetadataObject *GetKeyObject() const;
    TvqMetadataObject *GetChildObject() const;

    // Rebuilds ChildFullName from the child database, schema and name. Code that changes those
    // parts in place, as ReadXMLElement does, must call it afterwards. The full name is derived
    // and is not written to the XML.
    void UpdateChildFullName();

    pugi::xml_node WriteXMLElement(pugi::xml_node Parent, const QString &TagName) const override;
    void ReadXMLElement(const pugi::xml_node &Element) override;

private:
    bool FIsForeignKey = false;
    std::unique_ptr<TvqMetadataQualifiedNamesList> FKeyFields;
    // The same default ReadXMLElement passes for a missing key_cardinality; change both together,
    // or a new relation and one read without the element will differ.
    int FKeyCardinality = rcOne;
    std::unique_ptr<TSQLQualifiedName> FChildDatabase;
    std::unique_ptr<TastTokenIdentifier> FChildSchema;
    std::unique_ptr<TastTokenIdentifier> FChildName;
    std::unique_ptr<TSQLQualifiedName> FChildFullName;
    std::unique_ptr<TvqMetadataQualifiedNamesList> FChildFields;
    // Must match the default for a missing child_cardinality in ReadXMLElement.
    int FChildCardinality = rcMany;
};

class TvqMetadataRelationsList : public TvqMetadataCollectionBase
{
public:
    TvqMetadataRelationsList(TvqUpdatablePersistent *Owner, TastContextBase *Context);

    std::unique_ptr<TvqMetadataBase> NewInstance(TvqUpdatablePersistent *Owner,
                                                 TastContextBase *Context) const override;
    QString GetItemTagName() const override { return QStringLiteral("relation"); }

    // The unchecked casts here and in GetRelation rely on every item being a TvqMetadataRelation,
    // so CreateItem must go on making that type.
    TvqMetadataRelation *AddRelation() { return static_cast<TvqMetadataRelation *>(Add()); }
    TvqMetadataRelation *GetRelation(int Index) const
    {
        return static_cast<TvqMetadataRelation *>(GetItem(Index));
    }
    int IndexOfRelation(const TvqMetadataQualifiedNamesList *KeyFields,
                        const TastTokenIdentifier *ChildSchema, const TastTokenIdentifier *ChildName,
                        const TvqMetadataQualifiedNamesList *ChildFields,
                        const TSQLQualifiedName *ChildDatabase) const;

protected:
    std::unique_ptr<TvqMetadataCollectionItemBase> CreateItem() override;
};
