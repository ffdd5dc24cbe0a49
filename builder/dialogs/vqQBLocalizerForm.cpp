/*
 * Reads and writes the texts of a form's controls through component paths, so that a form can
 * change language while it exists. StoreDefaults first records the built-in texts, and DoLocalize
 * then translates from those records and writes the results back. Both resolve their paths with
 * vqResolveComponentPath and skip a path that finds no object. ReadText and WriteText must choose
 * the same target for a property, or a stored default would return to the wrong place.
 */
#include "builder/dialogs/vqQBLocalizerForm.h"

#include "sqlcore/common/vqLanguageManager.h"
#include "sqlcore/common/vqLanguageSource.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QWidget>

namespace {

// Decides between the string list and the single text handling; StoreDefaults and DoLocalize both
// ask here, so a default is read back in the form it was stored.
bool IsListProperty(const QString &Property)
{
    return Property == u"Items";
}

// The tab widget that shows Page as one of its tabs, with the tab's index.
QTabWidget *OwningTabWidget(QWidget *Page, int &Index)
{
    // QTabWidget keeps its pages in an inner widget, so the tab widget is not the page's direct
    // parent and the search has to climb.
    for (QWidget *W = Page->parentWidget(); W; W = W->parentWidget())
        if (auto *Tabs = qobject_cast<QTabWidget *>(W)) {
            // The nearest tab widget settles the answer. A control deeper inside a page has index
            // -1 there and gets null, so it is not mistaken for the page.
            Index = Tabs->indexOf(Page);
            return Index >= 0 ? Tabs : nullptr;
        }
    return nullptr;
}

// Turns "Text" into "text" or "PlaceholderText" into "placeholderText", as Qt property names start
// in lower case.
QByteArray QtPropertyName(const QString &Property)
{
    QString Name = Property;
    if (!Name.isEmpty())
        Name[0] = Name[0].toLower();
    return Name.toLatin1();
}

QString ReadText(QObject *Object, QWidget *Form, const QString &Property)
{
    auto *W = qobject_cast<QWidget *>(Object);
    if (Property == u"Caption") {
        // A window's caption is its title, so this test comes before those for control classes.
        if (W == Form || (W && W->isWindow()))
            return W->windowTitle();
        if (auto *B = qobject_cast<QAbstractButton *>(Object))
            return B->text();
        if (auto *L = qobject_cast<QLabel *>(Object))
            return L->text();
        if (auto *G = qobject_cast<QGroupBox *>(Object))
            return G->title();
        if (auto *A = qobject_cast<QAction *>(Object))
            return A->text();
        // Reached after the classes with a caption of their own, so a label or group box used as a
        // tab page answers with its own text, not with the tab's.
        int Index = -1;
        if (W)
            if (QTabWidget *Tabs = OwningTabWidget(W, Index))
                return Tabs->tabText(Index);
        return Object->property("text").toString();
    }
    if (Property == u"Hint")
        return Object->property("toolTip").toString();
    // A property the object lacks gives an invalid variant and thus an empty string.
    return Object->property(QtPropertyName(Property)).toString();
}

void WriteText(QObject *Object, QWidget *Form, const QString &Property, const QString &Value)
{
    auto *W = qobject_cast<QWidget *>(Object);
    if (Property == u"Caption") {
        if (W == Form || (W && W->isWindow()))
            W->setWindowTitle(Value);
        else if (auto *B = qobject_cast<QAbstractButton *>(Object))
            B->setText(Value);
        else if (auto *L = qobject_cast<QLabel *>(Object))
            L->setText(Value);
        else if (auto *G = qobject_cast<QGroupBox *>(Object))
            G->setTitle(Value);
        else if (auto *A = qobject_cast<QAction *>(Object))
            A->setText(Value);
        else {
            // The order of the tests is the same as in ReadText.
            int Index = -1;
            QTabWidget *Tabs = W ? OwningTabWidget(W, Index) : nullptr;
            if (Tabs)
                Tabs->setTabText(Index, Value);
            else
                Object->setProperty("text", Value);
        }
        return;
    }
    if (Property == u"Hint") {
        Object->setProperty("toolTip", Value);
        return;
    }
    // For a name the class does not declare, Qt stores a dynamic property on the object and
    // nothing visible changes.
    Object->setProperty(QtPropertyName(Property), Value);
}

QStringList ReadItems(QObject *Object)
{
    // Stays empty for an object that is neither a combo box nor a list widget.
    QStringList Items;
    if (auto *C = qobject_cast<QComboBox *>(Object)) {
        for (int I = 0; I < C->count(); ++I)
            Items.append(C->itemText(I));
    } else if (auto *L = qobject_cast<QListWidget *>(Object)) {
        for (int I = 0; I < L->count(); ++I)
            Items.append(L->item(I)->text());
    }
    return Items;
}

// Relabels the existing items in place, so the selection and item data stay.
void WriteItems(QObject *Object, const QStringList &Items)
{
    if (auto *C = qobject_cast<QComboBox *>(Object)) {
        // The shorter of the two lists sets the limit: with three items and two texts the third
        // item keeps its label, and surplus texts are ignored.
        for (int I = 0; I < C->count() && I < Items.size(); ++I)
            C->setItemText(I, Items[I]);
    } else if (auto *L = qobject_cast<QListWidget *>(Object)) {
        for (int I = 0; I < L->count() && I < Items.size(); ++I)
            L->item(I)->setText(Items[I]);
    }
}

} // namespace

// For "pButtons.bOk.Caption" the walk goes from Form to pButtons to bOk and Property receives
// "Caption". A path of one part, such as "Caption", answers Form itself. A step that finds nothing
// ends the walk with null, though Property is already set by then.
QObject *vqResolveComponentPath(QWidget *Form, const QString &Path, QString *Property)
{
    const QStringList Parts = Path.split(u'.');
    if (Property)
        *Property = Parts.last();
    QObject *Current = Form;
    for (qsizetype I = 0; I + 1 < Parts.size() && Current; ++I) {
        // A direct child first, as the path follows the control tree; a deeper one where a container
        // keeps its pages inside a widget of its own (the pages of a tab widget).
        QObject *Next = Current->findChild<QObject *>(Parts[I], Qt::FindDirectChildrenOnly);
        if (!Next)
            Next = Current->findChild<QObject *>(Parts[I]);
        Current = Next;
    }
    return Current;
}

TvqQBLocalizerForm::TvqQBLocalizerForm(QWidget *Form, TvqQBLanguageManager *Manager)
    : TvqQBLocalizerBase(Manager), FForm(Form)
{
}

// The class name comes from Qt's meta object, so a form class without Q_OBJECT would share the
// section of its base class.
QString TvqQBLocalizerForm::GetSectionName() const
{
    return QString::fromLatin1(FForm->metaObject()->className());
}

// Must see the form before its first translation, or a translated text would be recorded as the
// built-in one.
void TvqQBLocalizerForm::StoreDefaults()
{
    for (const QString &Path : FProperties) {
        QString Property;
        QObject *Object = vqResolveComponentPath(FForm, Path, &Property);
        if (!Object)
            continue;
        if (IsListProperty(Property))
            StoreDefaultStrings(Path, ReadItems(Object));
        else
            StoreDefaultWide(Path, ReadText(Object, FForm, Property));
    }
}

void TvqQBLocalizerForm::DoLocalize()
{
    // Qt fonts cover every script, so of the language's character set and direction only the
    // direction matters here; child widgets inherit it from the form.
    const TvqQBLanguageSourceBase *Source = Manager() ? Manager()->CurrentSource() : nullptr;
    // Without a manager or a current source the form is laid out left to right, which also undoes
    // an earlier right-to-left language.
    FForm->setLayoutDirection(Source && Source->RightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    for (const QString &Path : FProperties) {
        QString Property;
        QObject *Object = vqResolveComponentPath(FForm, Path, &Property);
        if (!Object)
            continue;
        if (IsListProperty(Property)) {
            QStringList Items;
            TranslateStrings(Path, Items, DefaultStrings(Path));
            WriteItems(Object, Items);
        } else {
            // Starts from the stored default instead of the text shown now, so switching from one
            // language to another does not depend on the one before.
            WriteText(Object, FForm, Property, Translate(Path, DefaultWide(Path)));
        }
    }
}
