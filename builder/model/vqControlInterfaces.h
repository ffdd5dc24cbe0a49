// The controls of model nodes as the model sees them: a node asks a control for one of these
// interfaces and skips controls that lack it. Widget code derives its controls from TvqNodeControl and
// the interfaces it implements; the model runs with no control at all.
#pragma once

#include <QString>

class TvqQueryBuilderControlOwner;

// A control created for a model node. The node owns it until it hands it to the builder's deferred
// freeing queue.
class TvqNodeControl
{
public:
    virtual ~TvqNodeControl() = default;
    virtual void SetVisible(bool Visible) = 0;
    // From now on the control reacts to nothing: its node is tearing it down.
    virtual void MarkDestroying() {}
    // Takes the control out of its parent window before it is queued for freeing.
    virtual void DetachFromParent() {}
};

class IvqControl
{
public:
    virtual ~IvqControl() = default;
    // Re-applies the builder's appearance options to the control.
    virtual void ApplyOptions(TvqQueryBuilderControlOwner *Owner) = 0;
};

class IvqControlState
{
public:
    virtual ~IvqControlState() = default;
    // Writes the control's position and size back into its node.
    virtual void SaveState(TvqQueryBuilderControlOwner *Owner) = 0;
    // Takes position, size and appearance from the node.
    virtual void LoadState(TvqQueryBuilderControlOwner *Owner) = 0;
};

class IvqDatasourceControl : public virtual IvqControl
{
public:
    virtual QString GetCaption() const = 0;
    virtual void SetCaption(const QString &Text) = 0;
    virtual void SetFields() = 0;
    virtual void SetCheckedFields() = 0;
    virtual void AdjustHeight() = 0;
    // A box collapsed to its caption; the layout document stores it with height 0.
    virtual bool IsCollapsed() const { return false; }
    virtual void Collapse() {}
};

class IvqLinkControl : public virtual IvqControl
{
public:
    virtual void UpdatePosition() = 0;
};

class IvqUnionButtonControl : public virtual IvqControl
{
public:
    virtual void SetDown(bool Value) = 0;
};

class IvqUnionOperatorControl : public virtual IvqControl
{
public:
    virtual void SetOperatorText(const QString &Text) = 0;
    virtual void SetAll(bool Value) = 0;
};

class IvqUnionSubQueryControl : public virtual IvqControl
{
public:
    virtual void ScrollInView(TvqNodeControl *Control) = 0;
    // The client width of the design pane; 0 when the panel has none.
    virtual int DesignPaneWidth() const { return 0; }
};

class IvqSubQueryControl : public virtual IvqControl
{
public:
    virtual void Activate() = 0;
    virtual void SetCaption(const QString &Text) = 0;
    // Lays out the union navigation bar again (buttons, brackets and operators moved).
    virtual void RealignUnionNavBar() = 0;
    // Moves the tab to that place among the tabs (clamped to the tabs there are).
    virtual void SetPageIndex(int Index) { Q_UNUSED(Index); }
};

class IvqSelectListControl : public virtual IvqControl
{
public:
    virtual int GetRowIndex() const = 0;
    virtual void SetRowIndex(int Index) = 0;
    virtual int GetColIndex() const = 0;
    virtual void SetColIndex(int Index) = 0;
    virtual void RefreshRows() = 0;
};
