// TvqPopupMenu and TvqMenuItem: the builder's one shared popup menu as data. A node fills it, the
// application may change it in OnValidatePopupMenu, and the widget side shows it (a QMenu made from the
// items) through the builder's popup handler.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TvqMenuItem
{
public:
    using TClick = std::function<void(TvqMenuItem *Sender)>;

    QString Caption;
    TClick OnClick;
    bool Default = false;
    bool Checked = false;
    bool Enabled = true;
    // What the item stands for (a proxy, a datasource, ...); not owned.
    void *Data = nullptr;
    // Its picture in the menu's image list; -1 for none.
    int ImageIndex = -1;

    TvqMenuItem *Parent() const { return FParent; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TvqMenuItem *Item(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    // A "-" caption is a separator.
    bool IsSeparator() const { return Caption == QLatin1String("-"); }
    // Runs OnClick when the item is enabled and has one.
    void Click();

private:
    friend class TvqPopupMenu;
    TvqMenuItem *FParent = nullptr;
    std::vector<std::unique_ptr<TvqMenuItem>> FItems;
};

class TvqPopupMenu
{
public:
    TvqPopupMenu();
    ~TvqPopupMenu();

    // The top-level items are the children of this root item.
    TvqMenuItem *Items() const { return FRoot.get(); }
    // A new item owned by the menu, under Parent or at the top level when Parent is null.
    TvqMenuItem *Add(TvqMenuItem *Parent, const QString &Caption, TvqMenuItem::TClick OnClick, bool Default,
                     bool Checked, bool Enabled, void *Data);
    // The images the items are drawn with: bitmap resource names separated by commas; empty for none.
    QString ImageList;
    // Every item goes (last first) and so does the image list.
    void Clear();

private:
    std::unique_ptr<TvqMenuItem> FRoot;
};
