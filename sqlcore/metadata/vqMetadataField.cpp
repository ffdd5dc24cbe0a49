#include "sqlcore/metadata/vqMetadataField.h"

#include "sqlcore/ast/astAssignSource.h"
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataDataset.h"
#include "sqlcore/metadata/vqMetadataNameOps.h"
#include "sqlcore/metadata/vqSQLStatistics.h"
#include "sqlcore/nodes/sqlSelectClauses.h"

using namespace vqnames;

namespace {

QString BadObjectNameText()
{
    return LocalizedText("vqQBBadObjectName", QStringLiteral("Invalid object name"));
}

// The name a token gives a column: an identifier as it is; another token's text read as a name, or,
// where it reads as none, as one identifier. A string alias holding the dialect's closing identifier
// quote (select 1 as 'x]') read as no name at all, and the statement failed to load.
std::unique_ptr<TSQLQualifiedName> NameOfToken(TastContextBase *Context, const TastToken &Token)
{
    const auto *identifier = dynamic_cast<const TastTokenIdentifier *>(&Token);
    std::unique_ptr<TastTokenIdentifier> made;
    if (!identifier) {
        if (std::unique_ptr<TSQLQualifiedName> name = MakeQualifiedName(Context, Token.Text()))
            return name;
        made = Context ? Context->MakeIdentifier(Token.Text()) : nullptr;
        if (!made)
            made = NewIdentifier(Context, Token.Text(), true);
        identifier = made.get();
    }
    auto name = NewName(Context);
    AppendPartCopy(name.get(), identifier);
    return name;
}

// Most fields carry no type name, descriptions or expression: two null texts need no call into the
// library's assignment.
void CopyText(QString &To, const QString &From)
{
    if (!To.isNull() || !From.isNull())
        To = From;
}

} // namespace

TvqMetadataField::TvqMetadataField(TvqUpdatablePersistent *Owner, TastContextBase *Context)
    : TvqMetadataCollectionItemBase(Owner, Context)
{
}

const TSQLQualifiedName *TvqMetadataField::Name() const
{
    if (!FName)
        FName = NewName(FContext);
    return FName.get();
}

const TastTokenIdentifier *TvqMetadataField::AltNameId() const
{
    if (!FAltNameId)
        FAltNameId = NewIdentifier(FContext);
    return FAltNameId.get();
}

TSQLQualifiedName *TvqMetadataField::OwnName()
{
    Name();
    if (FName.use_count() > 1)
        FName = CopyName(FName.get(), FContext);
    return FName.get();
}

TastTokenIdentifier *TvqMetadataField::OwnAltNameId()
{
    AltNameId();
    if (FAltNameId.use_count() > 1) {
        std::shared_ptr<TastTokenIdentifier> Own = NewIdentifier(FContext);
        AssignIdentifier(Own.get(), FAltNameId.get());
        FAltNameId = std::move(Own);
    }
    return FAltNameId.get();
}

TvqMetadataField::~TvqMetadataField() = default;

std::unique_ptr<TvqMetadataBase> TvqMetadataField::NewInstance(TvqUpdatablePersistent *Owner,
                                                               TastContextBase *Context) const
{
    return std::make_unique<TvqMetadataField>(Owner, Context);
}

void TvqMetadataField::Assign(const TPersistent *Source)
{
    const auto *source = astAssignSource<TvqMetadataField>(*this, Source);
    if (!source) {
        TvqMetadataCollectionItemBase::Assign(Source);
        return;
    }
    if (source == this)
        return;
    TvqUpdateBracket bracket(this);
    // The bases hold nothing to copy: their Assign only reports the change, which this one reports too.
    if (source->FObjectStats || FObjectStats)
        SetObjectStats(source->FObjectStats.get());
    if (source->FColumnStats || FColumnStats)
        SetColumnStats(source->FColumnStats.get());
    if (source->FContext == FContext)
        FName = source->FName;
    else
        AssignName(OwnName(), source->Name());
    CopyText(FFieldTypeName, source->FFieldTypeName);
    FFieldType = source->FFieldType;
    FSize = source->FSize;
    FPrecision = source->FPrecision;
    FScale = source->FScale;
    FPrimaryKey = source->FPrimaryKey;
    FNullable = source->FNullable;
    FReadOnly = source->FReadOnly;
    CopyText(FShortDescription, source->FShortDescription);
    CopyText(FLongDescription, source->FLongDescription);
    if (source->FContext == FContext)
        FAltNameId = source->FAltNameId;
    else
        AssignIdentifier(OwnAltNameId(), source->AltNameId());
    CopyText(FExpression, source->FExpression);
    FExpressionAST =
        source->IsVirtualCalculatedField() ? CloneNode(source->FExpressionAST.get(), FContext) : nullptr;
    Changed();
}

void TvqMetadataField::AssignFieldDef(const TvqFieldDef &Def)
{
    TvqUpdateBracket bracket(this);
    const bool caseSensitive =
        Context() && Context()->HasSyntaxProvider() && Context()->GetIdentCaseSens() != icsNonSensitive;
    auto name = NewName(FContext);
    auto part = NewIdentifier(FContext, Def.Name, caseSensitive);
    AppendPartCopy(name.get(), part.get());
    SetName(name.get());
    SetFieldType(Def.FieldType());
    SetSize(Def.Size);
    SetPrecision(Def.Precision);
    SetNullable(!Def.Required);
    SetReadOnly(Def.ReadOnly);
}

void TvqMetadataField::SetName(const TSQLQualifiedName *Value)
{
    if (!FName || Value != FName.get())
        AssignName(OwnName(), Value);
    else if (FName.use_count() == 1)
        return;
    // Else the name of a copy that shares it: the same name, which the field took as any other.
    Changed();
}

QString TvqMetadataField::NameStr() const
{
    return vqnames::NameStr(Name());
}

void TvqMetadataField::SetNameStr(const QString &Text)
{
    if (Text == NameStr())
        return;
    if (Text.isEmpty())
        ClearName(OwnName());
    else {
        auto name = MakeQualifiedName(FContext, Text);
        if (!name)
            throw Exception(BadObjectNameText());
        AssignName(OwnName(), name.get());
    }
    Changed();
}

QString TvqMetadataField::NameStrNotQuoted() const
{
    return vqnames::NameStrNotQuoted(Name());
}

void TvqMetadataField::SetNameFromIdentifier(const TastTokenIdentifier *Token)
{
    TSQLQualifiedName *Own = OwnName();
    ClearName(Own);
    if (Token)
        AppendPartCopy(Own, Token);
    Changed();
}

void TvqMetadataField::SetNameFromToken(const TastToken *Token)
{
    if (const auto *identifier = dynamic_cast<const TastTokenIdentifier *>(Token)) {
        SetNameFromIdentifier(identifier);
        return;
    }
    if (Token)
        AssignName(OwnName(), NameOfToken(FContext, *Token).get());
    else
        ClearName(OwnName());
    Changed();
}

void TvqMetadataField::SetNameFromAlias(const TSQLSelectItem *SelectItem)
{
    const auto *item = dynamic_cast<const TSQLSelectItemExpression *>(SelectItem);
    SetNameFromToken(item && item->Alias ? item->Alias->Name.get() : nullptr);
}

QString TvqMetadataField::AltName() const
{
    return Text(FAltNameId.get());
}

void TvqMetadataField::SetAltName(const QString &Text)
{
    SetRaw(OwnAltNameId(), Text, AltNameCaseSensitive());
}

bool TvqMetadataField::AltNameCaseSensitive() const
{
    return CaseSensitive(FAltNameId.get());
}

void TvqMetadataField::SetAltNameCaseSensitive(bool Flag)
{
    OwnAltNameId()->SetCaseSensitive(Flag);
}

void TvqMetadataField::SetExpression(const QString &Text)
{
    if (Text == FExpression)
        return;
    if (Text.isEmpty()) {
        FExpression.clear();
        FExpressionAST.reset();
        return;
    }
    auto parsed = ParseExpression(FContext, Text);
    FExpression = Text;
    FExpressionAST = std::move(parsed);
}

void TvqMetadataField::SetShortDescription(const QString &Value)
{
    SetValue(this, FShortDescription, Value);
}

void TvqMetadataField::SetLongDescription(const QString &Value)
{
    SetValue(this, FLongDescription, Value);
}

void TvqMetadataField::SetFieldTypeName(const QString &Value)
{
    SetValue(this, FFieldTypeName, Value);
}

void TvqMetadataField::SetFieldType(TFieldType Value)
{
    SetValue(this, FFieldType, Value);
}

void TvqMetadataField::SetSize(int Value)
{
    SetValue(this, FSize, Value);
}

void TvqMetadataField::SetPrecision(int Value)
{
    SetValue(this, FPrecision, Value);
}

void TvqMetadataField::SetScale(int Value)
{
    SetValue(this, FScale, Value);
}

void TvqMetadataField::SetPrimaryKey(bool Value)
{
    SetValue(this, FPrimaryKey, Value);
}

void TvqMetadataField::SetNullable(bool Value)
{
    SetValue(this, FNullable, Value);
}

void TvqMetadataField::SetReadOnly(bool Value)
{
    SetValue(this, FReadOnly, Value);
}

void TvqMetadataField::EnsureStats()
{
    if (!FObjectStats)
        FObjectStats = std::make_unique<TvqStatsObjects>(FContext);
    if (!FColumnStats)
        FColumnStats = std::make_unique<TvqStatsColumns>(FContext);
}

void TvqMetadataField::SetObjectStats(const TvqStatsObjects *Stats)
{
    if (Stats == FObjectStats.get())
        return;
    if (!Stats) {
        FObjectStats.reset();
        return;
    }
    if (!FObjectStats)
        FObjectStats = std::make_unique<TvqStatsObjects>(FContext);
    FObjectStats->Assign(Stats);
}

void TvqMetadataField::SetColumnStats(const TvqStatsColumns *Stats)
{
    if (Stats == FColumnStats.get())
        return;
    if (!Stats) {
        FColumnStats.reset();
        return;
    }
    if (!FColumnStats)
        FColumnStats = std::make_unique<TvqStatsColumns>(FContext);
    FColumnStats->Assign(Stats);
}

TvqMetadataFieldsList::TvqMetadataFieldsList(TvqUpdatablePersistent *Owner, TastContextBase *Context)
    : TvqMetadataLoadableCollection(Owner, Context)
{
}

std::unique_ptr<TvqMetadataBase> TvqMetadataFieldsList::NewInstance(TvqUpdatablePersistent *Owner,
                                                                    TastContextBase *Context) const
{
    return std::make_unique<TvqMetadataFieldsList>(Owner, Context);
}

std::unique_ptr<TvqMetadataCollectionItemBase> TvqMetadataFieldsList::CreateItem()
{
    return std::make_unique<TvqMetadataField>(this, FContext);
}

TvqMetadataField *TvqMetadataFieldsList::AddField()
{
    FLoaded = true;
    return static_cast<TvqMetadataField *>(Add());
}

TvqMetadataField *TvqMetadataFieldsList::AddFieldByName(const TSQLQualifiedName *Name, TFieldType FieldType,
                                                        int Size, bool Nullable, bool ReadOnly,
                                                        const QString &ShortDescription,
                                                        const QString &LongDescription,
                                                        const QString &AltName)
{
    TvqUpdateBracket bracket(this);
    TvqMetadataField *field = AddField();
    TvqUpdateBracket fieldBracket(field);
    field->SetName(Name);
    field->SetFieldType(FieldType);
    field->SetSize(Size);
    field->SetNullable(Nullable);
    field->SetReadOnly(ReadOnly);
    field->SetShortDescription(ShortDescription);
    field->SetLongDescription(LongDescription);
    field->SetAltName(AltName);
    return field;
}

TvqMetadataField *TvqMetadataFieldsList::AddFieldByNameStr(const QString &Text)
{
    auto name = MakeQualifiedName(FContext, Text);
    if (!name)
        throw Exception(BadObjectNameText());
    return AddFieldByName(name.get(), ftUnknown, 0, true, false, QString(), QString(), QString());
}

TvqMetadataField *TvqMetadataFieldsList::AddFieldByIdentifier(const TastToken *Token)
{
    if (!Token)
        return AddFieldByNameStr(QString());
    return AddFieldByName(NameOfToken(FContext, *Token).get(), ftUnknown, 0, true, false, QString(),
                          QString(), QString());
}

TvqMetadataField *TvqMetadataFieldsList::AddFieldCopy(const TvqMetadataField *Field)
{
    TvqUpdateBracket bracket(this);
    TvqMetadataField *field = AddField();
    field->Assign(Field);
    return field;
}

int TvqMetadataFieldsList::IndexOfName(const TSQLQualifiedName *Name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FContext ? FContext->SameNames(GetField(i)->Name(), Name) : false)
            return i;
    return -1;
}

int TvqMetadataFieldsList::IndexOfNameStr(const QString &Text) const
{
    if (FContext && FContext->HasSyntaxProvider()) {
        auto name = MakeQualifiedName(FContext, Text);
        return name ? IndexOfName(name.get()) : -1;
    }
    const QString key = Text.toUpper();
    for (int i = 0; i < GetCount(); ++i) {
        const TSQLQualifiedName *name = GetField(i)->Name();
        if (PartCount(name) == 1 && Part(name, 0)->Text().toUpper() == key)
            return i;
    }
    return -1;
}
