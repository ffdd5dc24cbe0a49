/*
 * Connects the field rows of a datasource box to the query model. A check mark or double click
 * edits the select list of the datasource's union block, with host events that can refuse the
 * change. A press followed by enough movement starts a drag through the host's controller, which
 * then calls back into DragOverFrom and DropFrom of the list under the pointer. That list creates
 * a link when the source is a list on the same pane, and passes other drags on to its pane.
 * Painting walks the builder's column options from left to right.
 */
#include "builder/design/vqQBFieldsList.h"

#include "builder/design/vqQBCanvas.h"
#include "builder/design/vqQBDataSourceControl.h"
#include "builder/design/vqQBDesignHost.h"
#include "builder/design/vqQBWorkArea.h"
#include "builder/model/vqControlInterfaces.h"
#include "builder/model/vqDatasource.h"
#include "builder/model/vqFieldsListOptions.h"
#include "builder/model/vqLink.h"
#include "builder/model/vqOptions.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqSelectItem.h"
#include "builder/model/vqSelectList.h"
#include "builder/model/vqUnionSubQuery.h"
#include "builder/model/vqUpdateBracket.h"
#include "sqlcore/ast/astQualifiedName.h"
#include "sqlcore/ast/astTokens.h"
#include "sqlcore/common/vqFieldTypes.h"
#include "sqlcore/metadata/vqMetadataField.h"
#include "sqlcore/metadata/vqMetadataObject.h"
#include "sqlcore/metadata/vqMetadataRelation.h"
#include "sqlcore/parser/vqSQLContext.h"
#include "sqlcore/parser/vqSyntaxProvider.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

// A null field, a field without a name and a name with no parts all give an empty string, so
// callers can pass the null field of the "*" row straight in.
QString TvqQueryBuilderDatasourceFieldsList::FieldName(const TvqMetadataField *Field)
{
    return Field && Field->Name() && Field->Name()->GetCount() > 0 ? Field->Name()->GetItem(0)->Text()
                                                                   : QString();
}

TvqQueryBuilderDatasourceFieldsList::TvqQueryBuilderDatasourceFieldsList(
    TvqQueryBuilderDataSourceControl *Box)
    : TvqCheckListBox(Box), FBox(Box)
{
    setObjectName(QStringLiteral("FieldsList"));
}

TvqMetadataField *TvqQueryBuilderDatasourceFieldsList::Field(int Index) const
{
    // The row's object is cast without a check, so a row may carry only a TvqMetadataField or
    // null. An index out of range also gives null, which callers cannot tell from the "*" row by
    // this result alone.
    return Index >= 0 && Index < Count() ? static_cast<TvqMetadataField *>(Item(Index).Object) : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Drawing

QString TvqQueryBuilderDatasourceFieldsList::TypeText(const TvqMetadataField *Field) const
{
    if (!Field)
        return QString();
    // Lowered before the provider is asked and before the case option applies: "VARCHAR" with size
    // 50 becomes "varchar(50)", and ftcCapitalize then makes it "Varchar(50)".
    QString Text = Field->FieldTypeName().toLower();
    TvqBaseSyntaxProvider *Provider =
        FBox->Datasource()->Context() ? FBox->Datasource()->Context()->SyntaxProvider() : nullptr;
    // A field without a type name shows the name of its type code, with no size or precision
    // added.
    if (Text.isEmpty()) {
        Text = FieldTypeToName(Field->FieldType());
    } else if (Field->Precision() != 0 && Provider && Provider->IsDecimalType(Text)) {
        // A precision counts only for types the provider calls decimal, giving for example
        // "decimal(10,2)". Without a provider, or for other types, the size branch below decides.
        Text += QStringLiteral("(%1,%2)").arg(Field->Precision()).arg(Field->Scale());
    } else if (Field->Size() != 0 && !(Provider && Provider->IsSizelessType(Text))) {
        // Without a provider no type is known to be sizeless, so a nonzero size is shown.
        Text += QStringLiteral("(%1)").arg(Field->Size());
    }
    switch (FBox->Host()->Builder()->FieldsListOptions()->TypeColumnOptions()->FieldTypeCase()) {
    case ftcCapitalize:
        return Text.left(1).toUpper() + Text.mid(1);
    case ftcLowerCase:
        return Text.toLower();
    case ftcUpperCase:
        return Text.toUpper();
    }
    return Text;
}

void TvqQueryBuilderDatasourceFieldsList::DrawItem(QPainter *Painter, int Index, const QRect &Rect,
                                                   bool Selected)
{
    if (FBox->Destroying() || Index < 0)
        return;
    const TvqFieldsListOptions *Options = FBox->Host()->Builder()->FieldsListOptions();
    const TvqMetadataField *Field = this->Field(Index);
    const bool Key = Field && Field->PrimaryKey();
    // The pen color on entry stands for the row's state. It is read before the cells set pens of
    // their own, and TextCell uses it for clNone and clDefault.
    const QColor StateColor = Painter->pen().color();
    int Left = Rect.left();
    // Draws one cell at Left and moves Left past it. With margin 2, column width 50 and a text 70
    // wide, an Always cell takes 2 + 70 = 72, while another cell keeps its fixed 50. With column
    // width 0 the other cell takes 70 + 2 + 1 = 73, or no room at all when the text is empty.
    auto TextCell = [&](const QString &Raw, const TvqFieldsListBaseTextColumnOptions *Column,
                        TFontStyles Style, TColor Color, bool Always) {
        // Prefix and suffix go only around real text, so an empty value does not leave a pair of
        // bare brackets or the like.
        const QString Text = Raw.isEmpty() ? Raw : Column->Prefix() + Raw + Column->Suffix();
        QFont Font = FBox->Host()->Settings().TableFont;
        Font.setBold(Style & fsBold);
        Font.setItalic(Style & fsItalic);
        Font.setUnderline(Style & fsUnderline);
        Font.setStrikeOut(Style & fsStrikeOut);
        Painter->setFont(Font);
        const QFontMetrics M(Font);
        const int TextWidth = M.horizontalAdvance(Text);
        int Width;
        if (Always)
            Width = Column->Margin() + qMax(TextWidth, Column->Width());
        else if (Column->Width() == 0 && Text.isEmpty())
            return;
        else
            Width = Column->Width() ? Column->Width() : TextWidth + Column->Margin() + 1;
        Painter->setPen(Color == clNone || Color == clDefault ? StateColor : vqColorToQColor(Color));
        const QRect Cell(Left, Rect.top(), Width, Rect.height());
        WideTextRect(Painter, Cell, Left + Column->Margin(), Rect.top() + (Rect.height() - M.height()) / 2,
                     Text);
        Left += Width;
    };
    for (TvqFieldsListBaseColumnOptions *Column : Options->SortedColumns()) {
        if (!Column->Visible())
            continue;
        // Limits font and pen changes to this column. Left is a plain local and keeps its new
        // value after the restore, which is what places the next column.
        Painter->save();
        if (auto *Mark = dynamic_cast<TvqFieldsListMarkColumnOptions *>(Column)) {
            const QPixmap &Icon = vqBuilderBitmap(Mark->PKIcon());
            const int Width = Mark->Width() ? Mark->Width() : Icon.width();
            if (Width > 0) {
                // Only key rows get the icon, but Left advances for the other rows too, so the
                // columns after the mark line up.
                if (Key && !Icon.isNull())
                    Painter->drawPixmap(Left + (Width - Icon.width()) / 2 + Mark->Margin(),
                                        Rect.top() + (Rect.height() - Icon.height()) / 2, Icon);
                Left += Width;
            }
        } else if (auto *Name = dynamic_cast<TvqFieldsListNameColumnOptions *>(Column)) {
            const QString Text = Field ? Item(Index).Text : QStringLiteral("*");
            TextCell(Text, Name, Key ? Name->PKFontStyle() : Name->FontStyle(),
                     Key ? Name->PKFontColor() : Name->FontColor(), true);
        } else if (auto *Type = dynamic_cast<TvqFieldsListTypeColumnOptions *>(Column)) {
            // On a selected row clNone makes TextCell use the pen color of the row's state instead
            // of the column's own color; the description column does the same.
            TextCell(TypeText(Field), Type, Type->FontStyle(), Selected ? clNone : Type->FontColor(), false);
        } else if (auto *Description = dynamic_cast<TvqFieldsListDescriptionColumnOptions *>(Column)) {
            const QString Text = !Field                               ? QString()
                                 : Description->ShowLongDescription() ? Field->LongDescription()
                                                                      : Field->ShortDescription();
            TextCell(Text, Description, Description->FontStyle(),
                     Selected ? clNone : Description->FontColor(), false);
        }
        Painter->restore();
    }
}

// ---------------------------------------------------------------------------------------------------
// Check marks and rows

void TvqQueryBuilderDatasourceFieldsList::ToggleRow(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    // The mark flips first because ClickCheck reads the new state from the row.
    SetChecked(Index, !Checked(Index));
    ClickCheck(Index);
}

// Brings the select list in line with a mark that has already changed. Without a union block it
// does nothing and the mark stays as it is.
void TvqQueryBuilderDatasourceFieldsList::ClickCheck(int Index)
{
    TvqDesignHost *Host = FBox->Host();
    TvqDatasource *D = FBox->Datasource();
    TvqUnionSubQuery *Block = D->UnionSubQuery();
    if (!Block)
        return;
    Host->SelectInStructureTree(D);
    TvqMetadataField *F = Field(Index);
    const QString Name = FieldName(F);
    const bool Check = Checked(Index);
    TvqSelectList *List = Block->SelectList();
    bool Allow = true;
    // The change and its events share one update bracket on the list. A return in here leaves only
    // the lambda, so a refusal reaches the code below through Allow.
    vqInUpdate(List, [&] {
        if (Check) {
            Allow = Host->DoDatasourceFieldAdding(D, F);
            if (!Allow)
                return;
            // A row that already exists for the field is reused, so checking a field that sits in
            // the list without output does not add a second row.
            TvqSelectItem *Row = List->FindField(D, Name);
            if (!Row)
                Row = List->AddField(D, Name);
            if (Row)
                Row->EditOutput(true);
            Host->DoDatasourceFieldAdded(D, F, Row);
        } else {
            // The handler is optional. When none is set, Allow stays true and the removal goes
            // ahead.
            if (Host->OnDatasourceFieldRemoving)
                Host->OnDatasourceFieldRemoving(Host, Block, D, F, Allow);
            if (!Allow)
                return;
            List->RemoveField(D, Name);
            if (Host->OnDatasourceFieldRemoved)
                Host->OnDatasourceFieldRemoved(Host, Block, D, F);
        }
    });
    // A refused change leaves the model as it was: the check mark goes back at once.
    if (!Allow)
        SetChecked(Index, !Check);
}

void TvqQueryBuilderDatasourceFieldsList::ItemDoubleClicked(int Index)
{
    AddRowForField(Index);
}

// Unlike ClickCheck, this does not look for an existing row, so repeated double clicks ask for a
// new row each time. The adding event is asked before the bracket opens, and a refusal leaves the
// list untouched.
void TvqQueryBuilderDatasourceFieldsList::AddRowForField(int Index)
{
    TvqDesignHost *Host = FBox->Host();
    TvqDatasource *D = FBox->Datasource();
    TvqUnionSubQuery *Block = D->UnionSubQuery();
    if (!Block || Index < 0 || Index >= Count())
        return;
    TvqMetadataField *F = Field(Index);
    if (!Host->DoDatasourceFieldAdding(D, F))
        return;
    TvqSelectList *List = Block->SelectList();
    TvqSelectItem *Row = nullptr;
    vqInUpdate(List, [&] {
        Row = List->AddField(D, FieldName(F));
        if (Row)
            Row->EditOutput(true);
    });
    // The grid can only be moved once the row has been added; without a row, or without a grid as
    // the list's first control, the position stays.
    if (auto *Grid = dynamic_cast<IvqSelectListControl *>(List->GetControl(0)); Grid && Row) {
        Grid->SetRowIndex(List->IndexOf(Row));
        Grid->SetColIndex(1);
    }
    // Sent after the bracket has closed, with a null Row when AddField returned none.
    Host->DoDatasourceFieldAdded(D, F, Row);
}

// ---------------------------------------------------------------------------------------------------
// Mouse, keys, field drags

void TvqQueryBuilderDatasourceFieldsList::mousePressEvent(QMouseEvent *Event)
{
    // Recorded for whichever button was pressed; mouseMoveEvent discards it when the left button
    // is not down.
    FDragStartPoint = Event->position().toPoint();
    FBox->BringToFront();
    setFocus(Qt::MouseFocusReason);
    TvqCheckListBox::mousePressEvent(Event);
    FBox->Host()->SelectInStructureTree(FBox->Datasource());
}

void TvqQueryBuilderDatasourceFieldsList::mouseMoveEvent(QMouseEvent *Event)
{
    TvqDragController *Controller = FBox->Host()->DragController();
    // This widget keeps the mouse for the whole drag, so the controller gets screen coordinates
    // and looks up the widget under the pointer itself.
    if (FDragging) {
        Controller->MouseMove(Event->globalPosition().toPoint());
        return;
    }
    if (!(Event->buttons() & Qt::LeftButton)) {
        FDragStartPoint = QPoint(-1, -1);
        return;
    }
    // A negative x means that no press is waiting to become a drag. The drag also needs a current
    // row, because the drop side reads the dragged field from ItemIndex.
    if (FDragStartPoint.x() < 0 || ItemIndex() < 0)
        return;
    const QPoint D = Event->position().toPoint() - FDragStartPoint;
    // Squares are compared to avoid a root, and the limit itself does not count: at a threshold of
    // 10, a move of (6, 8) gives 100 and waits, while (7, 8) gives 113 and starts the drag.
    const int Threshold = QApplication::startDragDistance();
    if (D.x() * D.x() + D.y() * D.y() <= Threshold * Threshold)
        return;
    TvqDesignHost *Host = FBox->Host();
    bool Allow = true;
    if (Host->OnBeforeDatasourceFieldDrag)
        Host->OnBeforeDatasourceFieldDrag(Host, FBox->Datasource()->UnionSubQuery(), FBox->Datasource(),
                                          Field(ItemIndex()), Allow);
    // Cleared whatever the handler answered, so a refused drag is not asked about again on every
    // further move, only after the next press.
    FDragStartPoint = QPoint(-1, -1);
    if (!Allow)
        return;
    Controller->BeginDrag(this);
    FDragging = true;
}

void TvqQueryBuilderDatasourceFieldsList::mouseReleaseEvent(QMouseEvent *Event)
{
    FDragStartPoint = QPoint(-1, -1);
    if (!FDragging)
        return;
    // Reset before the controller runs the drop, so mouse events that arrive while its handlers
    // run are not taken as part of the drag.
    FDragging = false;
    FBox->Host()->DragController()->MouseRelease(Event->globalPosition().toPoint());
}

void TvqQueryBuilderDatasourceFieldsList::keyPressEvent(QKeyEvent *Event)
{
    // Delete without a modifier releases the whole box, not the current row; with a modifier the
    // key goes to the base class.
    if (Event->key() == Qt::Key_Delete && Event->modifiers() == Qt::NoModifier) {
        FBox->Release();
        return;
    }
    // Handled here and not passed on, so one key press toggles the row once.
    if (Event->key() == Qt::Key_Space && ItemIndex() >= 0) {
        ToggleRow(ItemIndex());
        return;
    }
    TvqCheckListBox::keyPressEvent(Event);
}

void TvqQueryBuilderDatasourceFieldsList::contextMenuEvent(QContextMenuEvent *Event)
{
    FBox->ShowPopup(Event->globalPos());
}

void TvqQueryBuilderDatasourceFieldsList::focusInEvent(QFocusEvent *Event)
{
    // The base class handles the focus change first; then the box shows its linked-objects button
    // and repaints, as focusOutEvent does in reverse.
    TvqCheckListBox::focusInEvent(Event);
    FBox->ShowLinkedObjectsButton();
    FBox->update();
}

void TvqQueryBuilderDatasourceFieldsList::focusOutEvent(QFocusEvent *Event)
{
    TvqCheckListBox::focusOutEvent(Event);
    FBox->HideLinkedObjectsButton();
    FBox->update();
}

namespace {

// Compares only the first part of each name, by the rules of the SQL context. A missing or empty
// name matches nothing, not even another empty one.
bool SameOwnName(TastContextBase *Context, const TSQLQualifiedName *A, const TSQLQualifiedName *B)
{
    return A && B && A->GetCount() > 0 && B->GetCount() > 0 &&
           Context->CompareNameParts(*A->GetItem(0), *B->GetItem(0)) == 0;
}

// A relation of Key's object to Child's object joining KeyField and ChildField at the same position.
TvqMetadataRelation *RelationBetween(TastContextBase *Context, TvqMetadataObject *Key,
                                     const TvqMetadataField *KeyField, TvqMetadataObject *Child,
                                     const TvqMetadataField *ChildField)
{
    TvqMetadataRelationsList *Relations = Key ? Key->Relations() : nullptr;
    if (!Relations)
        return nullptr;
    for (int I = 0; I < Relations->GetCount(); ++I) {
        TvqMetadataRelation *R = Relations->GetRelation(I);
        if (R->GetChildObject() != Child)
            continue;
        // Key and child fields pair by position: with keys (a, b) and children (x, y), a with x
        // matches and a with y does not. One matching pair is enough, even when the relation has
        // more, and the shorter list sets the limit.
        for (int K = 0; K < R->KeyFields()->GetCount() && K < R->ChildFields()->GetCount(); ++K)
            if (SameOwnName(Context, R->KeyFields()->GetItem(K), KeyField->Name()) &&
                SameOwnName(Context, R->ChildFields()->GetItem(K), ChildField->Name()))
                return R;
    }
    return nullptr;
}

} // namespace

TvqMetadataRelation *
TvqQueryBuilderDatasourceFieldsList::FindRelation(TvqQueryBuilderDatasourceFieldsList *Source,
                                                  int Index) const
{
    TvqDatasource *SD = Source->Box()->Datasource();
    TvqDatasource *TD = FBox->Datasource();
    const TvqMetadataField *S = Source->Field(Source->ItemIndex());
    const TvqMetadataField *T = Field(Index);
    TvqMetadataObject *SO = SD->GetMetadataObject();
    TvqMetadataObject *TO = TD->GetMetadataObject();
    if (!S || !T || !SO || !TO || !TD->Context())
        return nullptr;
    // Tries the source as the key side first, then the target, so the direction of the drag does
    // not decide whether a relation is found.
    if (TvqMetadataRelation *R = RelationBetween(TD->Context(), SO, S, TO, T))
        return R;
    return RelationBetween(TD->Context(), TO, T, SO, S);
}

// Judges the source list's current row against row Index here. Both datasources must differ and
// both rows must carry a field, which rules out the "*" row.
bool TvqQueryBuilderDatasourceFieldsList::CanLink(TvqQueryBuilderDatasourceFieldsList *Source,
                                                  int Index) const
{
    TvqDatasource *SD = Source->Box()->Datasource();
    TvqDatasource *TD = FBox->Datasource();
    TvqMetadataField *S = Source->Field(Source->ItemIndex());
    TvqMetadataField *T = Field(Index);
    TvqUnionSubQuery *Block = TD->UnionSubQuery();
    if (Index < 0 || SD == TD || !S || !T || !Block)
        return false;
    // Looks in both directions, so a link made by dragging the other way also counts as existing.
    bool Accept = !Block->FindLink(SD, FieldName(S), TD, FieldName(T)) &&
                  !Block->FindLink(TD, FieldName(T), SD, FieldName(S));
    const TvqLinkOptions *Options = FBox->Host()->Builder()->LinkOptions();
    TvqMetadataRelation *Relation = FindRelation(Source, Index);
    if (Options->LinkManipulations() == lmDeny)
        Accept = false;
    else if (Options->LinkManipulations() == lmAllowRelationsOnly && !Relation)
        Accept = false;
    if (Accept && Options->LinkCompatibleTypesOnly() && S->FieldType() != T->FieldType())
        Accept = false;
    TvqDesignHost *Host = FBox->Host();
    // Asked only after the rules above have passed, so the handler can refuse a link but cannot
    // allow one that they ruled out.
    if (Accept && Host->OnLinkDragOver)
        Host->OnLinkDragOver(Host, Block, SD, S, TD, T, Relation, Accept);
    return Accept;
}

bool TvqQueryBuilderDatasourceFieldsList::DragOverFrom(QWidget *Source, QPoint Pos)
{
    auto *List = qobject_cast<TvqQueryBuilderDatasourceFieldsList *>(Source);
    // Anything but a field list of the same pane, such as an object from outside, is the pane's
    // business. The position is mapped because the pane expects its own coordinates.
    if (!List || List->Box()->WorkArea() != FBox->WorkArea()) {
        TvqQueryBuilderWorkArea *Area = FBox->WorkArea();
        return Area && Area->DragOverFrom(Source, vqMapWidgetPoint(this, Area, Pos));
    }
    // Pos is relative to this widget, while rows are looked up in viewport coordinates. CanLink
    // refuses a negative index.
    return CanLink(List, ItemAtPos(viewport()->mapFrom(this, Pos)));
}

void TvqQueryBuilderDatasourceFieldsList::DragLeaveFrom(QWidget *Source)
{
    // What the box handed to its pane leaves the pane too.
    auto *List = qobject_cast<TvqQueryBuilderDatasourceFieldsList *>(Source);
    // The same test as in DragOverFrom, so the pane hears of a leave only for drags that were
    // handed to it.
    if (!List || List->Box()->WorkArea() != FBox->WorkArea())
        if (TvqQueryBuilderWorkArea *Area = FBox->WorkArea())
            Area->DragLeaveFrom(Source);
}

void TvqQueryBuilderDatasourceFieldsList::DropFrom(QWidget *Source, QPoint Pos)
{
    auto *List = qobject_cast<TvqQueryBuilderDatasourceFieldsList *>(Source);
    if (!List || List->Box()->WorkArea() != FBox->WorkArea()) {
        if (TvqQueryBuilderWorkArea *Area = FBox->WorkArea())
            Area->DropFrom(Source, vqMapWidgetPoint(this, Area, Pos));
        return;
    }
    // The row is worked out again from Pos. CanLink is not repeated here, since the controller's
    // Drop runs DragOverFrom at the same position just before.
    const int Index = ItemAtPos(viewport()->mapFrom(this, Pos));
    TvqDatasource *SD = List->Box()->Datasource();
    TvqDatasource *TD = FBox->Datasource();
    TvqMetadataField *S = List->Field(List->ItemIndex());
    TvqMetadataField *T = Field(Index);
    TvqUnionSubQuery *Block = TD->UnionSubQuery();
    if (!S || !T || !Block)
        return;
    // The source of the drag becomes the left side of the link and this list the right side.
    Block->CreateLinkIfAllowed(SD, FieldName(S), TD, FieldName(T), FindRelation(List, Index));
}
