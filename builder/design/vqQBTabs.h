// The subquery tabs: the page control, one tab per subquery (main query, derived tables, CTEs), one
// panel per SELECT of a subquery (design pane above, column pane below, a splitter between them; only
// the active SELECT's panel is shown).
#pragma once

#include "builder/design/vqQBControls.h"
#include "builder/model/vqControlInterfaces.h"

#include <QPointer>

class TvqDesignHost;
class TvqQueryBuilderWorkArea;
class TvqSubQuery;
class TvqUnionNavBar;
class TvqUnionSubQuery;

class TvqQueryBuilderPageControl : public TvqPageControlBase
{
    Q_OBJECT
public:
    TvqQueryBuilderPageControl(TvqDesignHost *Host, QWidget *Parent);
    ~TvqQueryBuilderPageControl() override;
    TvqDesignHost *Host() const { return FHost; }
    bool Destroying() const { return FDestroying; }
    // The subquery shown on a page.
    TvqSubQuery *PageSubQuery(int Index) const;

protected:
    // A right button pressed on a tab selects it; released there, it pops up its subquery's menu.
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;

private:
    void PageChanged(int Index);
    TvqDesignHost *FHost;
    bool FDestroying = false;
};

class TvqQueryTabSheet : public QWidget, public TvqNodeControl, public IvqSubQueryControl
{
    Q_OBJECT
public:
    TvqQueryTabSheet(TvqSubQuery *SubQuery, TvqDesignHost *Host, TvqQueryBuilderPageControl *PageControl);
    ~TvqQueryTabSheet() override;
    TvqSubQuery *SubQuery() const { return FSubQuery; }
    TvqUnionNavBar *GetUnionNavBar() const { return FNavBar; }

    void SetVisible(bool Visible) override { Q_UNUSED(Visible); }
    void MarkDestroying() override { FDestroying = true; }
    void DetachFromParent() override;
    void ApplyOptions(TvqQueryBuilderControlOwner *Owner) override;
    void Activate() override;
    void SetCaption(const QString &Text) override;
    void RealignUnionNavBar() override;
    void SetPageIndex(int Index) override;
    bool Destroying() const { return FDestroying; }

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    TvqSubQuery *FSubQuery;
    TvqDesignHost *FHost;
    QPointer<TvqQueryBuilderPageControl> FPageControl;
    TvqUnionNavBar *FNavBar;
    bool FDestroying = false;
};

class TvqUnionSubQueryTabSheet : public TvqPanel, public TvqNodeControl, public IvqUnionSubQueryControl
{
    Q_OBJECT
public:
    TvqUnionSubQueryTabSheet(TvqUnionSubQuery *UnionSubQuery, TvqDesignHost *Host, QWidget *Tab);
    TvqUnionSubQuery *UnionSubQuery() const { return FUnionSubQuery; }
    TvqQueryBuilderWorkArea *GetDesignArea() const { return FDesignArea; }
    TvqPanel *GetColumnsPane() const { return FColumnsPane; }
    TvqSplitter *Splitter() const { return FSplitter; }

    void SetVisible(bool Visible) override;
    void MarkDestroying() override { FDestroying = true; }
    void DetachFromParent() override;
    void ApplyOptions(TvqQueryBuilderControlOwner *Owner) override;
    void ScrollInView(TvqNodeControl *Control) override;
    int DesignPaneWidth() const override;
    // The design pane's client area in this panel's coordinates, less room for scroll bars that are
    // not shown yet.
    QRect GetDesignAreaRect() const;

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    void LayoutPanes();

    TvqUnionSubQuery *FUnionSubQuery;
    TvqDesignHost *FHost;
    TvqPanel *FUpperPanel;
    TvqQueryBuilderWorkArea *FDesignArea;
    TvqSplitter *FSplitter;
    TvqPanel *FColumnsPane;
    bool FDestroying = false;
};
