/*
 * Holds the metadata of one column and the list of such columns, with lookups by name and
 * alternate name. Copies of a field within one context share their name objects, and a field takes
 * its own copy before it writes to one. Such a write first makes the list drop its name index,
 * because the index keys come from those names. The list walks its fields while it is short or
 * little searched, then builds an index for one case rule at a time. An indexed search tries its
 * candidates in ascending order, as a walk would.
 */
#include "sqlcore/metadata/vqMetadataField.h"

#include "sqlcore/ast/astAssignSource.h"
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqLookupSteps.h"
#include "sqlcore/metadata/vqMetadataDataset.h"
#include "sqlcore/metadata/vqMetadataNameOps.h"
#include "sqlcore/metadata/vqSQLStatistics.h"
#include "sqlcore/nodes/sqlSelectClauses.h"

#include <unordered_map>
#include <vector>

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
        // Without a context, or when the context makes no identifier, the text is kept as it
        // stands in a case-sensitive one.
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

// Creates the empty name on first use, so callers read the result without a null check and a field
// that is never asked holds no name object. A const call can therefore write the field.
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

// Has to run before a name or alternate name is touched, since the index holds keys made from
// both. A field outside a list has no FList and nothing to drop.
void TvqMetadataField::NameChanging()
{
    if (FList)
        FList->DropNameIndex();
}

// Gives a name that may be written. Fields copied within one context share one name object, so a
// use count above 1 means another holder would see the change, and this field takes its own copy
// first. Ask again before each later write, because an Assign from this field shares the object
// once more.
TSQLQualifiedName *TvqMetadataField::OwnName()
{
    NameChanging();
    Name();
    if (FName.use_count() > 1)
        FName = CopyName(FName.get(), FContext);
    return FName.get();
}

TastTokenIdentifier *TvqMetadataField::OwnAltNameId()
{
    NameChanging();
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
    // The branch that shares the name does not pass through OwnName, so the index is dropped here;
    // this covers the shared alternate name below as well.
    NameChanging();
    // Within one context both fields hold the same name object until one of them is written;
    // across contexts the name is rebuilt in this field's own.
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
    // The tree is cloned only for a calculated field; otherwise this field ends up without one,
    // even if a text was copied.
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
    // The column name becomes a single identifier and is not parsed, so a column called a.b stays
    // one part.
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
    // The field's own name object is not assigned to itself; if nothing else shares it, the call
    // ends without reporting a change.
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
        // Parsed before OwnName is called, so a text that is no name throws and leaves the old
        // name and the index in place.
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

// Token must not be a part of this field's own name, which is emptied before Token is copied.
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

// An item that is no expression, or has no alias, passes null on and so clears the name.
void TvqMetadataField::SetNameFromAlias(const TSQLSelectItem *SelectItem)
{
    const auto *item = dynamic_cast<const TSQLSelectItemExpression *>(SelectItem);
    SetNameFromToken(item && item->Alias ? item->Alias->Name.get() : nullptr);
}

// Reads the member directly: AltNameId would create an identifier for each field merely asked
// about its alternate name.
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
    // Parsed first, so that if the parser throws, the old text and tree still belong together.
    auto parsed = ParseExpression(FContext, Text);
    FExpression = Text;
    FExpressionAST = std::move(parsed);
}

// This and the plain setters after it leave the name index alone, as its keys come only from the
// name and the alternate name.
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

// Copies the statistics, so the caller keeps its own object; null drops the held ones. The pointer
// test at the start also covers null given to a field without statistics.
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

// The keys are those of names read in a context of one rule (KeyRule).
struct TvqMetadataFieldsList::TNameIndex
{
    using TPlaces = std::vector<int>;
    // The KeyRuleOf value of the context that made the keys; NameIndex does not use the index for
    // another rule.
    int Rule = 0;
    // Fields by the key of their name's own (rightmost) part where it is an identifier; those whose own
    // part is another token, compared with every name; fields by the key of their alternate name.
    std::unordered_map<QString, TPlaces> Names;
    TPlaces OtherNames;
    std::unordered_map<QString, TPlaces> AltNames;
};

namespace {

// Fewer fields are walked: an index of them would cost more than it saves.
constexpr int KFewFields = 16;

int KeyRuleOf(const TastContextBase &Context)
{
    return Context.HasSyntaxProvider() ? int(Context.GetIdentCaseSens()) : -1;
}

// Item 0 is the rightmost part, id in t.id. The result is null for a missing or empty name and for
// an own part of another token class.
const TastTokenIdentifier *OwnIdentifier(const TSQLQualifiedName *Name)
{
    TastToken *part = Name && Name->GetCount() > 0 ? Name->GetItem(0) : nullptr;
    return part && part->ClassType().InheritsFrom(TastTokenIdentifier::StaticClass())
               ? static_cast<const TastTokenIdentifier *>(part)
               : nullptr;
}

const std::vector<int> *PlacesOf(const std::unordered_map<QString, std::vector<int>> &Map, const QString &Key)
{
    const auto It = Map.find(Key);
    return It == Map.end() ? nullptr : &It->second;
}

// The first of two ascending lists of places (either may be null) that Take accepts; -1 when none.
template <class TTake> int FirstOfBoth(const std::vector<int> *A, const std::vector<int> *B, TTake &&Take)
{
    static const std::vector<int> None;
    const std::vector<int> &a = A ? *A : None;
    const std::vector<int> &b = B ? *B : None;
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < b.size()) {
        ++vqLookupSteps::GCount;
        // Merges the lists by the smaller place: 2, 7 and 5 are tried as 2, 5, 7, so the result is
        // the candidate a plain walk would reach first.
        const int place = j >= b.size() || (i < a.size() && a[i] < b[j]) ? a[i++] : b[j++];
        if (Take(place))
            return place;
    }
    return -1;
}

} // namespace

TvqMetadataFieldsList::TvqMetadataFieldsList(TvqUpdatablePersistent *Owner, TastContextBase *Context)
    : TvqMetadataLoadableCollection(Owner, Context)
{
}

TvqMetadataFieldsList::~TvqMetadataFieldsList() = default;

void TvqMetadataFieldsList::FreeNameIndex()
{
    FNameIndex.reset();
}

void TvqMetadataFieldsList::Assign(const TPersistent *Source)
{
    TvqMetadataLoadableCollection::Assign(Source);
    if (const auto *source = dynamic_cast<const TvqMetadataFieldsList *>(Source))
        FFromStars = source->FFromStars;
    // However the base filled the list, each field must point to it, or a later rename would leave
    // a stale index here.
    for (const auto &item : FItems)
        static_cast<TvqMetadataField *>(item.get())->FList = this;
}

// Gives the index for the context's case rule, or null when the caller has to walk the fields
// itself. The pointer holds until a name changes or a lookup by another rule replaces the index.
const TvqMetadataFieldsList::TNameIndex *
TvqMetadataFieldsList::NameIndex(const TastContextBase &Context) const
{
    const int count = GetCount();
    if (count < KFewFields)
        return nullptr;
    const int rule = KeyRuleOf(Context);
    if (FNameIndex && FNameIndex->Rule == rule)
        return FNameIndex.get();
    // The index is built only after lookups have been charged for two full walks. With 100 fields
    // and FWalked at 0, the first two calls raise it to 100 and 200 and return null; the third
    // finds 200 < 200 false and builds.
    if (FWalked < 2 * qsizetype(count)) {
        FWalked += count;
        return nullptr;
    }
    auto index = std::make_unique<TNameIndex>();
    index->Rule = rule;
    index->Names.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        ++vqLookupSteps::GCount;
        const TvqMetadataField *field = GetField(i);
        // Names are filed by their last part alone, so t.id and id land under one key. A name
        // without parts goes into neither list.
        if (const TastTokenIdentifier *own = OwnIdentifier(field->Name()))
            index->Names[Context.IdentifierKey(*own)].push_back(i);
        else if (field->Name()->GetCount() > 0)
            index->OtherNames.push_back(i);
        if (!field->AltName().isEmpty())
            index->AltNames[Context.IdentifierKey(*field->AltNameId())].push_back(i);
    }
    FNameIndex = std::move(index);
    return FNameIndex.get();
}

// Returns the lowest place whose name matches by the given context's rules, or -1. The index only
// narrows the candidates: a search for t.id goes through the fields filed under id, and SameNames
// compares the whole names.
int TvqMetadataFieldsList::FindName(const TastContextBase &Context, const TSQLQualifiedName *Name) const
{
    if (GetCount() == 0)
        return -1;
    const auto same = [&](int Place) { return Context.SameNames(GetField(Place)->Name(), Name); };
    // A name whose own part is an identifier is one of the fields of its key, or of those whose own part
    // is another token; a name of no part or of another own part is compared with each.
    const TastTokenIdentifier *own = GetCount() >= KFewFields ? OwnIdentifier(Name) : nullptr;
    if (const TNameIndex *index = own ? NameIndex(Context) : nullptr)
        return FirstOfBoth(PlacesOf(index->Names, Context.IdentifierKey(*own)), &index->OtherNames, same);
    for (int i = 0; i < GetCount(); ++i) {
        ++vqLookupSteps::GCount;
        if (same(i))
            return i;
    }
    return -1;
}

int TvqMetadataFieldsList::FindAltName(const TastContextBase &Context, const TastToken &Part) const
{
    if (GetCount() == 0)
        return -1;
    const auto same = [&](int Place) {
        const TvqMetadataField *field = GetField(Place);
        // Fields without an alternate name are passed over, so an empty part does not find them.
        return !field->AltName().isEmpty() && Context.CompareNameParts(*field->AltNameId(), Part) == 0;
    };
    // An identifier is the alternate name of the fields of its key; another token is compared by text.
    const bool identifier =
        GetCount() >= KFewFields && Part.ClassType().InheritsFrom(TastTokenIdentifier::StaticClass());
    // Alternate names are always held as identifiers, so there is no second list to merge and null
    // is passed for it.
    if (const TNameIndex *index = identifier ? NameIndex(Context) : nullptr)
        return FirstOfBoth(
            PlacesOf(index->AltNames, Context.IdentifierKey(static_cast<const TastTokenIdentifier &>(Part))),
            nullptr, same);
    for (int i = 0; i < GetCount(); ++i) {
        ++vqLookupSteps::GCount;
        if (same(i))
            return i;
    }
    return -1;
}

std::unique_ptr<TvqMetadataBase> TvqMetadataFieldsList::NewInstance(TvqUpdatablePersistent *Owner,
                                                                    TastContextBase *Context) const
{
    return std::make_unique<TvqMetadataFieldsList>(Owner, Context);
}

std::unique_ptr<TvqMetadataCollectionItemBase> TvqMetadataFieldsList::CreateItem()
{
    auto field = std::make_unique<TvqMetadataField>(this, FContext);
    field->FList = this;
    return field;
}

TvqMetadataField *TvqMetadataFieldsList::AddField()
{
    // A list filled by hand counts as loaded from its first field on.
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
    // Declared after the list's bracket and so closed before it: the field's update ends while the
    // list's is still open.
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
    // Checked before anything is added, so a bad text throws with the list unchanged. The new
    // field is nullable, writable, of unknown type and size 0.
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

// Compares by the rules of the list's own context; without a context the answer is -1.
int TvqMetadataFieldsList::IndexOfName(const TSQLQualifiedName *Name) const
{
    return FContext ? FindName(*FContext, Name) : -1;
}

int TvqMetadataFieldsList::IndexOfNameStr(const QString &Text) const
{
    if (FContext && FContext->HasSyntaxProvider()) {
        auto name = MakeQualifiedName(FContext, Text);
        return name ? IndexOfName(name.get()) : -1;
    }
    // Without a syntax provider the text is not parsed. It is compared whole, ignoring case, with
    // names of a single part, so t.id does not find a field whose name has the parts t and id.
    const QString key = Text.toUpper();
    for (int i = 0; i < GetCount(); ++i) {
        const TSQLQualifiedName *name = GetField(i)->Name();
        if (PartCount(name) == 1 && Part(name, 0)->Text().toUpper() == key)
            return i;
    }
    return -1;
}
