// TvqMetadataObject and its kinds (table, view, procedure, synonym): names, flags, descriptions, fields
// and relations of one database object, kept by a TvqMetadataContainer.
#pragma once

#include "sqlcore/ast/vqSQLBuilderFormats.h"
#include "sqlcore/metadata/vqMetadataBase.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataParameter.h"
#include "sqlcore/metadata/vqMetadataRelation.h"

#include <vector>

namespace dac {
class Connection;
}
// Declared only, which is enough for the pointers below. Deleting through unique_ptr needs the
// full types, so destructors that free such members are defined in the source file.
class TastTokenIdentifier;
class TSQLBuilder;
class TastNode;
class TSQLQualifiedName;
class TvqMetadataContainer;
class TvqMetadataObjectHashBucket;

// Abstract base of the object kinds; each supplies NewInstance and LoadFieldsFromProvider. The
// rule to keep is that FFullName and the container's index follow the separate name parts, which
// holds as long as changes go through the setters.
class TvqMetadataObject : public TvqMetadataBase
{
public:
    // Owner must be the container (or nullptr for a free-standing object).
    TvqMetadataObject(TvqUpdatablePersistent *Owner, TastContextBase *Context);
    ~TvqMetadataObject() override;

    // Copies the contents but not the place: container, list position and index buckets stay those
    // of the target.
    void Assign(const TPersistent *Source) override;

    // Null for a free-standing object, so callers have to check it.
    TvqMetadataContainer *Container() const { return FContainer; }

    // Gives the live part, not a copy. After editing it in place, pass it back to its setter, or
    // the full name and the index keep the old value.
    TSQLQualifiedName *DBLink() const { return FDBLink.get(); }
    void SetDBLink(const TSQLQualifiedName *Value);
    TSQLQualifiedName *Database() const { return FDatabase.get(); }
    void SetDatabase(const TSQLQualifiedName *Value);
    TastTokenIdentifier *Schema() const { return FSchema.get(); }
    void SetSchema(const TastTokenIdentifier *Value);
    TastTokenIdentifier *Name() const { return FName.get(); }
    void SetName(const TastTokenIdentifier *Value);
    // Derived from the four parts above. Edits made to it directly are lost at the next
    // UpdateFullName.
    TSQLQualifiedName *FullName() const { return FFullName.get(); }
    // Needed after a part was edited in place. It refreshes the container's index but, unlike the
    // setters, does not call Changed.
    void UpdateFullName();

    const QString &Expression() const { return FExpression; }
    // Parses Text as a FROM object; a parse error propagates and nothing changes.
    void SetExpression(const QString &Text);
    // The parsed FROM object (a TSQLFromSource) of a virtual object, else null.
    TastNode *ExpressionSource() const { return FExpressionSource.get(); }
    // Depends on the parsed tree, not on the text: an expression that was stored without a tree
    // does not make the object virtual.
    bool IsVirtualObject() const { return FExpressionSource != nullptr; }

    bool System() const { return FSystem; }
    void SetSystem(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

    TastTokenIdentifier *AltNameId() const { return FAltNameId.get(); }
    QString GetAltName() const;
    // Keeps the case flag; setting the text already present does nothing, not even a change
    // notice.
    void SetAltName(const QString &Text);
    bool GetAltNameCaseSensitive() const;
    void SetAltNameCaseSensitive(bool Flag);

    const QString &ShortDescription() const { return FShortDescription; }
    void SetShortDescription(const QString &Value);
    const QString &LongDescription() const { return FLongDescription; }
    void SetLongDescription(const QString &Value);

    QString GetNameStr() const;
    QString GetShortName() const;

    // Compares the whole name, whereas MatchesNameParts takes the parts separately and leaves the
    // DB link out.
    bool MatchesFullName(const TSQLQualifiedName *Name) const;
    bool MatchesNameParts(const TastTokenIdentifier *Name, const TastTokenIdentifier *Schema,
                          const TSQLQualifiedName *Database) const;

    // These four are virtual because a synonym answers for the object it refers to. Code that
    // wants the effective lists should call them.
    virtual TvqMetadataFieldsList *GetFields() const;
    virtual void SetFields(const TvqMetadataFieldsList *List);
    virtual TvqMetadataRelationsList *GetRelations() const;
    virtual void SetRelations(const TvqMetadataRelationsList *List);
    // Not virtual: gives the object's own list, which for a resolved synonym differs from what
    // GetFields returns.
    TvqMetadataFieldsList *Fields() const { return FFields.get(); }
    TvqMetadataRelationsList *Relations() const { return FRelations.get(); }

    // Each concrete kind overrides this with its own tag.
    virtual QString GetXMLTagName() const { return QStringLiteral("object"); }
    virtual void ReadXMLElement(const pugi::xml_node &Element);
    pugi::xml_node WriteXMLElement(pugi::xml_node Parent, const QString &TagName) const override;

    // On-demand load (respects the container's WorkOffline) and forced load of the fields.
    void LoadFields(dac::Connection *Connection);
    // Force overrides only WorkOffline. Fields that are already loaded are not read again.
    void ForceLoadFields(dac::Connection *Connection);
    // The provider step of a load. InternalLoadFields calls it after checking that the context has
    // syntax and metadata providers, and never for a virtual object.
    virtual void LoadFieldsFromProvider(dac::Connection *Connection) = 0;
    virtual QString GetQueryToLoadFields(const QString &FieldName) const;

    // A new name of the parts asked for, leaving out those the container supplies by default.
    std::unique_ptr<TSQLQualifiedName> BuildQualifiedName(bool WithDatabase, bool WithSchema, bool WithName,
                                                          TvqObjectPrefixSkipping PrefixSkipping) const;
    // Builder must not be null; it supplies both the prefix skipping and the format of the text.
    QString GetQualifiedNameSQL(bool WithDatabase, bool WithSchema, bool WithName,
                                TSQLBuilder *Builder) const;

    // Relations where this object is the referencing / the referenced side; not owned by the result.
    std::vector<class TvqMetadataRelation *> GetForeignKeyRelations() const;
    std::vector<class TvqMetadataRelation *> GetReferencingRelations() const;

    // Index bookkeeping of the container's hash index.
    TvqMetadataObjectHashBucket *NameBucket() const { return FNameBucket; }
    // Only stores the pointer; moving the object between buckets is up to the caller.
    void SetNameBucket(TvqMetadataObjectHashBucket *Bucket) { FNameBucket = Bucket; }
    TvqMetadataObjectHashBucket *AltNameBucket() const { return FAltNameBucket; }
    void SetAltNameBucket(TvqMetadataObjectHashBucket *Bucket) { FAltNameBucket = Bucket; }

protected:
    // Shared by LoadFields and ForceLoadFields; holds the order of check, first event, reading and
    // second event.
    void InternalLoadFields(dac::Connection *Connection, bool Force);
    // Reads the elements every object kind has; the kinds add their own.
    void ReadCommonXML(const pugi::xml_node &Element);

private:
    friend class TvqMetadataContainer;
    // Makes Container the owner, parent and container of the object (moving it between containers).
    void AttachTo(TvqMetadataContainer *Container);

    // Not owned. Set by the constructor or AttachTo, and it may be set before the container
    // actually holds the object.
    TvqMetadataContainer *FContainer = nullptr;
    // The object's position in its container's list, kept by the container.
    int FContainerIndex = -1;
    // Not owned and never freed here; null until the index sets them.
    TvqMetadataObjectHashBucket *FNameBucket = nullptr;
    TvqMetadataObjectHashBucket *FAltNameBucket = nullptr;
    std::unique_ptr<TSQLQualifiedName> FDBLink;
    std::unique_ptr<TSQLQualifiedName> FDatabase;
    std::unique_ptr<TastTokenIdentifier> FSchema;
    std::unique_ptr<TastTokenIdentifier> FName;
    // Written by UpdateFullName alone within this class.
    std::unique_ptr<TSQLQualifiedName> FFullName;
    // Text and tree are replaced together; when the text is empty, the tree is null.
    QString FExpression;
    std::unique_ptr<TastNode> FExpressionSource;
    bool FSystem = false;
    // Objects are visible unless told otherwise.
    bool FVisible = true;
    // Holds text and case flag of the alternate name; a change of either through its setter
    // refiles the object in the container.
    std::unique_ptr<TastTokenIdentifier> FAltNameId;
    QString FLongDescription;
    QString FShortDescription;
    // Created in the constructor with this object as owner and kept for its whole life; SetFields
    // copies into it instead of replacing it.
    std::unique_ptr<TvqMetadataFieldsList> FFields;
    std::unique_ptr<TvqMetadataRelationsList> FRelations;
};

class TvqMetadataTable : public TvqMetadataObject
{
public:
    using TvqMetadataObject::TvqMetadataObject;
    std::unique_ptr<TvqMetadataBase> NewInstance(TvqUpdatablePersistent *Owner,
                                                 TastContextBase *Context) const override;
    QString GetXMLTagName() const override { return QStringLiteral("table"); }
    void LoadFieldsFromProvider(dac::Connection *Connection) override;
    QString GetQueryToLoadFields(const QString &FieldName) const override;
};

class TvqMetadataView : public TvqMetadataObject
{
public:
    using TvqMetadataObject::TvqMetadataObject;
    std::unique_ptr<TvqMetadataBase> NewInstance(TvqUpdatablePersistent *Owner,
                                                 TastContextBase *Context) const override;
    QString GetXMLTagName() const override { return QStringLiteral("view"); }
    void LoadFieldsFromProvider(dac::Connection *Connection) override;
    QString GetQueryToLoadFields(const QString &FieldName) const override;
};

// Adds a parameter list to the common data. The parameters also feed the field query, which gets
// one null argument for each of them.
class TvqMetadataProcedure : public TvqMetadataObject
{
public:
    TvqMetadataProcedure(TvqUpdatablePersistent *Owner, TastContextBase *Context);
    ~TvqMetadataProcedure() override;
    std::unique_ptr<TvqMetadataBase> NewInstance(TvqUpdatablePersistent *Owner,
                                                 TastContextBase *Context) const override;
    void Assign(const TPersistent *Source) override;
    QString GetXMLTagName() const override { return QStringLiteral("procedure"); }
    void LoadFieldsFromProvider(dac::Connection *Connection) override;
    QString GetQueryToLoadFields(const QString &FieldName) const override;

    TvqMetadataParametersList *Parameters() const { return FParameters.get(); }
    // Copies List into the procedure's own list; passing that same list does nothing.
    void SetParameters(const TvqMetadataParametersList *List);
    // "null" once per loaded parameter, joined by ","; empty when the parameters are not loaded.
    QString ArgumentsText() const;

private:
    std::unique_ptr<TvqMetadataParametersList> FParameters;
};

// Refers to another object by name, not by pointer. While the name resolves, fields and relations
// are read from and written to that object; otherwise the synonym uses its own.
class TvqMetadataSynonym : public TvqMetadataObject
{
public:
    TvqMetadataSynonym(TvqUpdatablePersistent *Owner, TastContextBase *Context);
    ~TvqMetadataSynonym() override;
    std::unique_ptr<TvqMetadataBase> NewInstance(TvqUpdatablePersistent *Owner,
                                                 TastContextBase *Context) const override;
    void Assign(const TPersistent *Source) override;
    QString GetXMLTagName() const override { return QStringLiteral("synonym"); }
    void LoadFieldsFromProvider(dac::Connection *Connection) override;
    QString GetQueryToLoadFields(const QString &FieldName) const override;

    TvqMetadataFieldsList *GetFields() const override;
    void SetFields(const TvqMetadataFieldsList *List) override;
    TvqMetadataRelationsList *GetRelations() const override;
    void SetRelations(const TvqMetadataRelationsList *List) override;

    TSQLQualifiedName *RefDatabase() const { return FRefDatabase.get(); }
    // The reference setters leave the synonym's own full name alone and only report a change.
    void SetRefDatabase(const TSQLQualifiedName *Value);
    TastTokenIdentifier *RefSchema() const { return FRefSchema.get(); }
    void SetRefSchema(const TastTokenIdentifier *Value);
    TastTokenIdentifier *RefName() const { return FRefName.get(); }
    void SetRefName(const TastTokenIdentifier *Value);
    // Null if the reference name is empty, there is no container, nothing is found, or the synonym
    // names itself. The result belongs to the container, so look it up again instead of keeping
    // it.
    TvqMetadataObject *GetReferencedObject() const;

    void ReadXMLElement(const pugi::xml_node &Element) override;
    pugi::xml_node WriteXMLElement(pugi::xml_node Parent, const QString &TagName) const override;

private:
    // Created empty in the constructor; FRefName must be filled before the synonym resolves to
    // anything.
    std::unique_ptr<TSQLQualifiedName> FRefDatabase;
    std::unique_ptr<TastTokenIdentifier> FRefSchema;
    std::unique_ptr<TastTokenIdentifier> FRefName;
};

// Class references for lookups: whether an object is of the class or derived from it.
using TvqMetadataObjectClass = bool (*)(const TvqMetadataObject *);
// Instances of this template fit TvqMetadataObjectClass, so a class can be passed as a plain
// function pointer. With T as TvqMetadataTable a table gives true and a view false; a null Object
// gives false for every T.
template <class T> bool vqIsMetadataClass(const TvqMetadataObject *Object)
{
    return dynamic_cast<const T *>(Object) != nullptr;
}
