// TvqAddObjectForm: "Add new object", the tables, views, procedures and synonyms of the metadata
// container on four tabs, optionally filtered by database or schema; the selected ones are added to the
// active SELECT block.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TSQLQualifiedName;
class TvqMetadataContainer;
class TvqMetadataObject;
class TvqQBLocalizerForm;
class TObject;
class TvqQueryBuilder;

class TvqAddObjectForm : public QDialog
{
    Q_OBJECT
public:
    // Builder and Container outlive the form. Applies the builder's AddObjectFormOptions and opens on
    // the tables tab.
    TvqAddObjectForm(TvqQueryBuilder *Builder, TvqMetadataContainer *Container, QWidget *Parent = nullptr);
    ~TvqAddObjectForm() override;

    // Fills the filter and the lists, then shows the form modally (through TvqDialogHooks) and answers
    // the result; ShowModeless fills the same way and shows the form without waiting.
    int ShowModal();
    void ShowModeless();

    // The kinds of the four tabs, in tab order.
    enum TObjectKind { okTables, okViews, okProcedures, okSynonyms };
    static constexpr int KindCount = 4;

    void ApplyOptions();
    // The database and schema names of the container's objects, under "(All objects)"; the chosen one
    // stays chosen when it is still there.
    void FillSchemas();
    void FillLists();
    // Adds the selected objects of the active tab to the builder's active SELECT block.
    void AddSelected();

    QTabWidget *Pages() const { return FPages; }
    // The list of a kind, and its tab page (not in the tab widget when the options hide it).
    QTreeWidget *List(TObjectKind Kind) const { return FLists[Kind]; }
    QWidget *Page(TObjectKind Kind) const { return FPageWidgets[Kind]; }
    QComboBox *SchemasCombo() const { return FSchemas; }
    QPushButton *AddButton() const { return FAdd; }
    QPushButton *CloseButton() const { return FClose; }
    TvqQBLocalizerForm *Localizer() const { return FLocalizer.get(); }
    // The metadata object behind a list item.
    static TvqMetadataObject *ItemObject(const QTreeWidgetItem *Item);

protected:
    void hideEvent(QHideEvent *Event) override;

private:
    // The options changed (the application set them while the form exists): applied at once.
    void OptionsChanged(TObject *Sender);
    void FillList(TObjectKind Kind, const std::vector<TvqMetadataObject *> &Objects);
    // Null for "(All objects)", nothing chosen, or an index past the list.
    const TSQLQualifiedName *SelectedFilter() const;
    bool PassesFilter(const TSQLQualifiedName *FullName) const;
    QString ItemCaption(TvqMetadataObject *Object, const TSQLQualifiedName *Filter) const;
    QTreeWidget *ActiveList() const;
    void UpdateAddButton();
    // Moves the form where the options' Position says, before it is shown.
    void PlaceForm();
    void ConnectListHandlers(bool Connect);
    void SchemasChanged();
    void LocalizeColumns();
    void StoreSize();

    TvqQueryBuilder *FBuilder;
    TvqMetadataContainer *FContainer;
    std::vector<std::unique_ptr<TSQLQualifiedName>> FFilterNames;
    std::unique_ptr<TvqQBLocalizerForm> FLocalizer;
    QTabWidget *FPages;
    QWidget *FPageWidgets[KindCount];
    QTreeWidget *FLists[KindCount];
    QLabel *FInstruction;
    QComboBox *FSchemas;
    QPushButton *FAdd;
    QPushButton *FClose;
    bool FListHandlersConnected = false;
    bool FSchemasHandlerConnected = false;
};

// The builder's add-object dialog over Parent: made on first use and kept in Form, shown modally or
// not as the AddObjectFormOptions say (the design pane's "Add Object").
void vqShowAddObjectDialog(TvqQueryBuilder *Builder, QWidget *Parent,
                           std::unique_ptr<TvqAddObjectForm> &Form);
