/*
 * Implements a parameter, made of two owned identifiers and a set of plain values, and the list
 * that creates such parameters. Setters for the plain values pass the parameter and the field to
 * SetValue, while SetName copies into the existing identifier and calls Changed itself. Assign
 * copies all of these fields from another parameter inside one update bracket.
 */
#include "sqlcore/metadata/vqMetadataParameter.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataNameOps.h"

using namespace vqnames;

TvqMetadataParameter::TvqMetadataParameter(TvqUpdatablePersistent *Owner, TastContextBase *Context)
    : TvqMetadataCollectionItemBase(Owner, Context), FName(NewIdentifier(Context)),
      FAltNameId(NewIdentifier(Context))
{
}

// Defaulted here because destroying the unique_ptr members needs the full identifier type, which
// the header only declares.
TvqMetadataParameter::~TvqMetadataParameter() = default;

std::unique_ptr<TvqMetadataBase> TvqMetadataParameter::NewInstance(TvqUpdatablePersistent *Owner,
                                                                   TastContextBase *Context) const
{
    // The new parameter has the same type but default contents; copying them takes a separate
    // Assign.
    return std::make_unique<TvqMetadataParameter>(Owner, Context);
}

void TvqMetadataParameter::Assign(const TPersistent *Source)
{
    // The cast gives null for a null source as well as for another type; both are left to the base
    // class.
    const auto *source = dynamic_cast<const TvqMetadataParameter *>(Source);
    if (!source) {
        TvqMetadataCollectionItemBase::Assign(Source);
        return;
    }
    if (source == this)
        return;
    // The bracket lasts until the method returns, so the base's Assign and the final Changed both
    // fall inside it.
    TvqUpdateBracket bracket(this);
    TvqMetadataCollectionItemBase::Assign(Source);
    // The identifiers are refilled, not replaced, so pointers obtained from Name() or AltNameId()
    // stay valid.
    AssignIdentifier(FName.get(), source->FName.get());
    AssignIdentifier(FAltNameId.get(), source->FAltNameId.get());
    FFieldType = source->FFieldType;
    FSize = source->FSize;
    FPrecision = source->FPrecision;
    FScale = source->FScale;
    FParamType = source->FParamType;
    FShortDescription = source->FShortDescription;
    FLongDescription = source->FLongDescription;
    Changed();
}

void TvqMetadataParameter::SetName(const TastTokenIdentifier *Value)
{
    // This compares addresses, not texts: passing the parameter's own Name() does nothing, while
    // an equal identifier from elsewhere is still copied and reported as a change.
    if (Value == FName.get())
        return;
    AssignIdentifier(FName.get(), Value);
    Changed();
}

QString TvqMetadataParameter::AltName() const
{
    return Text(FAltNameId.get());
}

void TvqMetadataParameter::SetAltName(const QString &Text)
{
    // The current case flag is passed back in, so that a new text does not alter it. Text is the
    // argument here and hides the function that AltName() calls.
    SetRaw(FAltNameId.get(), Text, AltNameCaseSensitive());
}

bool TvqMetadataParameter::AltNameCaseSensitive() const
{
    return CaseSensitive(FAltNameId.get());
}

void TvqMetadataParameter::SetAltNameCaseSensitive(bool Flag)
{
    FAltNameId->SetCaseSensitive(Flag);
}

void TvqMetadataParameter::SetFieldType(TFieldType Value)
{
    SetValue(this, FFieldType, Value);
}

void TvqMetadataParameter::SetSize(int Value)
{
    SetValue(this, FSize, Value);
}

void TvqMetadataParameter::SetPrecision(int Value)
{
    SetValue(this, FPrecision, Value);
}

void TvqMetadataParameter::SetScale(int Value)
{
    SetValue(this, FScale, Value);
}

void TvqMetadataParameter::SetParamType(TParamType Value)
{
    SetValue(this, FParamType, Value);
}

void TvqMetadataParameter::SetShortDescription(const QString &Value)
{
    SetValue(this, FShortDescription, Value);
}

void TvqMetadataParameter::SetLongDescription(const QString &Value)
{
    SetValue(this, FLongDescription, Value);
}

TvqMetadataParametersList::TvqMetadataParametersList(TvqUpdatablePersistent *Owner, TastContextBase *Context)
    : TvqMetadataLoadableCollection(Owner, Context)
{
}

std::unique_ptr<TvqMetadataBase> TvqMetadataParametersList::NewInstance(TvqUpdatablePersistent *Owner,
                                                                        TastContextBase *Context) const
{
    return std::make_unique<TvqMetadataParametersList>(Owner, Context);
}

std::unique_ptr<TvqMetadataCollectionItemBase> TvqMetadataParametersList::CreateItem()
{
    return std::make_unique<TvqMetadataParameter>(this, FContext);
}

TvqMetadataParameter *TvqMetadataParametersList::AddParameter()
{
    // Adding a parameter by hand marks the list as loaded, before the item is made.
    FLoaded = true;
    // The unchecked cast holds as long as CreateItem makes nothing but TvqMetadataParameter or a
    // type derived from it.
    return static_cast<TvqMetadataParameter *>(Add());
}
