/*
 * Implements dotted SQL names and the lists that hold them: building a name part by part,
 * searching, writing it as SQL text, and saving it to and loading it from XML. A name stores its
 * parts rightmost first, so a.b.c is held as c, b, a, and code that works in written order walks
 * the index downwards. Lookups ask the context to compare when there is one and otherwise fall
 * back to case-insensitive text. The list of names holds raw pointers; its ownership flag decides
 * whether Clear, which the destructor, Assign and LoadFromXML also run, deletes them.
 */
#include "sqlcore/ast/astQualifiedName.h"

#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/vqSQLBuilder.h"

#include <algorithm>
#include <pugixml.hpp>

AST_DEFINE_CLASS(TastTokenList)
AST_DEFINE_CLASS(TastIdentifiersList)
AST_DEFINE_CLASS(TSQLIdentifiersCollection)
AST_DEFINE_CLASS(TSQLQualifiedName, AST_FIELD(DBLink))
AST_DEFINE_CLASS(TSQLDatabaseObject)

namespace {
// Returns by value: a caller that needs the characters beyond one expression keeps the string in a
// local, as the loaders do with the item name.
std::string Utf8(const QString &Text)
{
    return Text.toStdString();
}

template <class T> std::unique_ptr<T> CloneTo(const T &Node, TastContextBase *Context)
{
    return astClone(Node, Context);
}
} // namespace

// Linear search that skips empty entries; with duplicates the lowest index wins, which in a
// qualified name is the rightmost match.
int TastTokenList::IndexOf(const TastToken *Identifier) const
{
    if (!Identifier)
        return -1;
    for (int I = 0; I < GetCount(); ++I) {
        TastToken *Item = GetItem(I);
        if (!Item)
            continue;
        const int Cmp = Context() ? Context()->CompareNameParts(*Item, *Identifier)
                                  : Item->Text().compare(Identifier->Text(), Qt::CaseInsensitive);
        if (Cmp == 0)
            return I;
    }
    return -1;
}

int TastIdentifiersList::IndexOf(const TastTokenIdentifier *Identifier) const
{
    if (!Identifier)
        return -1;
    for (int I = 0; I < GetCount(); ++I) {
        // Read through the base list and cast dynamically, because this class's own GetItem casts
        // unchecked. An empty entry or a node of another class gives null here and is skipped.
        auto *Item = dynamic_cast<TastTokenIdentifier *>(TastNodeWithList::GetItem(I));
        if (!Item)
            continue;
        const int Cmp = Context() ? Context()->CompareIdentifiers(*Item, *Identifier)
                                  : Item->Text().compare(Identifier->Text(), Qt::CaseInsensitive);
        if (Cmp == 0)
            return I;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------------

TSQLIdentifiersCollection::TSQLIdentifiersCollection(TastContextBase *Context)
    : TastNodeWithCollection(Context, TastTokenIdentifier::StaticClass())
{
}

pugi::xml_node TSQLIdentifiersCollection::SaveToXML(pugi::xml_node Parent, const QString &ElementName,
                                                    const QString &ItemName) const
{
    pugi::xml_node Element = Parent.append_child(Utf8(ElementName).c_str());
    for (int I = 0; I < GetCount(); ++I)
        GetItem(I)->SaveToXML(Element, ItemName);
    return Element;
}

void TSQLIdentifiersCollection::LoadFromXML(pugi::xml_node Element, const QString &ItemName)
{
    Clear();
    const std::string Name = Utf8(ItemName);
    // The type test passes over text and comments between the elements, and the name must match
    // exactly, case included. The cast relies on the item class the constructor set,
    // TastTokenIdentifier.
    for (pugi::xml_node Child = Element.first_child(); Child; Child = Child.next_sibling())
        if (Child.type() == pugi::node_element && Name == Child.name())
            static_cast<TastTokenIdentifier *>(AddItem())->LoadFromXML(Child);
}

// ---------------------------------------------------------------------------------------------------

void TSQLQualifiedName::AppendName(const QString &Name, bool CaseSensitive)
{
    // Index 0 is the rightmost place: appending c to a.b turns the stored b, a into c, b, a.
    Insert(0, TastTokenIdentifier::CreateWithName(Context(), Name, CaseSensitive));
}

void TSQLQualifiedName::AppendPart(std::unique_ptr<TastToken> Token)
{
    Insert(0, std::move(Token));
}

void TSQLQualifiedName::AppendPartText(const QString &Text)
{
    // Without a context there is no dialect to read quotes, so the text becomes the name as it
    // stands, not case-sensitive.
    std::unique_ptr<TastTokenIdentifier> Part =
        Context() ? Context()->MakeIdentifier(Text)
                  : TastTokenIdentifier::CreateWithName(nullptr, Text, false);
    // A text the dialect cannot read even quoted is kept as a raw name rather than lost.
    if (!Part)
        Part = TastTokenIdentifier::CreateWithName(Context(), Text, false);
    Insert(0, std::move(Part));
}

void TSQLQualifiedName::AddQualifier(std::unique_ptr<TastToken> Token)
{
    // The end of the list is the leftmost place: adding a to b.c turns the stored c, b into c, b,
    // a.
    Add(std::move(Token));
}

// Appending c.d to a.b inserts c, then d, each at 0, giving d, c, b, a, which is a.b.c.d. Empty
// entries are skipped and Other's DB link is not taken over.
void TSQLQualifiedName::AppendQualifiedName(const TSQLQualifiedName &Other)
{
    // Other's leftmost part lands next to this name's rightmost one.
    for (int I = Other.GetCount() - 1; I >= 0; --I)
        if (TastToken *Part = Other.GetItem(I))
            Insert(0, CloneTo(*Part, Context()));
}

// Prepending a.b to c.d adds b, then a, behind the stored d, c, which again gives a.b.c.d. Other's
// DB link is not taken over.
void TSQLQualifiedName::PrependQualifiedName(const TSQLQualifiedName &Other)
{
    for (int I = 0; I < Other.GetCount(); ++I)
        if (TastToken *Part = Other.GetItem(I))
            Add(CloneTo(*Part, Context()));
}

// Last means rightmost as written, hence item 0. A name without parts is left as it is.
void TSQLQualifiedName::DeleteLastPart()
{
    if (GetCount() > 0)
        Delete(0);
}

void TSQLQualifiedName::DeleteFirstPart()
{
    if (GetCount() > 0)
        Delete(GetCount() - 1);
}

std::unique_ptr<TastToken> TSQLQualifiedName::ExtractLastPart()
{
    if (GetCount() == 0)
        return nullptr;
    // Ownership moves from the list to the caller; the release is needed to narrow the pointer
    // type, and the cast relies on the parts being tokens.
    return std::unique_ptr<TastToken>(static_cast<TastToken *>(ExtractAt(0).release()));
}

void TSQLQualifiedName::Clear()
{
    // The qualified call reaches the list's Clear; unqualified it would call this method again.
    // The link is a field, not an item, so it is reset separately.
    TastTokenList::Clear();
    DBLink.reset();
}

// Both lists are read from their ends, where the leftmost parts are. For a.b.c and a.b, K = 0
// compares items 2 and 1 (a with a), K = 1 items 1 and 0 (b with b), and the result is true. An
// Other without parts is a prefix of every name; DB links play no role.
bool TSQLQualifiedName::StartsWith(const TSQLQualifiedName &Other) const
{
    if (GetCount() < Other.GetCount())
        return false;
    for (int K = 0; K < Other.GetCount(); ++K) {
        TastToken *Mine = GetItem(GetCount() - 1 - K);
        TastToken *Theirs = Other.GetItem(Other.GetCount() - 1 - K);
        // An empty entry matches nothing, not even another empty entry.
        if (!Mine || !Theirs)
            return false;
        const int Cmp = Context() ? Context()->CompareNameParts(*Mine, *Theirs)
                                  : Mine->Text().compare(Theirs->Text(), Qt::CaseInsensitive);
        if (Cmp != 0)
            return false;
    }
    return true;
}

// Appends to List without clearing it, and the pointers stay owned by this name. For a.b@c the
// order is c, a, b.
void TSQLQualifiedName::GetOwnParts(TastTokenPtrList &List) const
{
    if (DBLink)
        DBLink->GetOwnParts(List);
    for (int I = GetCount() - 1; I >= 0; --I)
        List.append(GetItem(I));
}

void TSQLQualifiedName::GetParts(TastTokenPtrList &List) const
{
    // The virtual entry point, which TSQLDatabaseObject overrides; GetOwnParts is not virtual and
    // so gives the stored parts for a bound name too.
    GetOwnParts(List);
}

QString TSQLQualifiedName::NameWith(TSQLBuilder *Preset) const
{
    // Writing the name changes nothing it says; the writers take the nodes they write as they are.
    auto *Self = const_cast<TSQLQualifiedName *>(this);
    if (Preset)
        return Self->GetSQL(Preset);
    // With no preset a local builder does the writing, so without a context the three GetNameStr
    // forms give the same text.
    TSQLBuilderFast Builder;
    return Self->GetSQL(&Builder);
}

QString TSQLQualifiedName::GetNameStr() const
{
    return NameWith(Context() ? Context()->DefaultSQLBuilder() : nullptr);
}

QString TSQLQualifiedName::GetNameStrNoAltNames() const
{
    return NameWith(Context() ? Context()->ExpandedSQLBuilder() : nullptr);
}

QString TSQLQualifiedName::GetNameStrNotQuoted() const
{
    return NameWith(Context() ? Context()->UnquotedSQLBuilder() : nullptr);
}

namespace {

// The parts of a name of several, first part last in the list, with the separators between them.
[[gnu::noinline]] void BuildPartsSQL(const TSQLQualifiedName &Name, TSQLBuilder *Builder,
                                     TSQLBuilderSelectFormat *Format)
{
    // Counting down gives the written order. For a.b.c the dot follows items 2 and 1 but not item
    // 0.
    for (int I = Name.GetCount() - 1; I >= 0; --I) {
        TastNode::BuildNamePartSQL(Name.GetItem(I), Builder, Format);
        if (I > 0)
            Builder->WriteSymbol(QStringLiteral("."));
    }
}

} // namespace

void TSQLQualifiedName::BuildNameSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // A name of one part, most names: its write is the last call, made without a frame of this one.
    if (GetCount() == 1) {
        BuildNamePartSQL(GetItem(0), Builder, Format);
        return;
    }
    // A name without parts comes here too, and the loop then writes nothing.
    BuildPartsSQL(*this, Builder, Format);
}

void TSQLQualifiedName::BuildDBLinkSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    if (!DBLink)
        return;
    Builder->WriteSymbol(QStringLiteral("@"));
    DBLink->BuildSQL(Builder, Format);
}

void TSQLQualifiedName::BuildFullSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    // Both calls are virtual, so a derived class can change how the name is written and keep the
    // link after it.
    BuildNameSQL(Builder, Format);
    BuildDBLinkSQL(Builder, Format);
}

void TSQLQualifiedName::DoBuildSQL(TSQLBuilder *Builder, TSQLBuilderSelectFormat *Format)
{
    BuildFullSQL(Builder, Format);
}

pugi::xml_node TSQLQualifiedName::SaveToXML(pugi::xml_node Parent, const QString &ElementName,
                                            const QString &ItemName) const
{
    pugi::xml_node Element = Parent.append_child(Utf8(ElementName).c_str());
    // The test covers a null link as well, so the dereference below needs no check of its own.
    if (!IsEmptyQualifiedName(DBLink.get()))
        DBLink->SaveToXML(Element, QStringLiteral("dblink"), ItemName);
    const std::string Item = Utf8(ItemName);
    for (int I = 0; I < GetCount(); ++I) {
        TastToken *Part = GetItem(I);
        if (auto *Identifier = dynamic_cast<TastTokenIdentifier *>(Part)) {
            Identifier->SaveToXML(Element, ItemName);
        } else if (Part) {
            // A token that is not an identifier is saved by its text alone, marked as not
            // case-sensitive, and LoadFromXML brings it back as an identifier.
            pugi::xml_node Node = Element.append_child(Item.c_str());
            Node.append_attribute("name").set_value(Utf8(Part->Text()).c_str());
            Node.append_attribute("case_sens").set_value("0");
        }
    }
    return Element;
}

void TSQLQualifiedName::LoadFromXML(pugi::xml_node Element, const QString &ItemName)
{
    // Drops the old link together with the parts, so an element without a "dblink" child leaves
    // the name without one.
    Clear();
    if (pugi::xml_node Link = Element.child("dblink")) {
        auto NewLink = std::make_unique<TSQLQualifiedName>(Context());
        NewLink->LoadFromXML(Link, ItemName);
        DBLink.reset(std::move(NewLink));
    }
    const std::string Item = Utf8(ItemName);
    for (pugi::xml_node Child = Element.first_child(); Child; Child = Child.next_sibling()) {
        if (Child.type() != pugi::node_element || Item != Child.name())
            continue;
        // A part without a name is malformed: it is dropped, loading goes on.
        if (!Child.attribute("name"))
            continue;
        auto Part = std::make_unique<TastTokenIdentifier>(Context());
        Part->LoadFromXML(Child);
        // Parts were saved from item 0 up, so adding at the end restores the same indexes;
        // inserting at 0 would reverse the name.
        Add(std::move(Part));
    }
}

// ---------------------------------------------------------------------------------------------------

TSQLQualifiedNamesList::TSQLQualifiedNamesList(TastContextBase *Context, bool OwnsObjects)
    : FContext(Context), FOwnsObjects(OwnsObjects)
{
}

TSQLQualifiedNamesList::~TSQLQualifiedNamesList()
{
    Clear();
}

TSQLQualifiedName *TSQLQualifiedNamesList::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    // May be null, since Add(nullptr) and Assign can leave empty entries.
    return FItems[static_cast<std::size_t>(Index)];
}

int TSQLQualifiedNamesList::Add(TSQLQualifiedName *Name)
{
    FItems.push_back(Name);
    return Count() - 1;
}

// On the throw Name still holds the object and frees it. AddName and AddBuiltin end here, so they
// too need an owning list.
int TSQLQualifiedNamesList::Add(std::unique_ptr<TSQLQualifiedName> Name)
{
    // A non-owning list cannot keep a name alive: handing one over would leak or dangle.
    if (!FOwnsObjects)
        throw EConvertError(QStringLiteral("A non-owning name list cannot take ownership of a name"));
    return Add(Name.release());
}

int TSQLQualifiedNamesList::AddName(const QString &Name, bool CaseSensitive)
{
    auto QName = std::make_unique<TSQLQualifiedName>(FContext);
    QName->AppendName(Name, CaseSensitive);
    return Add(std::move(QName));
}

int TSQLQualifiedNamesList::AddBuiltin(const QString &Text)
{
    auto QName = std::make_unique<TSQLQualifiedName>(FContext);
    QName->AppendPart(TastToken::CreateWithText<TastTokenBuiltin>(FContext, Text));
    return Add(std::move(QName));
}

void TSQLQualifiedNamesList::Clear()
{
    // The list is emptied before the first delete, so it never holds a pointer to a name already
    // freed.
    std::vector<TSQLQualifiedName *> Items;
    Items.swap(FItems);
    if (FOwnsObjects)
        for (TSQLQualifiedName *Name : Items)
            delete Name;
}

void TSQLQualifiedNamesList::Assign(const TSQLQualifiedNamesList &Other)
{
    // Without this, self-assignment would swap the names for clones, leave outside pointers to
    // owned ones dangling, and turn a borrowing list into an owning one.
    if (&Other == this)
        return;
    // Cloned before Clear, because a borrowing Other may point at names this list owns and is
    // about to delete. Null entries are kept, so indexes match Other's.
    std::vector<TSQLQualifiedName *> Copies;
    for (TSQLQualifiedName *Name : Other.FItems)
        Copies.push_back(Name ? astClone(*Name, FContext).release() : nullptr);
    // Must run under the old ownership flag: with the flag already set, names that were only
    // borrowed would be deleted.
    Clear();
    // The copies belong to nobody else, so the list owns them from now on.
    FOwnsObjects = true;
    FItems = std::move(Copies);
}

namespace {
// The first unit of a name's own part (its first item) folded to lower case when it is ASCII; 0 when there
// is no such unit. Every way a context compares two parts (identifier keys as written, upper- or lower-cased,
// or texts without regard to case) finds them equal only where these agree: a case mapping changes length or
// yields ASCII only at non-ASCII units, so an ASCII first unit maps alone and stays in its case class.
inline char16_t NameInitial(const TSQLQualifiedName &Name)
{
    const TastToken *Part = Name.GetCount() > 0 ? Name.GetItem(0) : nullptr;
    if (!Part || Part->Text().isEmpty())
        return 0;
    const char16_t First = Part->Text().front().unicode();
    if (First >= 128)
        return 0;
    // 'T' is 84 and becomes 116, 't'; digits, underscores and other ASCII units stay as they are.
    return First >= 'A' && First <= 'Z' ? First + 32 : First;
}
} // namespace

int TSQLQualifiedNamesList::IndexOfName(const TSQLQualifiedName *Name) const
{
    if (!Name)
        return -1;
    // Lists of function names run to hundreds: a name of another part count or another initial is
    // passed over before the full comparison, which cases both names' texts anew.
    const int Parts = Name->GetCount();
    const char16_t Initial = FContext ? NameInitial(*Name) : 0;
    for (int I = 0; I < Count(); ++I) {
        TSQLQualifiedName *Item = FItems[static_cast<std::size_t>(I)];
        if (!Item)
            continue;
        if (FContext) {
            // Relies on CompareObjectNames never finding names of different part counts equal; a
            // context where it did would miss matches here.
            if (Item->GetCount() != Parts)
                continue;
            // An initial of 0 on either side proves nothing, so such an item goes on to the full
            // comparison. Searching for Trim, substr is skipped ('s' against 't') while TRUNC is
            // compared in full.
            if (Initial != 0) {
                const char16_t ItemInitial = NameInitial(*Item);
                if (ItemInitial != 0 && ItemInitial != Initial)
                    continue;
            }
        }
        const int Cmp =
            FContext ? FContext->CompareObjectNames(*Item, *Name) : ::CompareQualifiedNames(Item, Name);
        if (Cmp == 0)
            return I;
    }
    return -1;
}

void TSQLQualifiedNamesList::Sort()
{
    std::sort(FItems.begin(), FItems.end(), [this](TSQLQualifiedName *A, TSQLQualifiedName *B) {
        // Null entries go first. Two nulls must give false, as std::sort requires a strict
        // ordering.
        if (!A || !B)
            return A == nullptr && B != nullptr;
        return (FContext ? FContext->CompareObjectNames(*A, *B) : ::CompareQualifiedNames(A, B)) < 0;
    });
}

pugi::xml_node TSQLQualifiedNamesList::SaveToXML(pugi::xml_node Parent, const QString &ElementName,
                                                 const QString &ItemName) const
{
    pugi::xml_node Element = Parent.append_child(Utf8(ElementName).c_str());
    // ItemName labels each whole name, while its parts are always labelled "item", which
    // LoadFromXML expects in turn. Null entries leave no element, so indexes after them move down
    // on loading.
    for (TSQLQualifiedName *Name : FItems)
        if (Name)
            Name->SaveToXML(Element, ItemName, QStringLiteral("item"));
    return Element;
}

void TSQLQualifiedNamesList::LoadFromXML(pugi::xml_node Element, const QString &ItemName)
{
    // Comes before the flag is set, so names the list only borrowed are dropped, not deleted.
    Clear();
    // The loaded names belong to nobody else.
    FOwnsObjects = true;
    const std::string Item = Utf8(ItemName);
    for (pugi::xml_node Child = Element.first_child(); Child; Child = Child.next_sibling()) {
        if (Child.type() != pugi::node_element || Item != Child.name())
            continue;
        auto Name = std::make_unique<TSQLQualifiedName>(FContext);
        Name->LoadFromXML(Child, QStringLiteral("item"));
        Add(std::move(Name));
    }
}

// ---------------------------------------------------------------------------------------------------

bool IsEmptyQualifiedName(const TSQLQualifiedName *Name)
{
    return Name == nullptr || (Name->GetCount() == 0 && IsEmptyQualifiedName(Name->DBLink.get()));
}

int CompareQualifiedNames(const TSQLQualifiedName *A, const TSQLQualifiedName *B)
{
    // A null name is treated as one with no link and no parts, so null and an empty name compare
    // equal.
    const TSQLQualifiedName *LinkA = A ? A->DBLink.get() : nullptr;
    const TSQLQualifiedName *LinkB = B ? B->DBLink.get() : nullptr;
    if (!LinkA && LinkB)
        return -1;
    if (LinkA && !LinkB)
        return 1;
    // Links that differ settle the order: z@a comes before a@b, whatever the names say. Equal
    // links fall through to the parts.
    if (LinkA && LinkB)
        if (const int Cmp = CompareQualifiedNames(LinkA, LinkB))
            return Cmp;
    const int CountA = A ? A->GetCount() : 0;
    const int CountB = B ? B->GetCount() : 0;
    if (CountA != CountB)
        return CountA < CountB ? -1 : 1;
    // The counts are equal here, so one index means the same position in both names. Empty entries
    // compare as empty text.
    for (int I = CountA - 1; I >= 0; --I) {
        const QString TA = A->GetItem(I) ? A->GetItem(I)->Text() : QString();
        const QString TB = B->GetItem(I) ? B->GetItem(I)->Text() : QString();
        if (const int Cmp = TA.compare(TB, Qt::CaseInsensitive))
            return Cmp < 0 ? -1 : 1;
    }
    return 0;
}
