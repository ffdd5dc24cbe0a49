/*
 * Keeps an ordered list of qualified names, holding its own copy of each one. Names that come in
 * through Add, Assign or XML are built with this list's context, so the list shares no name object
 * with its source. Saving and loading are a pair that must be given the same item element name.
 */
#include "sqlcore/ast/astContextBase.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/metadata/vqMetadataNameOps.h"
#include "sqlcore/metadata/vqMetadataRelation.h"

#include <pugixml.hpp>

using namespace vqnames;

TvqMetadataQualifiedNamesList::TvqMetadataQualifiedNamesList(TvqUpdatablePersistent *Owner,
                                                             TastContextBase *Context)
    : TvqMetadataBase(Owner, Context)
{
}

TvqMetadataQualifiedNamesList::~TvqMetadataQualifiedNamesList() = default;

std::unique_ptr<TvqMetadataBase> TvqMetadataQualifiedNamesList::NewInstance(TvqUpdatablePersistent *Owner,
                                                                            TastContextBase *Context) const
{
    return std::make_unique<TvqMetadataQualifiedNamesList>(Owner, Context);
}

void TvqMetadataQualifiedNamesList::Assign(const TPersistent *Source)
{
    const auto *source = dynamic_cast<const TvqMetadataQualifiedNamesList *>(Source);
    if (!source) {
        TvqMetadataBase::Assign(Source);
        return;
    }
    // Without this test, assigning a list to itself would clear the very names it is about to
    // copy.
    if (source == this)
        return;
    TvqUpdateBracket bracket(this);
    FNames.clear();
    FNames.reserve(source->FNames.size());
    for (const auto &name : source->FNames)
        FNames.push_back(CopyName(name.get(), FContext));
    Changed();
}

void TvqMetadataQualifiedNamesList::Add(const TSQLQualifiedName *Name)
{
    // Duplicates are accepted; a caller that wants unique names must check IndexOf first.
    FNames.push_back(CopyName(Name, FContext));
    Changed();
}

void TvqMetadataQualifiedNamesList::Clear()
{
    FNames.clear();
    Changed();
}

int TvqMetadataQualifiedNamesList::IndexOf(const TSQLQualifiedName *Name) const
{
    // Comparison is done by the context, so without one no name can be found.
    if (!Name || !FContext)
        return -1;
    // With duplicates, the lowest index is returned.
    for (size_t i = 0; i < FNames.size(); ++i)
        if (FContext->CompareQualifiedNames(*FNames[i], *Name) == 0)
            return int(i);
    return -1;
}

int TvqMetadataQualifiedNamesList::GetCount() const
{
    return int(FNames.size());
}

TSQLQualifiedName *TvqMetadataQualifiedNamesList::GetItem(int Index) const
{
    // at() throws std::out_of_range for a bad index; -1 turns into a huge size_t and throws too.
    // The list owns the result, which survives further Adds but not Clear, Assign or LoadFromXML.
    return FNames.at(size_t(Index)).get();
}

pugi::xml_node TvqMetadataQualifiedNamesList::SaveToXML(pugi::xml_node Parent, const QString &ElementName,
                                                        const QString &ItemName) const
{
    pugi::xml_node element = Parent.append_child(ElementName.toUtf8().constData());
    // Kept in a variable because constData() points into it throughout the loop. An empty list
    // still yields its element, without children.
    const QByteArray item = ItemName.toUtf8();
    for (const auto &name : FNames)
        SaveName(name.get(), element, item.constData(), "item");
    return element;
}

void TvqMetadataQualifiedNamesList::LoadFromXML(const pugi::xml_node &Element, const QString &ItemName)
{
    TvqUpdateBracket bracket(this);
    FNames.clear();
    Changed();
    const QByteArray item = ItemName.toUtf8();
    // Only children with this element name are read, in document order. When there are none, or
    // Element is a null node, the list ends up empty.
    for (pugi::xml_node child = Element.child(item.constData()); child;
         child = child.next_sibling(item.constData())) {
        auto name = NewName(FContext);
        LoadName(name.get(), child, "item");
        FNames.push_back(std::move(name));
    }
}
