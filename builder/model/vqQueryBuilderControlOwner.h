// TvqQueryBuilderControlOwner: the base of every query-model node: ownership tree, change chain with
// update brackets, the cached syntax-tree node, the node's controls and the loading of sub-selects.
#pragma once

#include "sqlcore/ast/astNode.h"
#include "sqlcore/common/vqEvents.h"
#include "sqlcore/common/vqObject.h"

#include <QList>
#include <QPoint>
#include <cstdint>
#include <memory>
#include <vector>

class TvqBaseSQLContext;
class TvqNodeControl;
class TvqNotificationEvent;
class TvqPopupMenu;
class TvqQueryBuilder;
class TvqSubSelectStatementProxy;
class TvqDatasource;
class TSQLBuilder;

// Teardown is two-phase: FreeNode runs BeforeDestruction (notifications, removals, children freed)
// while the object is whole, then deletes it. Destructors only release memory and never throw.
class TvqQueryBuilderControlOwner : public TObject
{
public:
    // Parent owns the node (null for the root query); ChangeParent is where its changes go.
    TvqQueryBuilderControlOwner(TvqQueryBuilderControlOwner *Parent,
                                TvqQueryBuilderControlOwner *ChangeParent, TvqQueryBuilder *Builder);
    ~TvqQueryBuilderControlOwner() override;

    // Frees a node the two-phase way; null allowed.
    static void FreeNode(TvqQueryBuilderControlOwner *Node);
    // Frees this node (the "Remove" popup items).
    void Delete() { FreeNode(this); }
    // A removal that may be refused: asks AllowDelete first, before anything is torn down, and frees the
    // node only when it agrees. Answers whether the node is gone.
    bool RequestDelete();
    void BeforeDestruction() override;
    bool IsDestroying() const { return FDestroying; }

    TvqBaseSQLContext *Context() const { return FContext; }
    TvqQueryBuilder *Builder() const { return FBuilder; }
    TvqQueryBuilderControlOwner *Parent() const { return FParent; }
    TvqQueryBuilderControlOwner *ChangeParent() const { return FChangeParent; }
    int GetChildCount() const { return static_cast<int>(FChildren.size()); }
    TvqQueryBuilderControlOwner *GetChild(int Index) const
    {
        return FChildren.at(static_cast<size_t>(Index));
    }
    const QList<TvqQueryBuilderControlOwner *> &Dependants() const { return FDependants; }

    TvqNotificationEvent *FreeNotification() const { return &FFreeNotification; }
    TvqNotificationEvent *ChangeNotification() const { return &FChangeNotification; }

    // Change protocol: changes inside brackets anywhere on the change chain are delivered once, bottom
    // up, when the outermost bracket closes.
    void BeginUpdate();
    void EndUpdate();
    void Changed();
    // Changed, with every dependant (recursively) changed too: an option that alters every node's SQL.
    void ChangedWithDependants();
    bool IsUpdating() const { return FLockCount > 0 || (PutOnDeferredLocks() && FLockCount > 0); }
    void SetChangeParent(TvqQueryBuilderControlOwner *NewParent);
    // Hands the node to another owner (a FROM item moving between groups); its changes go there too.
    void SetParent(TvqQueryBuilderControlOwner *NewParent);

    // The cached syntax-tree node (kept by the node), built on first demand; null when the node has none.
    TastNode *GetASTNode();
    // A clone of GetASTNode owned by the caller, or null.
    std::unique_ptr<TastNode> CloneASTNode();
    // For a parent that builds its own syntax-tree node from this one: the cached node handed over (the
    // cache is left empty) or, without one, a new one; null when the node has none. Were the parent to
    // copy it while this node kept its own, every level of nested join groups or union groups would hold a
    // copy of all the levels below it.
    std::unique_ptr<TastNode> TakeASTNode();
    // Whether a node is building a syntax-tree node that it keeps (GetASTNode) or hands to its parent
    // (TakeASTNode): the subqueries it holds then hand theirs over too instead of being copied.
    static bool BuildingKeptASTNode();
    // GetASTNode written by Builder; empty without a node.
    QString GetSQL(TSQLBuilder *Builder);
    void DropASTNode();

    // Sub-select proxies that stand for model subqueries inside this node's syntax tree.
    void AddSubQueryProxy(TvqSubSelectStatementProxy *Proxy);
    void RemoveSubQueryProxy(TvqSubSelectStatementProxy *Proxy);
    const QList<TvqSubSelectStatementProxy *> &SubQueryProxies() const { return FSubQueryProxies; }
    void GetSubQueryProxies(const TastNodeBase *ASTNode, QList<TvqSubSelectStatementProxy *> &List) const;
    int CountSubQueryProxies(const TastNodeBase *ASTNode) const;

    // Controls: control 0 is the main one (box, panel, tab). Null when absent.
    TvqNodeControl *GetControl(int Index) const;
    bool ControlsCreated() const { return FControlsCreated; }
    virtual void CreateControls();
    virtual void DestroyControls();
    void ApplyOptionsToControls();

    // Drops the references of the subtree to a datasource being removed; True when this node cannot
    // exist without it. Children that answer True are freed.
    bool RemoveDatasourceReferences(TvqDatasource *Datasource);

    virtual bool NeedsControls() const;
    virtual void LoadSubQueries(TastNodeBase *ASTNode);
    virtual void CollectNameScope(TastCTEList &CTEItems, TastSourceList &Sources, bool IncludeSources);
    virtual void CollectVisibleDatasources(QList<TvqDatasource *> &List);
    virtual void CollectVisibleCTEs(TastCTEList &List);
    virtual bool DatasourceRemoved(TvqDatasource *Datasource);
    virtual void ReplaceDatasource(TvqDatasource *Old, TvqDatasource *New);
    virtual void ShowPropertiesDialog(QPoint Position);
    // Whether the node may go now (an application event may veto a removal); True here.
    virtual bool AllowDelete() { return true; }
    void ShowProperties();
    // Fills the builder's shared popup menu for Control, one of the node's controls, and answers it;
    // null when the node has no menu there.
    virtual TvqPopupMenu *GetPopupMenu(TvqNodeControl *Control)
    {
        Q_UNUSED(Control);
        return nullptr;
    }

protected:
    // A new node standing for this model node as it is now, owned by the caller.
    virtual std::unique_ptr<TastNode> BuildASTNode() { return nullptr; }
    virtual TvqNodeControl *CreateControl(int Index);
    virtual bool IsControlVisible(int Index) const;
    virtual int GetControlCount() const { return 0; }
    virtual void DoChanged() {}
    virtual void AfterChanged();

private:
    static void EnterChain(TvqQueryBuilderControlOwner *Start);
    static void LeaveChain(TvqQueryBuilderControlOwner *Start);
    static int LockDelivery(TvqQueryBuilderControlOwner *Node, int Times = 1);
    static void UnlockDelivery(TvqQueryBuilderControlOwner *Node);
    static void UnlockDeliveryWalk(TvqQueryBuilderControlOwner *Node);
    static TvqQueryBuilderControlOwner *ChainTop(TvqQueryBuilderControlOwner *Node)
    {
        return Node->FChainTop;
    }
    // Gives the node and its dependants Top as their chain's top, and their depths in it from Depth.
    void SetChainTop(TvqQueryBuilderControlOwner *Top, int Depth);
    // Whether the node was marked changed up to the top at an epoch since which the epoch has not moved
    // for it or for a node at a depth above it.
    bool MarkedSinceMoved() const;
    void MoveEpochForSubtree();
    // How many of the node and its dependants (recursively) hold a bracket open.
    int OpenBracketsInChain() const;
    static void ReleaseSkippedLocks(TvqQueryBuilderControlOwner *Top);
    // Puts on the locks of the brackets deferred during a delivering unlock; answers whether there were any.
    static bool PutOnDeferredLocks();
    void MoveToChain(TvqQueryBuilderControlOwner *NewParent);
    void MarkChanged(bool WithDependants);
    void MarkChangedInBracket(bool WithDependants);
    void MarkControlsDestroying();

    TvqBaseSQLContext *FContext = nullptr;
    TvqQueryBuilderControlOwner *FParent = nullptr;
    std::vector<TvqQueryBuilderControlOwner *> FChildren;
    TvqQueryBuilder *FBuilder = nullptr;
    // The events live in the node, not apart: a node is made often and most are never listened to.
    // Mutable: a const node still hands them out to subscribe to.
    mutable TvqNotificationEvent FFreeNotification;
    QList<TvqSubSelectStatementProxy *> FSubQueryProxies;
    std::unique_ptr<TastNode> FCachedASTNode;
    bool FControlsCreated = false;
    std::vector<TvqNodeControl *> FControls;
    TvqQueryBuilderControlOwner *FChangeParent = nullptr;
    int FUpdateCount = 0;
    QList<TvqQueryBuilderControlOwner *> FDependants;
    // The top of the node's change chain, kept by every change of chain: each bracket opened or closed
    // found it by a walk up the chain, at every level of a nested load.
    TvqQueryBuilderControlOwner *FChainTop = this;
    // How many nodes lie between the node and its chain's top.
    int FChainDepth = 0;
    int FLockLevel = 0;
    int FLockCount = 0;
    // Kept on the top of a chain only. A bracket opened while every node of the chain is locked changes
    // no delivery, so it is counted here instead of on every node (FSkippedLocks more on each); the
    // least count or level of any node, when known (FLockFloor, 0 when unknown), says when that holds.
    int FSkippedLocks = 0;
    int FLockFloor = 0;
    bool FChangePending = false;
    // The change epoch when this node was last marked changed up to the top, 0 when unknown.
    std::uint64_t FMarkedEpoch = 0;
    mutable TvqNotificationEvent FChangeNotification;
    bool FDestroying = false;
};

// Deleter for owners that hold a node in a unique_ptr. It runs in destructors, so a failing teardown
// listener is reported instead of passed on.
struct TvqNodeDeleter
{
    void operator()(TvqQueryBuilderControlOwner *Node) const noexcept;
};
template <class T> using TvqNodePtr = std::unique_ptr<T, TvqNodeDeleter>;
