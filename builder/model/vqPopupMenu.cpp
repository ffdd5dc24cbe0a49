/*
 * Builds a tree of menu items under one permanent root; each parent owns its children, so dropping
 * an item frees its whole subtree.
 */
#include "builder/model/vqPopupMenu.h"

void TvqMenuItem::Click()
{
    // A copy: the handler may clear the menu, and with it this item.
    if (TClick Handler = Enabled ? OnClick : TClick())
        Handler(this);
}

TvqPopupMenu::TvqPopupMenu() : FRoot(std::make_unique<TvqMenuItem>()) {}

TvqPopupMenu::~TvqPopupMenu() = default;

TvqMenuItem *TvqPopupMenu::Add(TvqMenuItem *Parent, const QString &Caption, TvqMenuItem::TClick OnClick,
                               bool Default, bool Checked, bool Enabled, void *Data)
{
    if (!Parent)
        Parent = FRoot.get();
    auto Item = std::make_unique<TvqMenuItem>();
    Item->Caption = Caption;
    Item->OnClick = std::move(OnClick);
    Item->Default = Default;
    Item->Checked = Checked;
    Item->Enabled = Enabled;
    if (Data)
        Item->Data = Data;
    Item->FParent = Parent;
    Parent->FItems.push_back(std::move(Item));
    // Later additions may reallocate the list but never move the item, so this pointer holds until
    // Clear or the menu's end.
    return Parent->FItems.back().get();
}

void TvqPopupMenu::Clear()
{
    ImageList.clear();
    // Only the children go: the root stays, so pointers from Items() remain valid.
    while (!FRoot->FItems.empty())
        FRoot->FItems.pop_back();
}
