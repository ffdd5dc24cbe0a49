// The metadata XML: every model class writes its own element and reads it back.
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/metadata/vqMetadataContainer.h"
#include "sqlcore/metadata/vqMetadataNameOps.h"
#include "sqlcore/metadata/vqMetadataObjectHash.h"
#include "sqlcore/metadata/vqMetadataXMLSupport.h"

#include <pugixml.hpp>
#include <sstream>

using namespace vqnames;
using namespace vqxml;

namespace {

// Both constants go on the root element as plain attributes; the reader does not look at them.
const char *const kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
const char *const kSchemaLocation = "lumora-metadata.xsd";

// The inverse of ReadCardinality. Unknown gives empty text, and AppendText still writes an empty
// element for it, so it reads back as rcUnknown; leaving the element out would turn it into the
// reader's default, such as rcOne for a key.
QString CardinalityText(int Value)
{
    switch (Value) {
    case rcOne:
        return QStringLiteral("1");
    case rcMany:
        return QStringLiteral("*");
    default:
        return QString();
    }
}

// Absent: Default. Text "1" one, "*" many, other text (empty included) unknown. An element holding
// elements instead of text counts as no text value: Default.
int ReadCardinality(const pugi::xml_node &Parent, const char *Name, int Default)
{
    const pugi::xml_node element = Parent.child(Name);
    if (!element)
        return Default;
    if (element.find_child([](const pugi::xml_node &n) { return n.type() == pugi::node_element; }))
        return Default;
    const QString text = Text(element).toUpper().trimmed();
    if (text == QLatin1String("1"))
        return rcOne;
    if (text == QLatin1String("*"))
        return rcMany;
    return rcUnknown;
}

// A field-type ordinal; values outside the known range are the unknown type.
TFieldType FieldTypeOfOrdinal(long long Ordinal)
{
    // The range is tested on the long long before the cast, so 4294967297 becomes ftUnknown and
    // cannot wrap round to ordinal 1.
    return (Ordinal >= 0 && Ordinal < FieldTypeCount) ? TFieldType(Ordinal) : ftUnknown;
}

// Reports a bad number through its result instead of raising as ToInt does, so an unreadable field
// type degrades to a fallback while a bad size stops the load. Surrounding spaces are accepted.
bool ParseDecimal(const QString &Text, long long &Value)
{
    bool ok = false;
    Value = Text.trimmed().toLongLong(&ok, 10);
    return ok;
}

// Reads the type by the notation its platform attribute names: ordinals for delphi, type names for
// net, SQL type codes for java, in any letter case. With no attribute, an unknown one or
// WithPlatform false, the text itself decides: a number is an ordinal, other text a type name.
TFieldType ReadFieldType(const pugi::xml_node &Parent, bool WithPlatform)
{
    const pugi::xml_node element = Parent.child("type");
    if (!element)
        return ftUnknown;
    const QString text = Text(element);
    const QString platform = WithPlatform ? ToQ(element.attribute("platform").value()).toLower() : QString();
    long long number = 0;
    if (platform == QLatin1String("delphi"))
        return ParseDecimal(text, number) ? FieldTypeOfOrdinal(number) : ftUnknown;
    if (platform == QLatin1String("net"))
        return DbTypeNameToFieldType(text.trimmed());
    if (platform == QLatin1String("java")) {
        // Text that is no int32 is replaced before the cast, so the conversion to int cannot
        // change the value; the lookup then decides what the replacement code means.
        if (!ParseDecimal(text, number) || number < INT32_MIN || number > INT32_MAX)
            number = 2147483647;
        return SQLTypeCodeToFieldType(int(number));
    }
    if (text.isEmpty())
        return ftUnknown;
    // The text -1 is not taken as an ordinal but handed on as a type name. Other negative numbers,
    // such as -2, fail the range test in FieldTypeOfOrdinal and give ftUnknown.
    if (ParseDecimal(text, number) && number != -1)
        return FieldTypeOfOrdinal(number);
    return DbTypeNameToFieldType(text.trimmed());
}

// Leaving an empty value out loses nothing, because ReadText returns an empty string for a missing
// element. AppendIfNotZero pairs with a ReadInt default of 0 in the same way.
void AppendIfNotEmpty(pugi::xml_node Parent, const char *Name, const QString &Value)
{
    if (!Value.isEmpty())
        AppendText(Parent, Name, Value);
}

void AppendIfNotZero(pugi::xml_node Parent, const char *Name, int Value)
{
    if (Value != 0)
        AppendInt(Parent, Name, Value);
}

} // namespace

// Fields

pugi::xml_node TvqMetadataField::WriteXMLElement(pugi::xml_node Parent, const QString &TagName) const
{
    pugi::xml_node element = TvqMetadataCollectionItemBase::WriteXMLElement(Parent, TagName);
    SaveName(Name(), element, "name", "item");
    if (IsVirtualCalculatedField())
        AppendText(element, "expression", FExpression);
    AppendIfNotEmpty(element, "type_name", FFieldTypeName);
    AppendInt(element, "type", int(FFieldType));
    // Marks the number as an ordinal, which sends ReadFieldType down its delphi branch. AppendInt
    // returns no node, so the new element is looked up by name.
    element.child("type").append_attribute("platform") = "delphi";
    AppendIfNotZero(element, "size", FSize);
    AppendIfNotZero(element, "precision", FPrecision);
    AppendIfNotZero(element, "scale", FScale);
    // Flags are written only when they differ from the defaults ReadXMLElement uses: primary_key
    // false, nullable true, readonly false. Changing a default on one side alone alters the
    // meaning of documents that leave the element out.
    if (FPrimaryKey)
        AppendBool(element, "primary_key", true);
    if (!FNullable)
        AppendBool(element, "nullable", false);
    if (FReadOnly)
        AppendBool(element, "readonly", true);
    AppendIfNotEmpty(element, "alt_name", AltName());
    if (AltNameCaseSensitive())
        AppendBool(element, "alt_name_case_sens", true);
    AppendIfNotEmpty(element, "descr", FShortDescription);
    AppendIfNotEmpty(element, "long_descr", FLongDescription);
    return element;
}

void TvqMetadataField::ReadXMLElement(const pugi::xml_node &Element)
{
    TvqUpdateBracket bracket(this);
    // A missing name or expression keeps the current value, whereas the properties below are set
    // each time and fall back to their defaults. Reading into a field that already has values
    // therefore resets its size to 0 but not its name.
    if (const pugi::xml_node name = Element.child("name"))
        LoadName(OwnName(), name, "item");
    if (const pugi::xml_node expression = Element.child("expression"))
        SetExpression(Text(expression));
    SetFieldType(ReadFieldType(Element, true));
    SetFieldTypeName(ReadText(Element, "type_name"));
    SetSize(ReadInt(Element, "size", 0));
    SetPrecision(ReadInt(Element, "precision", 0));
    SetScale(ReadInt(Element, "scale", 0));
    SetPrimaryKey(ReadBool(Element, "primary_key", false));
    SetNullable(ReadBool(Element, "nullable", true));
    SetReadOnly(ReadBool(Element, "readonly", false));
    SetShortDescription(ReadText(Element, "descr"));
    SetLongDescription(ReadText(Element, "long_descr"));
    SetAltName(ReadText(Element, "alt_name"));
    SetAltNameCaseSensitive(ReadBool(Element, "alt_name_case_sens", false));
    Changed();
}

// Parameters (not part of the container's document; kept for the lists that write them)

pugi::xml_node TvqMetadataParameter::WriteXMLElement(pugi::xml_node Parent, const QString &TagName) const
{
    pugi::xml_node element = TvqMetadataCollectionItemBase::WriteXMLElement(Parent, TagName);
    SaveIdentifier(FName.get(), element, "name");
    AppendIfNotEmpty(element, "alt_name", AltName());
    if (AltNameCaseSensitive())
        AppendBool(element, "alt_name_case_sens", true);
    AppendInt(element, "type", int(FFieldType));
    AppendIfNotZero(element, "size", FSize);
    AppendIfNotZero(element, "precision", FPrecision);
    AppendIfNotZero(element, "scale", FScale);
    AppendInt(element, "param_type", int(FParamType));
    AppendIfNotEmpty(element, "descr", FShortDescription);
    AppendIfNotEmpty(element, "long_descr", FLongDescription);
    return element;
}

void TvqMetadataParameter::ReadXMLElement(const pugi::xml_node &Element)
{
    TvqUpdateBracket bracket(this);
    if (const pugi::xml_node name = Element.child("name"))
        LoadIdentifier(FName.get(), name);
    SetAltName(ReadText(Element, "alt_name"));
    SetAltNameCaseSensitive(ReadBool(Element, "alt_name_case_sens", false));
    // WriteXMLElement puts no platform attribute on a parameter's type, so any attribute is
    // ignored here and the text alone decides between ordinal and type name.
    SetFieldType(ReadFieldType(Element, false));
    SetSize(ReadInt(Element, "size", 0));
    SetPrecision(ReadInt(Element, "precision", 0));
    SetScale(ReadInt(Element, "scale", 0));
    const int paramType = ReadInt(Element, "param_type", 0);
    // The range is checked before the cast to the enumeration: 4 is ptResult, 7 becomes ptUnknown.
    // Text that is no integer has already raised in ReadInt.
    SetParamType(paramType >= ptUnknown && paramType <= ptResult ? TParamType(paramType) : ptUnknown);
    SetShortDescription(ReadText(Element, "descr"));
    SetLongDescription(ReadText(Element, "long_descr"));
    Changed();
}

// Relations

pugi::xml_node TvqMetadataRelation::WriteXMLElement(pugi::xml_node Parent, const QString &TagName) const
{
    pugi::xml_node element = TvqMetadataCollectionItemBase::WriteXMLElement(Parent, TagName);
    // Written only for foreign keys; the reader takes a missing attribute as false and accepts fk
    // in any letter case.
    if (FIsForeignKey)
        element.append_attribute("type") = "fk";
    FKeyFields->SaveToXML(element, QStringLiteral("key_fields"), QStringLiteral("field_name"));
    AppendText(element, "key_cardinality", CardinalityText(FKeyCardinality));
    if (PartCount(FChildDatabase.get()) > 0)
        SaveName(FChildDatabase.get(), element, "child_database", "item");
    if (!IsEmpty(FChildSchema.get()))
        SaveIdentifier(FChildSchema.get(), element, "child_schema");
    SaveIdentifier(FChildName.get(), element, "child_name");
    FChildFields->SaveToXML(element, QStringLiteral("child_fields"), QStringLiteral("field_name"));
    AppendText(element, "child_cardinality", CardinalityText(FChildCardinality));
    return element;
}

void TvqMetadataRelation::ReadXMLElement(const pugi::xml_node &Element)
{
    TvqUpdateBracket bracket(this);
    const pugi::xml_attribute type = Element.attribute("type");
    SetIsForeignKey(type && ToQ(type.value()).toUpper() == QLatin1String("FK"));
    if (const pugi::xml_node keys = Element.child("key_fields"))
        FKeyFields->LoadFromXML(keys, QStringLiteral("field_name"));
    SetKeyCardinality(ReadCardinality(Element, "key_cardinality", rcOne));
    if (const pugi::xml_node database = Element.child("child_database"))
        LoadName(FChildDatabase.get(), database, "item");
    if (const pugi::xml_node schema = Element.child("child_schema"))
        LoadIdentifier(FChildSchema.get(), schema);
    if (const pugi::xml_node name = Element.child("child_name"))
        LoadIdentifier(FChildName.get(), name);
    // Needs the database, schema and name loaded just above. Moved before them, it would build the
    // full name from the old parts.
    UpdateChildFullName();
    if (const pugi::xml_node children = Element.child("child_fields"))
        FChildFields->LoadFromXML(children, QStringLiteral("field_name"));
    SetChildCardinality(ReadCardinality(Element, "child_cardinality", rcMany));
    Changed();
}

// Objects

pugi::xml_node TvqMetadataObject::WriteXMLElement(pugi::xml_node Parent, const QString &TagName) const
{
    pugi::xml_node element = TvqMetadataBase::WriteXMLElement(Parent, TagName);
    SaveName(FDBLink.get(), element, "dblink", "item");
    if (PartCount(FDatabase.get()) > 0)
        SaveName(FDatabase.get(), element, "database", "item");
    if (!IsEmpty(FSchema.get()))
        SaveIdentifier(FSchema.get(), element, "schema");
    SaveIdentifier(FName.get(), element, "name");
    AppendIfNotEmpty(element, "alt_name", GetAltName());
    if (GetAltNameCaseSensitive())
        AppendBool(element, "alt_name_case_sens", true);
    if (IsVirtualObject())
        AppendText(element, "expression", FExpression);
    AppendBool(element, "system", FSystem);
    AppendBool(element, "visible", FVisible);
    AppendIfNotEmpty(element, "descr", FShortDescription);
    AppendIfNotEmpty(element, "long_descr", FLongDescription);
    // A document written while connected carries every object's fields.
    if (!GetFields()->Loaded() && !(FContainer && FContainer->WorkOffline()))
        const_cast<TvqMetadataObject *>(this)->ForceLoadFields(nullptr);
    // Asked again because the forced load may not have run or may not have filled the list.
    // Without a fields element the reader clears the field list rather than marking it loaded.
    if (GetFields()->Loaded())
        FFields->WriteXMLElement(element, QStringLiteral("fields"));
    if (GetRelations()->GetCount() > 0)
        FRelations->WriteXMLElement(element, QStringLiteral("relations"));
    return element;
}

// The part of reading that TvqMetadataObject and TvqMetadataSynonym share. It leaves the call of
// Changed to the caller, so that a synonym can read its reference parts first and report once.
void TvqMetadataObject::ReadCommonXML(const pugi::xml_node &Element)
{
    if (const pugi::xml_node link = Element.child("dblink")) {
        // The link comes in two forms: a name attribute makes it a single identifier, otherwise
        // the element holds item children like the other qualified names. WriteXMLElement uses the
        // second form.
        if (link.attribute("name")) {
            auto identifier = NewIdentifier(FContext);
            LoadIdentifier(identifier.get(), link);
            // The identifier is appended, so the old parts have to go first, or they would remain
            // in the link's name.
            ClearName(FDBLink.get());
            AppendPartCopy(FDBLink.get(), identifier.get());
        } else
            LoadName(FDBLink.get(), link, "item");
    }
    if (const pugi::xml_node database = Element.child("database"))
        LoadName(FDatabase.get(), database, "item");
    if (const pugi::xml_node schema = Element.child("schema"))
        LoadIdentifier(FSchema.get(), schema);
    if (const pugi::xml_node name = Element.child("name"))
        LoadIdentifier(FName.get(), name);
    // Rebuilds the full name once database, schema and name have been loaded in place.
    UpdateFullName();
    SetAltName(ReadText(Element, "alt_name"));
    SetAltNameCaseSensitive(ReadBool(Element, "alt_name_case_sens", false));
    if (const pugi::xml_node expression = Element.child("expression"))
        SetExpression(Text(expression));
    // The system, visible and description elements are tested for presence first, so a missing one
    // keeps the object's current value. The alternate name above is reset instead.
    if (Element.child("system"))
        SetSystem(ReadBool(Element, "system", false));
    if (Element.child("visible"))
        SetVisible(ReadBool(Element, "visible", true));
    if (Element.child("descr"))
        SetShortDescription(ReadText(Element, "descr"));
    if (Element.child("long_descr"))
        SetLongDescription(ReadText(Element, "long_descr"));
    if (const pugi::xml_node fields = Element.child("fields")) {
        FFields->ReadXMLElement(fields);
        // An empty fields element does not count as loaded, so a later save on a connected
        // container tries to load the fields again. With no element at all the list is cleared.
        FFields->SetLoaded(FFields->GetCount() > 0);
    } else
        FFields->Clear();
    // Without this element the current relations stay as they are, unlike the fields.
    if (const pugi::xml_node relations = Element.child("relations"))
        FRelations->ReadXMLElement(relations);
}

void TvqMetadataObject::ReadXMLElement(const pugi::xml_node &Element)
{
    TvqUpdateBracket bracket(this);
    ReadCommonXML(Element);
    Changed();
}

pugi::xml_node TvqMetadataSynonym::WriteXMLElement(pugi::xml_node Parent, const QString &TagName) const
{
    pugi::xml_node element = TvqMetadataObject::WriteXMLElement(Parent, TagName);
    if (PartCount(FRefDatabase.get()) > 0)
        SaveName(FRefDatabase.get(), element, "ref_database", "item");
    if (!IsEmpty(FRefSchema.get()))
        SaveIdentifier(FRefSchema.get(), element, "ref_schema");
    if (!IsEmpty(FRefName.get()))
        SaveIdentifier(FRefName.get(), element, "ref_name");
    return element;
}

void TvqMetadataSynonym::ReadXMLElement(const pugi::xml_node &Element)
{
    TvqUpdateBracket bracket(this);
    // Calls the shared part and not the base ReadXMLElement, whose Changed would come before the
    // reference names are in.
    ReadCommonXML(Element);
    if (const pugi::xml_node database = Element.child("ref_database"))
        LoadName(FRefDatabase.get(), database, "item");
    if (const pugi::xml_node schema = Element.child("ref_schema"))
        LoadIdentifier(FRefSchema.get(), schema);
    if (const pugi::xml_node name = Element.child("ref_name"))
        LoadIdentifier(FRefName.get(), name);
    Changed();
}

// The container

pugi::xml_node TvqMetadataContainer::WriteXMLElement(pugi::xml_node Parent, const QString &TagName) const
{
    pugi::xml_node element = TvqMetadataBase::WriteXMLElement(Parent, TagName);
    element.append_attribute("xmlns:xsi") = kSchemaInstanceNamespace;
    element.append_attribute("xsi:noNamespaceSchemaLocation") = kSchemaLocation;
    if (PartCount(FDefaultDatabaseName.get()) > 0)
        SaveName(FDefaultDatabaseName.get(), element, "default_database", "item");
    if (IdentifiersCount(FDefaultSchemas.get()) > 0)
        SaveIdentifiers(FDefaultSchemas.get(), element, "default_schemas", "item");
    if (FCustomAggregateFunctions->GetCount() > 0)
        FCustomAggregateFunctions->SaveToXML(element, QStringLiteral("custom_aggregate_functions"),
                                             QStringLiteral("custom_aggregate_function"));
    // Each object supplies its own tag name. It has to be one of the four ReadXMLElement tells
    // apart, or the object is skipped when the document is read back.
    for (const auto &object : FObjects)
        object->WriteXMLElement(element, object->GetXMLTagName());
    return element;
}

QString TvqMetadataContainer::SaveToXML() const
{
    pugi::xml_document document;
    WriteXMLElement(document, QStringLiteral("metadata"));
    std::ostringstream out;
    // Raw format adds no indentation or line breaks. The stream holds UTF-8, which is what
    // fromStdString expects.
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

void TvqMetadataContainer::ReadXMLElement(const pugi::xml_node &Element)
{
    // The name must match exactly, letter case included. The test comes before any change, so a
    // foreign document leaves the container untouched.
    if (std::string(Element.name()) != "metadata")
        throw Exception(
            QStringLiteral("Bad XML file: tag \"%1\" not found.").arg(QStringLiteral("metadata")));
    TvqUpdateBracket bracket(this);
    if (const pugi::xml_node database = Element.child("default_database"))
        LoadName(FDefaultDatabaseName.get(), database, "item");
    if (const pugi::xml_node schemas = Element.child("default_schemas"))
        LoadIdentifiers(FDefaultSchemas.get(), schemas, "item");
    // Tells a document without the aggregates element from one with an empty list. TakeContentFrom
    // replaces the functions only when this is true, so an empty element replaces them with none
    // and a missing one leaves them alone.
    FCustomAggregatesRead = false;
    if (const pugi::xml_node aggregates = Element.child("custom_aggregate_functions")) {
        FCustomAggregateFunctions->LoadFromXML(aggregates, QStringLiteral("custom_aggregate_function"));
        FCustomAggregatesRead = true;
    }
    // Counts every child node, including default_database and the like, so the capacity is an
    // upper bound. With 100 objects present and 50 children, room is made for 150.
    const int children = int(std::distance(Element.begin(), Element.end()));
    if (GetCapacity() < GetCount() + children)
        SetCapacity(GetCount() + children);
    for (pugi::xml_node child = Element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string name = child.name();
        std::unique_ptr<TvqMetadataObject> object;
        if (name == "table")
            object = std::make_unique<TvqMetadataTable>(this, FContext);
        else if (name == "view")
            object = std::make_unique<TvqMetadataView>(this, FContext);
        else if (name == "procedure")
            object = std::make_unique<TvqMetadataProcedure>(this, FContext);
        else if (name == "synonym")
            object = std::make_unique<TvqMetadataSynonym>(this, FContext);
        else
            continue;
        // Taken before the move, which leaves object null. The object joins the container unread;
        // if its XML then raises, the objects added so far remain, which is why LoadFromXML parses
        // into a temporary container.
        TvqMetadataObject *raw = object.get();
        AddObject(std::move(object));
        raw->ReadXMLElement(child);
    }
}

// Adds the document's objects to what the container already holds, and raises on malformed text.
// LoadFromXML is the call that replaces the content.
void TvqMetadataContainer::ParseXML(const QString &Text)
{
    TvqUpdateBracket bracket(this);
    pugi::xml_document document;
    const QByteArray utf8 = Text.toUtf8();
    // Line breaks inside values are kept as written, so that a document reads back to the same text.
    const unsigned options = pugi::parse_default & ~pugi::parse_eol;
    const pugi::xml_parse_result result =
        document.load_buffer(utf8.constData(), size_t(utf8.size()), options, pugi::encoding_utf8);
    if (!result) {
        const QString reason = result.description() && *result.description()
                                   ? QString::fromUtf8(result.description())
                                   : QStringLiteral("Unknown error");
        throw Exception(QStringLiteral("Error parsing XML: %1").arg(reason));
    }
    if (const pugi::xml_node root = document.document_element())
        ReadXMLElement(root);
}

void TvqMetadataContainer::LoadFromXML(const QString &Text)
{
    // Read into a container of our own first: a document that fails half way leaves this one as it was.
    TvqMetadataContainer incoming(nullptr, FContext);
    // Only the temporary container goes offline; TakeContentFrom does not copy the flag, so this
    // container keeps its own setting.
    incoming.FWorkOffline = true;
    incoming.ParseXML(Text);
    TvqUpdateBracket bracket(this);
    // Comes after parsing has succeeded and before the transfer: TakeContentFrom appends, so
    // without it the old objects would stay beside the new ones.
    Clear();
    TakeContentFrom(incoming);
    FLoaded = true;
    Changed();
}

// Moves the objects over without copying them, so pointers to them stay valid while ownership
// changes. Source is left without objects.
void TvqMetadataContainer::TakeContentFrom(TvqMetadataContainer &Source)
{
    std::vector<std::unique_ptr<TvqMetadataObject>> objects;
    {
        // The index and member set are emptied under the same lock that takes the objects, so
        // neither refers to an object Source no longer owns. The lock ends with this block, so
        // this function never holds both containers' locks at once.
        std::lock_guard<std::mutex> lock(Source.FLock);
        Source.FHashIndex->Clear();
        Source.FMembers.clear();
        objects.swap(Source.FObjects);
    }
    SetCapacity(GetCount() + int(objects.size()));
    for (auto &object : objects) {
        object->AttachTo(this);
        TvqMetadataObject *raw = object.get();
        {
            // The list, the member set and the stored index change under one lock and so agree
            // with each other. The index is the object's place in FObjects: the third object gets
            // 2.
            std::lock_guard<std::mutex> lock(FLock);
            FObjects.push_back(std::move(object));
            FMembers.insert(raw);
            raw->FContainerIndex = int(FObjects.size()) - 1;
        }
        // Called after the lock is released. A std::mutex is not recursive, so a handler that came
        // back into a locking method of this container would otherwise block on it.
        NotifyObject(raw, NotifyKind::Added);
    }
    // The default names are assigned even when the document gave none; the incoming container's
    // values then replace those held here.
    AssignName(FDefaultDatabaseName.get(), Source.FDefaultDatabaseName.get());
    AssignIdentifiers(FDefaultSchemas.get(), Source.FDefaultSchemas.get());
    if (Source.FCustomAggregatesRead)
        FCustomAggregateFunctions->Assign(Source.FCustomAggregateFunctions.get());
    MarkStructureChanged();
}
