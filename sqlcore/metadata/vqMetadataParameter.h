// TvqMetadataParameter and TvqMetadataParametersList: the parameters of a stored procedure.
#pragma once

#include "sqlcore/metadata/vqMetadataBase.h"
#include "sqlcore/metadata/vqMetadataTypes.h"

// A declaration is enough because the class holds identifiers only through pointers; code that
// uses their members must include the token header.
class TastTokenIdentifier;

// Each parameter owns its identifiers, and the getters lend them out without giving up ownership.
class TvqMetadataParameter : public TvqMetadataCollectionItemBase
{
public:
    TvqMetadataParameter(TvqUpdatablePersistent *Owner, TastContextBase *Context);
    ~TvqMetadataParameter() override;

    std::unique_ptr<TvqMetadataBase> NewInstance(TvqUpdatablePersistent *Owner,
                                                 TastContextBase *Context) const override;
    void Assign(const TPersistent *Source) override;

    // The pointer belongs to the parameter and must not be deleted. Editing the identifier through
    // it bypasses the Changed call in SetName.
    TastTokenIdentifier *Name() const { return FName.get(); }
    // Copies from Value, so the caller keeps ownership of it.
    void SetName(const TastTokenIdentifier *Value);
    TastTokenIdentifier *AltNameId() const { return FAltNameId.get(); }
    QString AltName() const;
    void SetAltName(const QString &Text);
    bool AltNameCaseSensitive() const;
    void SetAltNameCaseSensitive(bool Flag);
    TFieldType FieldType() const { return FFieldType; }
    void SetFieldType(TFieldType Value);
    int Size() const { return FSize; }
    void SetSize(int Value);
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value);
    int Scale() const { return FScale; }
    void SetScale(int Value);
    TParamType ParamType() const { return FParamType; }
    void SetParamType(TParamType Value);
    // The reference is to the field itself: it shows later changes and ends with the parameter. A
    // caller that needs the old text must copy it.
    const QString &ShortDescription() const { return FShortDescription; }
    void SetShortDescription(const QString &Value);
    const QString &LongDescription() const { return FLongDescription; }
    void SetLongDescription(const QString &Value);

    pugi::xml_node WriteXMLElement(pugi::xml_node Parent, const QString &TagName) const override;
    void ReadXMLElement(const pugi::xml_node &Element) override;

private:
    std::unique_ptr<TastTokenIdentifier> FName;
    std::unique_ptr<TastTokenIdentifier> FAltNameId;
    // Until set or assigned, a parameter has unknown field and parameter types and zero size,
    // precision and scale.
    TFieldType FFieldType = ftUnknown;
    int FSize = 0;
    int FPrecision = 0;
    int FScale = 0;
    TParamType FParamType = ptUnknown;
    QString FShortDescription;
    QString FLongDescription;
};

// The list passes itself to its base as the template argument, so a class derived from it still
// shares the base made for this list.
class TvqMetadataParametersList : public TvqMetadataLoadableCollection<TvqMetadataParametersList>
{
public:
    TvqMetadataParametersList(TvqUpdatablePersistent *Owner, TastContextBase *Context);

    std::unique_ptr<TvqMetadataBase> NewInstance(TvqUpdatablePersistent *Owner,
                                                 TastContextBase *Context) const override;
    QString GetItemTagName() const override { return QStringLiteral("parameters"); }
    TvqMetadataParameter *GetParameter(int Index) const
    {
        // Unchecked cast: it relies on CreateItem, so an override that makes items of an unrelated
        // type would break this method and AddParameter.
        return static_cast<TvqMetadataParameter *>(GetItem(Index));
    }
    TvqMetadataParameter *AddParameter();

protected:
    std::unique_ptr<TvqMetadataCollectionItemBase> CreateItem() override;
};
