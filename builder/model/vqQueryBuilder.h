// TvqQueryBuilder: the builder's model side. It owns the parse context, the metadata container and the
// query model; setting its SQL parses the text and rebuilds the model, reading it renders the model back.
// It runs without any widget: the builder control puts its panes around it and supplies node controls
// through CreateNodeControlHandler.
#pragma once

#include "builder/model/vqQueryBuilderControlOwner.h"
#include "builder/model/vqSubQuery.h"
#include "sqlcore/ast/vqSQLBuilderFormats.h"

#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class EvqSQLError;
class TSQLQualifiedName;
class TSQLSelectStatement;
class TvqLayoutItem;
class TvqBaseMetadataProvider;
class TvqBaseSQLContext;
class TvqBaseSyntaxProvider;
class TvqMetadataContainer;
class TvqNotificationEvent;
class TvqParametersList;
class TvqQueryStatistics;
class TvqToken;
class TastTokenIdentifier;
class TSQLFromSource;
class TvqDatasource;
class TvqLink;
class TvqMetadataField;
class TvqMetadataFieldsList;
class TvqMetadataObject;
class TvqMetadataRelation;
class TvqUnionSubQuery;
class TvqAddObjectFormOptions;
class TvqDatasourceOptions;
class TvqDesignPaneOptions;
class TvqFieldsListOptions;
class TvqLinkOptions;
class TvqMetadataTreeOptions;
class TvqOptionsView;
class TvqSelectListOptions;
class TvqTreeOptions;
class TvqMenuItem;
class TvqSelectItem;
class TvqUserMessageParams;
class TvqPopupMenu;
enum TvqQueryPart : unsigned char;

// "SELECT " -> "SEL ", " FROM " -> " FRM ", cut to 25 characters followed by " ...".
QString AbbreviateQueryText(const QString &Text);

// The model classes a node belongs to, most derived first ("TvqDatasourceObject", "TvqDatasource", ...):
// the dialects choose a node's properties dialog by them.
QStringList vqModelClassChain(TObject *Object);

// Where a parse error stands: character position, column and line (-1 when unknown).
struct TvqPos
{
    int Pos = -1;
    int Col = -1;
    int Line = -1;
};

class TvqQueryBuilder : public QObject
{
    Q_OBJECT
public:
    // The private messages the builder posts to itself (user message base 1024).
    static constexpr int WM_USER = 1024;
    static constexpr QEvent::Type ClearAfterRefusedWakeEvent = QEvent::Type(QEvent::User + 1);
    static constexpr QEvent::Type FreeQueuedControlsEvent = QEvent::Type(QEvent::User + 2);
    static constexpr QEvent::Type ReraiseThreadExceptionEvent = QEvent::Type(QEvent::User + 3);
    static constexpr QEvent::Type UndoRefusedEditEvent = QEvent::Type(QEvent::User + 4);

    explicit TvqQueryBuilder(QObject *Parent = nullptr);
    ~TvqQueryBuilder() override;

    TvqBaseSQLContext *Context() const { return FContext.get(); }
    TvqMetadataContainer *MetadataContainer() const { return FMetadataContainer.get(); }
    TvqQuery *RootQuery() const { return FRootQuery.get(); }
    TvqBaseSyntaxProvider *SyntaxProvider() const;
    void SetSyntaxProvider(TvqBaseSyntaxProvider *Provider);

    TvqBaseMetadataProvider *MetadataProvider() const;
    void SetMetadataProvider(TvqBaseMetadataProvider *Provider);
    // Whether the metadata container holds an object of that kind under Name.
    bool IsKnownTable(const TSQLQualifiedName *Name) const;
    bool IsKnownView(const TSQLQualifiedName *Name) const;
    bool IsKnownProcedure(const TSQLQualifiedName *Name) const;

    // SQL formatting, kept in the context's builder presets (the getters read the default preset).
    TvqObjectPrefixSkipping ObjectPrefixSkipping() const;
    void SetObjectPrefixSkipping(TvqObjectPrefixSkipping Value);
    TvqSkipKeywordMode OuterKeywordInLinks() const;
    void SetOuterKeywordInLinks(TvqSkipKeywordMode Value);
    TvqSkipKeywordMode InnerKeywordInLinks() const;
    void SetInnerKeywordInLinks(TvqSkipKeywordMode Value);
    TvqSkipKeywordMode AsKeywordInExpressionAlias() const;
    void SetAsKeywordInExpressionAlias(TvqSkipKeywordMode Value);
    TvqSkipKeywordMode AsKeywordInObjectAlias() const;
    void SetAsKeywordInObjectAlias(TvqSkipKeywordMode Value);
    // Not in the two expanded presets, which never use alternate names.
    bool UseAltNames() const;
    void SetUseAltNames(bool Value);
    // True: every identifier quoted (default and expanded presets); False: only where needed.
    bool QuoteAllIdentifiers() const;
    void SetQuoteAllIdentifiers(bool Value);

    // SQL.
    QString GetSQL();
    // Every error of the text (reading it, binding its names, taking it into the model) goes to
    // OnSQLError, or is raised as an EvqSQLError without a handler; the model stays as it was.
    void SetSQL(const QString &Text);
    // The parsed, bound statement owned by the caller, or null when the error went to OnSQLError.
    std::unique_ptr<TSQLSelectStatement> ParseSQL(const QString &Text);
    bool IsQueryText(const QString &Text);
    TSQLSelectStatement *GetQueryStatement();
    // The query is the empty design (no source, no column but "*"), which writes no text; a loaded text
    // that selected nothing is written as read instead, until the design holds something.
    bool IsEmptyQuery();
    bool HasQueryStatement() const { return FQueryStatement != nullptr; }
    void RebuildQueryStatement();
    void InvalidateQueryStatement();
    // The query with the place of every box, as an XML text; empty when saving fails.
    QString SaveLayoutToXML();
    // Sets the SQL of a saved layout and puts the boxes back; a failure stops the load where it is.
    void LoadLayoutFromXML(const QString &Text);
    // Why the last SaveLayoutToXML or LoadLayoutFromXML failed (also logged); empty after a success.
    const QString &LayoutXMLError() const { return FLayoutXMLError; }
    // The parameters of the bound statement, read from it when it is made.
    TvqParametersList *Parameters();
    TvqQueryStatistics *GetQueryStatistics();
    void QueryChanged();
    void DoSQLUpdated();
    // An edit after which the statement would give more fields than one binding may (kMaxBoundFields) is
    // refused: its work stops with Error, and after the current message the model is read back from the
    // last text let through, its boxes where they stand. While a text loads, Error alone is raised: SetSQL
    // puts back the model it replaced.
    [[noreturn]] void RefuseEdit(const EvqSQLError &Error);
    // Refuses, with the error of binding, a source about to be added to Block whose statement would then
    // make more fields than one binding may: the whole statement with the source is bound first, before
    // any box or list is made for it. A block without a box yet is left to the checks of the change.
    void CheckSourceToAdd(TvqUnionSubQuery *Block, const TSQLFromSource *Source);
    // Counts the fields that a change being delivered gives a list of the model, and refuses the change
    // (RefuseEdit) once they pass twice kMaxBoundFields, before its statement can be checked whole.
    void TakeFields(const TvqMetadataFieldsList *Fields);
    void ClearQuery();
    void ResetQuery();
    std::unique_ptr<TastTokenIdentifier> GenerateQueryName();
    QString GenerateQueryNameText();

    // Sleep mode: a text that is not a query is kept as it is while the model stays empty.
    bool AllowSleepMode() const { return FAllowSleepMode; }
    void SetAllowSleepMode(bool Value) { FAllowSleepMode = Value; }
    bool Sleeping() const { return FSleeping; }
    // Set while a parsed text is taken into the model (SetSQL), as opposed to edits that make new parts.
    bool LoadingSQL() const { return FLoadingSQL; }
    const QString &SleepingSQL() const { return FSleepingSQL; }

    bool ParsingErrorOnUnknownObjects() const { return FParsingErrorOnUnknownObjects; }
    void SetParsingErrorOnUnknownObjects(bool Value) { FParsingErrorOnUnknownObjects = Value; }
    // No server is asked for fields or metadata (the container's flag).
    bool WorkOffline() const;
    void SetWorkOffline(bool Value);
    bool LoadJoinsFromWhereClause() const { return FLoadJoinsFromWhereClause; }
    void SetLoadJoinsFromWhereClause(bool Value) { FLoadJoinsFromWhereClause = Value; }
    // Whether a new link may reorder the FROM items. Changing it keeps the query as it is.
    bool CanReorderDatasources() const { return FCanReorderDatasources; }
    void SetCanReorderDatasources(bool Value) { FCanReorderDatasources = Value; }
    // A box's caption starts with the count of its output fields: (2), (*), (*2).
    bool TableChecksCountInCaption() const { return FTableChecksCountInCaption; }
    void SetTableChecksCountInCaption(bool Value) { FTableChecksCountInCaption = Value; }

    // Update brackets over the whole model.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }
    bool IsDestroying() const { return FDestroying; }

    // Subqueries and the active parts.
    void RegisterSubQuery(TvqSubQuery *Query) { FSubQueries.Add(Query); }
    void UnregisterSubQuery(TvqSubQuery *Query);
    const TvqSubQueriesList &SubQueries() const { return FSubQueries; }
    // Gives the subqueries the order of Order, the order of their tabs (a saved layout's); the others
    // keep their places, and the root query stays first.
    void OrderSubQueries(const QList<TvqSubQuery *> &Order);
    TvqSubQuery *ActiveSubQuery() const { return FActiveSubQuery; }
    // Null makes the root query active.
    void SetActiveSubQuery(TvqSubQuery *Query);
    // Around a change of the active part: each changing notification reaches the application once, the
    // changed one at once or, inside an update bracket, when the bracket closes. A change of the active
    // subquery announces a change of the active union subquery too.
    void ActiveSubQueryChanging();
    void ActiveSubQueryChanged();
    void ActiveUnionSubQueryChanging();
    void ActiveUnionSubQueryChanged();
    void DoGetTabHeaderText(TvqSubQuery *Query, QString &Caption);
    // Which subqueries have tabs: all of them (vqqpQuery), or only the active part's: the active
    // SELECT's subquery with those around it, and the subqueries inside the active subquery
    // (vqqpSubQuery) or inside its active SELECT (vqqpUnionSubQuery). A change takes effect at once.
    TvqQueryPart FilterTabsByActiveQueryPart() const { return FFilterTabsByActiveQueryPart; }
    void SetFilterTabsByActiveQueryPart(TvqQueryPart Value);
    // Tabs made for the subqueries that are to have them, in order, the others' taken away.
    void UpdateSubQueryTabs();
    // Whether Query is to have a tab under the filter.
    bool ShowsTabOf(const TvqSubQuery *Query) const;

    // Controls of the model nodes: made by the handler the control sets (none: the model runs bare),
    // freed after the current message.
    bool ControlsCreated() const { return FControlsCreated; }
    void SetControlsCreated(bool Value) { FControlsCreated = Value; }
    TvqNodeControl *CreateNodeControl(TvqQueryBuilderControlOwner *Node, int Index);
    void FreeControlLater(TvqNodeControl *Control);
    void RequestFreeQueuedControls();
    int QueuedControlCount() const { return static_cast<int>(FTrashList.size()); }
    // A protected control stays queued until a pass after it is unprotected (a panel during its own
    // mouse handling).
    void ProtectControl(TvqNodeControl *Control);
    void UnprotectControl(TvqNodeControl *Control);

    // The one popup menu every node fills: emptied, filled, offered to OnValidatePopupMenu, then shown
    // through PopupHandler (the widget side; nothing is shown without one).
    TvqPopupMenu *PopupMenu() const { return FPopupMenu.get(); }
    TvqMenuItem *AddPopupMenuItem(TvqMenuItem *ParentItem, const QString &Caption,
                                  std::function<void(TvqMenuItem *)> OnClick, bool Default = false,
                                  bool Checked = false, bool Enabled = true, void *Data = nullptr);
    void ClearPopupMenu();
    void PopupAt(QPoint Point);
    void DoValidatePopupMenu(TvqQueryBuilderControlOwner *Node, TvqNodeControl *Control);
    // The add-object dialog ("Add Object" of the design pane), through the handler the design widgets
    // set; nothing without one.
    void ShowAddObjectDialog()
    {
        if (AddObjectDialogRunner)
            AddObjectDialogRunner(this);
    }
    std::function<void(TvqQueryBuilder *)> AddObjectDialogRunner;
    // Selects the node's entry in the query-structure tree, when TreeVisible, through the handler the
    // design widgets set; nothing without one. The active parts call it as they change.
    void SelectInStructureTree(TvqQueryBuilderControlOwner *Node);
    std::function<void(TvqQueryBuilderControlOwner *)> StructureTreeSelector;

    // Errors of the metadata-loading thread: queued from any thread, handed to OnThreadException on the
    // UI thread, one call per error in arrival order.
    void PostThreadException(std::exception_ptr Error);
    // An error that must not leave an event handler or a teardown: goes to OnThreadException, or to
    // the log when no sink is set.
    void HandleException(std::exception_ptr Error);

    // Option objects; the builder and its panes follow their change events.
    TvqAddObjectFormOptions *AddObjectFormOptions() const { return FAddObjectFormOptions.get(); }
    TvqTreeOptions *TreeOptions() const { return FTreeOptions.get(); }
    TvqMetadataTreeOptions *TreeOptionsMetadata() const { return FTreeOptionsMetadata.get(); }
    TvqSelectListOptions *SelectListOptions() const { return FSelectListOptions.get(); }
    TvqFieldsListOptions *FieldsListOptions() const { return FFieldsListOptions.get(); }
    TvqLinkOptions *LinkOptions() const { return FLinkOptions.get(); }
    TvqOptionsView *OptionsView() const { return FOptionsView.get(); }
    TvqDesignPaneOptions *DesignPaneOptions() const { return FDesignPaneOptions.get(); }
    TvqDatasourceOptions *DatasourceOptions() const { return FDatasourceOptions.get(); }

    TvqNotificationEvent *SQLUpdatedEvent() const { return &FSQLUpdatedEvent; }
    TvqNotificationEvent *BuilderFreeNotification() const { return &FBuilderFreeNotification; }
    TvqNotificationEvent *ActiveSubQueryChangingEvent() const { return &FActiveSubQueryChangingEvent; }
    TvqNotificationEvent *ActiveSubQueryChangedEvent() const { return &FActiveSubQueryChangedEvent; }
    TvqNotificationEvent *ActiveUnionSubQueryChangingEvent() const
    {
        return &FActiveUnionSubQueryChangingEvent;
    }
    TvqNotificationEvent *ActiveUnionSubQueryChangedEvent() const
    {
        return &FActiveUnionSubQueryChangedEvent;
    }

    // Events.
    std::function<void(TvqQueryBuilder *, const QString &SQL, const QString &Error, const QString &Token,
                       TvqPos Pos)>
        OnSQLError;
    std::function<void(TvqQueryBuilder *)> OnSleep;
    std::function<void(TvqQueryBuilder *)> OnWake;
    std::function<void(TvqQueryBuilder *, bool &Allow)> OnWakeQuery;
    std::function<void(TvqQueryBuilder *)> OnSQLUpdated;
    std::function<void(TvqQueryBuilder *)> OnActiveSubQueryChanging;
    std::function<void(TvqQueryBuilder *)> OnActiveSubQueryChanged;
    std::function<void(TvqQueryBuilder *)> OnActiveUnionSubQueryChanging;
    std::function<void(TvqQueryBuilder *)> OnActiveUnionSubQueryChanged;
    std::function<void(TvqQueryBuilder *, TvqQueryBuilderControlOwner *, TvqNodeControl *, TvqPopupMenu *)>
        OnValidatePopupMenu;
    std::function<void(TvqPopupMenu *, QPoint)> PopupHandler;
    std::function<void(TvqQueryBuilder *, TvqSubQuery *, QString &Caption)> OnGetTabHeaderText;
    std::function<void(TvqQueryBuilder *, TvqQueryBuilderControlOwner *, TvqNodeControl *)>
        OnAfterCreateControl;
    std::function<void(TvqQueryBuilder *, TvqQueryBuilderControlOwner *, TvqNodeControl *)>
        OnBeforeDestroyControl;
    std::function<void(TvqQueryBuilder *, TvqQueryBuilderControlOwner *, bool &Allow)>
        OnBeforePropertiesDialog;
    std::function<void(TvqQueryBuilder *, TvqQueryBuilderControlOwner *)> OnAfterPropertiesDialog;
    std::function<void(TvqQueryBuilder *, std::exception_ptr)> OnThreadException;
    // Boxes and links of the design area. A handler may refuse (Allow false), move a new box (Point) or
    // change a new FROM source before it is bound again; a refused removal leaves everything as it was.
    std::function<void(TvqQueryBuilder *, TvqUnionSubQuery *, TSQLFromSource *, bool &Allow, QPoint &Point)>
        OnBeforeAddDatasource;
    std::function<void(TvqQueryBuilder *, TvqUnionSubQuery *, TvqDatasource *)> OnAfterAddDatasource;
    std::function<void(TvqQueryBuilder *, TvqUnionSubQuery *, TvqDatasource *, bool &Allow)>
        OnBeforeDeleteDatasource;
    std::function<void(TvqQueryBuilder *, TvqUnionSubQuery *, TvqDatasource *, TvqMetadataField *,
                       TvqDatasource *, TvqMetadataField *, TvqMetadataRelation *, bool &Allow)>
        OnLinkCreating;
    std::function<void(TvqQueryBuilder *, TvqLink *)> OnLinkCreated;
    std::function<void(TvqQueryBuilder *, TvqUnionSubQuery *, TvqDatasource *, QString &Caption)>
        OnCustomizeDatasourceCaption;
    std::function<void(TvqQueryBuilder *, TvqDatasource *, TvqMetadataFieldsList *)>
        OnCustomizeDatasourceFieldsList;
    // The call text of a procedure added as a datasource ("name(arguments)"); Abort refuses the box.
    // Left empty, the control's parameters dialog asks (ProcedureParametersRunner).
    std::function<void(TvqQueryBuilder *, const QString &ProcedureName, TvqMetadataObject *Procedure,
                       QString &ResultExpression, bool &Abort)>
        OnQueryProcedureParameters;
    std::function<bool(const QString &ProcedureName, TvqMetadataObject *Procedure, QString &CallText)>
        ProcedureParametersRunner;
    // Asks the user a Yes/Cancel question; True for Yes. Without a handler the answer is Yes: a headless
    // caller that asks for a deletion means it.
    std::function<bool(TvqQueryBuilder *, const QString &Question)> OnConfirm;
    bool Confirm(const QString &Question) { return !OnConfirm || OnConfirm(this, Question); }
    // Asks the user for a text (Caption, Prompt, Value shown first); True with the answer in Value when
    // the user confirmed. Without a handler nothing is asked and the answer is False.
    std::function<bool(TvqQueryBuilder *, const QString &Caption, const QString &Prompt, QString &Value)>
        OnInputQuery;
    bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value)
    {
        return OnInputQuery && OnInputQuery(this, Caption, Prompt, Value);
    }
    // Tells the user of a column name conflict: ID 0 a typed alias is taken, 1 a deleted alias left two
    // columns of one name, 2 a new column did. The control shows a warning when no handler is set; a
    // headless builder logs it.
    std::function<void(TvqQueryBuilder *, TvqUserMessageParams *Params)> OnUserMessage;
    void DoUserMessage(int ID);
    // Tells the user that an edit was taken otherwise than typed (text that is no expression kept as a
    // string), without stopping them: the control shows it in its message area; a headless builder logs
    // it. An empty text ends the notice. A notice about a grid row (Source) ends when the row goes.
    std::function<void(TvqQueryBuilder *, const QString &Text)> OnNotice;
    void DoNotice(const QString &Text, const TvqSelectItem *Source = nullptr);
    void SelectItemFreed(const TvqSelectItem *Item);
    // Set by the control: makes node controls, and runs the dialect's properties dialog registered under
    // FormClass for a node (True: the user confirmed).
    std::function<TvqNodeControl *(TvqQueryBuilderControlOwner *, int Index)> CreateNodeControlHandler;
    std::function<bool(const QString &FormClass, TvqQueryBuilderControlOwner *, QPoint Position)>
        PropertiesDialogRunner;

protected:
    bool event(QEvent *Event) override;

private:
    void SetSleeping(bool Flag);
    void SetSleepingSQL(const QString &Text);
    void CalcQueryStatistics();
    void CheckUnknownObjects(TSQLSelectStatement *Statement);
    // ParseSQL's statement, its errors raised.
    std::unique_ptr<TSQLSelectStatement> ReadStatement(const QString &Text);
    // Hands Error (of Text) to OnSQLError, or raises it without a handler.
    void DoSQLError(const QString &Text, const EvqSQLError &Error);
    // After a text failed to load: the model that wrote Old (its boxes where Snapshot has them), or the
    // sleeping builder's text; the empty query when even that fails.
    void RestoreAfterFailedLoad(const QString &Old, TvqLayoutItem *Snapshot, bool WasSleeping,
                                const QString &SleptOn);
    void ContextChanged(TObject *Sender);
    void MetadataContainerChanged(TObject *Sender);
    void AppearanceChanged(TObject *Sender);
    void FieldsListOptionsChanged(TObject *Sender);
    void ClearAfterRefusedWake();
    // The statement of an edited model, bound anew and kept; an edit it refuses is undone (RefuseEdit),
    // Before being the model's statement as it was.
    void CheckEditedStatement(TSQLSelectStatement *Before);
    [[noreturn]] void RefuseEdit(const EvqSQLError &Error, TSQLSelectStatement *Before);
    void UndoRefusedEdit();
    void FreeQueuedControls();
    void DoActiveSubQueryChanging();
    void DoActiveSubQueryChanged();
    void DoActiveUnionSubQueryChanging();
    void DoActiveUnionSubQueryChanged();
    void ReraiseThreadExceptions();
    bool IsQueryNameFree(const QString &Name) const;
    // Runs Set on the presets that Which selects (bit i: preset i, default first) in one context bracket.
    template <class F> void SetPresets(unsigned Which, F &&Set);

    std::unique_ptr<TvqBaseSQLContext> FContext;
    std::unique_ptr<TvqMetadataContainer> FMetadataContainer;
    TvqSubQueriesList FSubQueries;
    std::unique_ptr<TvqParametersList> FParameters;
    std::unique_ptr<TvqQueryStatistics> FQueryStatistics;
    TvqNodePtr<TvqQuery> FRootQuery;
    std::unique_ptr<TSQLSelectStatement> FQueryStatement;
    TvqSubQuery *FActiveSubQuery = nullptr;
    std::unique_ptr<TvqAddObjectFormOptions> FAddObjectFormOptions;
    std::unique_ptr<TvqTreeOptions> FTreeOptions;
    std::unique_ptr<TvqMetadataTreeOptions> FTreeOptionsMetadata;
    std::unique_ptr<TvqSelectListOptions> FSelectListOptions;
    std::unique_ptr<TvqFieldsListOptions> FFieldsListOptions;
    std::unique_ptr<TvqLinkOptions> FLinkOptions;
    std::unique_ptr<TvqOptionsView> FOptionsView;
    std::unique_ptr<TvqDesignPaneOptions> FDesignPaneOptions;
    std::unique_ptr<TvqDatasourceOptions> FDatasourceOptions;
    // In place, not apart: a builder is made per window and per loaded layout. Mutable: a const builder
    // still hands them out to subscribe to.
    mutable TvqNotificationEvent FSQLUpdatedEvent;
    mutable TvqNotificationEvent FBuilderFreeNotification;
    mutable TvqNotificationEvent FActiveSubQueryChangingEvent;
    mutable TvqNotificationEvent FActiveSubQueryChangedEvent;
    mutable TvqNotificationEvent FActiveUnionSubQueryChangingEvent;
    mutable TvqNotificationEvent FActiveUnionSubQueryChangedEvent;
    std::unique_ptr<TvqPopupMenu> FPopupMenu;
    std::vector<std::unique_ptr<TvqNodeControl>> FTrashList;
    QList<TvqNodeControl *> FProtectedControls;
    bool FFreeRequested = false;
    std::mutex FThreadErrorsLock;
    // A vector, not a deque: a deque allocates as it is made, and most builders never see a thread error.
    std::vector<std::exception_ptr> FThreadErrors;
    int FUpdateCount = 0;
    bool FControlsCreated = false;
    bool FDestroying = false;
    bool FAllowSleepMode = true;
    bool FParsingErrorOnUnknownObjects = false;
    bool FLoadJoinsFromWhereClause = true;
    bool FCanReorderDatasources = true;
    bool FTableChecksCountInCaption = false;
    bool FSleeping = false;
    bool FLoadingSQL = false;
    // The last text set selected nothing (PostgreSQL's bare SELECT, a "*" of no table): see IsEmptyQuery.
    bool FNothingAsRead = false;
    // The text of the model last let through, where FQueryStatement does not hold it (after a load): a
    // refused edit is undone to it.
    QString FAcceptedSQL;
    // The fields given to the model's lists by the change being delivered, those from stars apart.
    qsizetype FFieldsTaken = 0;
    qsizetype FStarFieldsTaken = 0;
    bool FUndoPending = false;
    QString FSleepingSQL;
    QString FLayoutXMLError;
    // The row the notice shown is about, or null.
    const TvqSelectItem *FNoticeSource = nullptr;
    bool FSettingSQL = false;
    bool FSubQueryChangingAnnounced = false;
    bool FSubQueryChangedPending = false;
    bool FUnionSubQueryChangingAnnounced = false;
    bool FUnionSubQueryChangedPending = false;
    int FQueryNameCounter = 1;
    TvqQueryPart FFilterTabsByActiveQueryPart{}; // vqqpQuery
};
