// The builder's option objects: settings with change notification. A batch of changes inside
// BeginUpdate/EndUpdate is delivered once; the builder and its panes subscribe to ChangeEvent. Image
// lists and pictures are held by resource name, so the model needs no image classes.
#pragma once

#include "builder/model/vqOptionTypes.h"
#include "sqlcore/ast/astMetadataOrder.h"
#include "sqlcore/common/vqUpdatablePersistent.h"

class TvqTreeOptions : public TvqUpdatablePersistent
{
    VQ_OPTION(bool, TreeVisible, true)
    VQ_OPTION(TColor, TreeColor, clWindow)
    VQ_OPTION(QString, UnionsNodeText, QStringLiteral("UNIONS"))
    VQ_OPTION(bool, ShowFields, true)
    VQ_OPTION(QString, FieldsNodeText, QStringLiteral("FIELDS"))
    VQ_OPTION(bool, ShowFrom, true)
    VQ_OPTION(QString, FromNodeText, QStringLiteral("FROM"))
    VQ_OPTION(QString, ImageList, QString())
    VQ_OPTION(int, QueriesImageIndex, -1)
    VQ_OPTION(int, FieldsImageIndex, -1)
    VQ_OPTION(int, FieldImageIndex, -1)
    VQ_OPTION(int, FromImageIndex, -1)
    VQ_OPTION(int, FromObjImageIndex, -1)
    VQ_OPTION(bool, ExpandQueryNodes, true)
    VQ_OPTION(bool, ExpandUnionsNodes, true)
    VQ_OPTION(bool, ExpandFieldsNodes, true)
    VQ_OPTION(bool, ExpandFromNodes, true)
public:
    int TreeWidth() const { return FTreeWidth; }
    // A negative width is ignored.
    void SetTreeWidth(int Value);
    // The width the user dragged the pane to: stored without a change report.
    void StoreTreeWidth(int Value) { FTreeWidth = qMax(Value, 0); }
    // Everything but TreeWidth, in one bracket.
    void Assign(const TPersistent *Source) override;

private:
    int FTreeWidth = 150;
};

enum TvqQBObjectsGroupingType {
    ogtNone,
    ogtDatabase,
    ogtType,
    ogtDatabaseSchema,
    ogtDatabaseType,
    ogtTypeDatabase,
    ogtDatabaseSchemaType,
    ogtDatabaseTypeSchema,
    ogtTypeDatabaseSchema
};

class TvqMetadataTreeOptions : public TvqUpdatablePersistent
{
    VQ_OPTION(bool, TreeVisible, true)
    VQ_OPTION(TColor, TreeColor, clWindow)
    VQ_OPTION(bool, ShowUserTables, true)
    VQ_OPTION(bool, ShowUserViews, true)
    VQ_OPTION(bool, ShowUserProcedures, true)
    VQ_OPTION(bool, ShowUserSynonyms, true)
    VQ_OPTION(bool, ShowSystemTables, false)
    VQ_OPTION(bool, ShowSystemViews, false)
    VQ_OPTION(bool, ShowSystemProcedures, false)
    VQ_OPTION(bool, ShowSystemSynonyms, false)
    VQ_OPTION(QString, TablesNodeName, QStringLiteral("Tables"))
    VQ_OPTION(QString, ViewsNodeName, QStringLiteral("Views"))
    VQ_OPTION(QString, ProceduresNodeName, QStringLiteral("Procedures"))
    VQ_OPTION(QString, SynonymsNodeName, QStringLiteral("Synonyms"))
    VQ_OPTION(TvqQBObjectsGroupingType, GroupingType, ogtDatabaseSchema)
    VQ_OPTION(TvqQBObjectsSortingType, SortingType, ostName)
    VQ_OPTION(QString, ImageList, QString())
    VQ_OPTION(int, DatabaseImageIndex, -1)
    VQ_OPTION(int, SchemaImageIndex, -1)
    VQ_OPTION(int, TablesNodeImageIndex, -1)
    VQ_OPTION(int, ViewsNodeImageIndex, -1)
    VQ_OPTION(int, ProceduresNodeImageIndex, -1)
    VQ_OPTION(int, SynonymsNodeImageIndex, -1)
    VQ_OPTION(int, UserTablesImageIndex, -1)
    VQ_OPTION(int, SystemTablesImageIndex, -1)
    VQ_OPTION(int, UserViewsImageIndex, -1)
    VQ_OPTION(int, SystemViewsImageIndex, -1)
    VQ_OPTION(int, UserProceduresImageIndex, -1)
    VQ_OPTION(int, SystemProceduresImageIndex, -1)
    VQ_OPTION(int, UserSynonymsImageIndex, -1)
    VQ_OPTION(int, SystemSynonymsImageIndex, -1)
    VQ_OPTION(int, DefaultExpandLevel, -1)
    VQ_OPTION(bool, HideSingleDatabaseNode, true)
public:
    int TreeWidth() const { return FTreeWidth; }
    void SetTreeWidth(int Value);
    // The width the user dragged the pane to: stored without a change report.
    void StoreTreeWidth(int Value) { FTreeWidth = qMax(Value, 0); }
    // Everything but TreeWidth, SynonymsNodeImageIndex, DefaultExpandLevel and HideSingleDatabaseNode.
    void Assign(const TPersistent *Source) override;

private:
    int FTreeWidth = 150;
};

class TvqSelectListOptions : public TvqUpdatablePersistent
{
    VQ_OPTION(bool, UseMSStyleGrouping, false)
    VQ_OPTION(bool, AcceptTabs, true)
    VQ_OPTION(bool, ShowToolbarColumn, false)
    VQ_OPTION(int, SelectColumnWidth, 40)
    VQ_OPTION(int, ExpressionColumnWidth, 100)
    VQ_OPTION(int, AggregateColumnWidth, 80)
    VQ_OPTION(int, AliasColumnWidth, 60)
    VQ_OPTION(int, SortTypeColumnWidth, 60)
    VQ_OPTION(int, SortOrderColumnWidth, 55)
    VQ_OPTION(int, GroupingColumnWidth, 70)
    VQ_OPTION(int, GroupingTypeColumnWidth, 80)
    VQ_OPTION(int, ConditionsTypeColumnWidth, 80)
    VQ_OPTION(int, ConditionsColumnWidth, 80)
    VQ_OPTION(bool, ShowNullOrderingInSortTypeColumn, false)
    VQ_OPTION(bool, CreateColumnAliasesFromAltNames, false)
    VQ_OPTION(bool, CreateColumnAliasesForUnnamedColumns, true)
    VQ_OPTION(bool, ResolveColumnNamingConflictsAutomatically, false)
    VQ_OPTION(QString, ToolbarImageUp, QStringLiteral("VQQBGRIDTOOLBAR_UP"))
    VQ_OPTION(QString, ToolbarImageDown, QStringLiteral("VQQBGRIDTOOLBAR_DOWN"))
    VQ_OPTION(QString, ToolbarImageInsert, QStringLiteral("VQQBGRIDTOOLBAR_INSERT"))
    VQ_OPTION(QString, ToolbarImageDelete, QStringLiteral("VQQBGRIDTOOLBAR_DELETE"))
    VQ_OPTION(QString, ToolbarImageCollapse, QStringLiteral("VQQBGRIDTOOLBAR_COLLAPSE"))
    VQ_OPTION(QString, ToolbarImageExpand, QStringLiteral("VQQBGRIDTOOLBAR_EXPAND"))
    VQ_OPTION(bool, OLEDragAndDrop, false)
public:
    // Write-only forms of the widths, never stored.
    void SetDefSelectColumnWidth(int Value) { SetSelectColumnWidth(Value); }
    void SetDefExpressionColumnWidth(int Value) { SetExpressionColumnWidth(Value); }
    void SetDefAggregateColumnWidth(int Value) { SetAggregateColumnWidth(Value); }
    void SetDefAliasColumnWidth(int Value) { SetAliasColumnWidth(Value); }
    void SetDefSortTypeColumnWidth(int Value) { SetSortTypeColumnWidth(Value); }
    void SetDefSortOrderColumnWidth(int Value) { SetSortOrderColumnWidth(Value); }
    void SetDefGroupingColumnWidth(int Value) { SetGroupingColumnWidth(Value); }
    void SetDefGroupingTypeColumnWidth(int Value) { SetGroupingTypeColumnWidth(Value); }
    void SetDefConditionsTypeColumnWidth(int Value) { SetConditionsTypeColumnWidth(Value); }
    void SetDefConditionColumnWidth(int Value) { SetConditionsColumnWidth(Value); }
    // The three flags, the three alias flags, the ten widths and OLEDragAndDrop, in one bracket.
    void Assign(const TPersistent *Source) override;
};

enum TvqLinkManipulations { lmAllow, lmDeny, lmAllowRelationsOnly };

class TvqLinkOptions : public TvqUpdatablePersistent
{
    VQ_OPTION(TvqLinkManipulations, LinkManipulations, lmAllow)
    VQ_OPTION(bool, CreateLinksFromRelations, true)
    VQ_OPTION(bool, CreateLinksByIdenticalFieldNames, false)
    VQ_OPTION(bool, LinkCompatibleTypesOnly, false)
public:
    // Stored without a change report: it decides only how new links are made.
    bool CreateWhereJoinsByDefault() const { return FCreateWhereJoinsByDefault; }
    void SetCreateWhereJoinsByDefault(bool Value) { FCreateWhereJoinsByDefault = Value; }
    void Assign(const TPersistent *Source) override;

private:
    bool FCreateWhereJoinsByDefault = false;
};

class TvqOptionsView : public TvqUpdatablePersistent
{
    VQ_OPTION(bool, SplitterResizeUpdate, true)
    VQ_OPTION(bool, TreeMargins, true)
public:
    void Assign(const TPersistent *Source) override;
};

class TvqDesignPaneOptions : public TvqUpdatablePersistent
{
    VQ_OPTION(int, LayoutHorzMargin, 20)
    VQ_OPTION(int, LayoutVertMargin, 10)
    VQ_OPTION(int, LayoutHorzInterval, 60)
    VQ_OPTION(int, LayoutVertInterval, 20)
public:
    void Assign(const TPersistent *Source) override;
};

class TvqDatasourceOptions : public TvqUpdatablePersistent
{
    VQ_OPTION(bool, ShowLinkedObjectsButton, true)
public:
    void Assign(const TPersistent *Source) override;
};

// The add-object dialog's size limits; the options object makes them 430 by 430.
class TvqAddObjectSizeConstraints : public TvqUpdatablePersistent
{
    VQ_OPTION(int, MinHeight, 342)
    VQ_OPTION(int, MinWidth, 294)
    VQ_OPTION(int, MaxHeight, 0)
    VQ_OPTION(int, MaxWidth, 0)
public:
    using TvqUpdatablePersistent::TvqUpdatablePersistent;
    void Assign(const TPersistent *Source) override;
};

class TvqAddObjectFormOptions : public TvqUpdatablePersistent
{
    VQ_OPTION(bool, Enabled, true)
    VQ_OPTION(bool, ShowAsModal, true)
    VQ_OPTION(TPosition, Position, poMainFormCenter)
    VQ_OPTION(TViewStyle, ListViewStyle, vsList)
    VQ_OPTION(QString, ImageListSmall, QString())
    VQ_OPTION(QString, ImageListLarge, QString())
    VQ_OPTION(int, ImageIndexTables, -1)
    VQ_OPTION(int, ImageIndexViews, -1)
    VQ_OPTION(int, ImageIndexProcs, -1)
    VQ_OPTION(int, ImageIndexSynonyms, -1)
    VQ_OPTION(int, ImageIndexQueries, -1)
    VQ_OPTION(bool, TablesVisible, true)
    VQ_OPTION(bool, ViewsVisible, true)
    VQ_OPTION(bool, ProceduresVisible, true)
    VQ_OPTION(bool, SynonymsVisible, true)
public:
    TvqAddObjectFormOptions();
    ~TvqAddObjectFormOptions() override;

    TvqAddObjectSizeConstraints *Constraints() const { return FConstraints.get(); }
    void SetConstraints(const TvqAddObjectSizeConstraints *Value);
    // The open dialog's size when the dialog reports one, else the stored value.
    int Width() const;
    int Height() const;
    // Stores the value and reports the change (the dialog applies it); a dialog that ended with another
    // size (its constraints) has the last word.
    void SetWidth(int Value);
    void SetHeight(int Value);
    // Set by the dialog while it is open: its current size.
    std::function<bool(int &Width, int &Height)> DialogSize;
    void Assign(const TPersistent *Source) override;

private:
    std::unique_ptr<TvqAddObjectSizeConstraints> FConstraints;
    int FWidth = 294;
    int FHeight = 342;
};
