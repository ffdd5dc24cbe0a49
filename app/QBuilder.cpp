/*
 * Builds the query window and looks after its life: an editor page over a parameter and result
 * area, a visual builder page and an object browser page, all sharing one database session.
 * Connecting runs as a job on that session, and its outcome comes back queued to the application's
 * thread as connectionOpened or connectionFailed. The session is replaced or given up through a
 * single routine, which first detaches what still reads from it. Closing compares the editor and
 * the builder with a saved baseline, and may ask the user before the window goes.
 */
#include "app/QBuilder.h"

#include "app/AppErrors.h"
#include "app/AppEvents.h"
#include "app/AppIcons.h"
#include "app/DacMessages.h"
#include "app/Detalhe.h"
#include "app/FindDialog.h"
#include "app/ObjectBrowser.h"
#include "app/PortugueseLanguage.h"
#include "app/ResultGrid.h"
#include "app/RetiredSessions.h"
#include "app/SQLThread.h"
#include "app/SqlMemo.h"
#include "builder/model/vqQueryBuilder.h"
#include "builder/model/vqQueryTransformations.h"
#include "builder/model/vqSQLBuilderPlainText.h"
#include "builder/vqQueryBuilderWidget.h"
#include "dialects/generic/vqAutoSyntaxProvider.h"
#include "platform/dac/Connection.h"
#include "platform/dac/DacError.h"
#include "platform/dac/Metadata.h"
#include "platform/dac/Query.h"
#include "platform/dac/ResultStreamModel.h"
#include "platform/dac/Session.h"
#include "sqlcore/metadata/vqEventMetaProvider.h"
#include "sqlcore/metadata/vqUniDACMetaProvider.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qsciprinter.h>

// The pages come first because the later steps use their widgets: markSaved reads the editor and
// the builder, so it has to stay last. The state it records is the baseline that lets an untouched
// window close without a question.
TFQBuilder::TFQBuilder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FQBuilder"));
    setWindowTitle(QStringLiteral("Query Builder"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    RzPageControl1->addTab(buildSqlPage(), QStringLiteral("SQL"));
    RzPageControl1->addTab(buildVqbPage(), QStringLiteral("VQB"));
    ObjectBrowser = new TObjectBrowser;
    ObjectBrowser->setObjectName(QStringLiteral("TabSheet4"));
    ObjectBrowser->AdvMemo2->setCompletionHandler(
        [this](TSqlMemo *memo, const QString &token, QStringList &list) {
            AdvMemo1GetAutoCompletionList(memo, token, list);
        });
    RzPageControl1->addTab(ObjectBrowser, QStringLiteral("Objetos"));
    // Connected only once the tabs are in place. Adding the first tab already makes it current and
    // emits currentChanged, which would move the focus while the window is still being built.
    connect(RzPageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            AdvMemo1->setFocus(); // TFQBuilder.TabSheet2Show
        else if (RzPageControl1->widget(index) == ObjectBrowser)
            AppEvents::run([this] { ObjectBrowser->TabSheet4Show(); });
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 0, 0);
    layout->addWidget(RzPageControl1);

    // One Portuguese source for all windows, selected on every creation.
    selectPortugueseLanguage();
    // Must follow everything above that can change the text, the design or the layout; a later
    // change would count as the user's unsaved work.
    markSaved();
}

TFQBuilder::~TFQBuilder()
{
    // Whoever shows the status texts may be going too (the main window closing with its windows).
    disconnect(this, &TFQBuilder::statusText, nullptr, nullptr);
    // A connection attempt or statement may still be running: the session is interrupted and
    // closes elsewhere, and its late outcome finds no window.
    retireSession();
    destroyBuilder();
}

// Gives up the current session, for a closing window as well as for a new connection. Everything
// in the window that refers to the session lets go of it before ownership passes to
// RetiredSessions, so nothing here keeps a pointer to a session that may end elsewhere.
void TFQBuilder::retireSession()
{
    // A window that was never connected has nothing to retire, so the destructor and the first
    // openConnection can call this freely.
    if (!m_session)
        return;
    if (SQLThread)
        SQLThread->Terminated = true;
    // The rows read so far stay; the cursors go with the session.
    for (dac::ResultStreamModel *model : findChildren<dac::ResultStreamModel *>())
        model->detachSession();
    ObjectBrowser->setSession(nullptr);
    RetiredSessions::retire(std::move(m_session));
}

// Appends a button to the panel's layout, so the order of the calls is the order on screen, left
// to right. The panel must already have its layout. The button takes no focus, which leaves the
// cursor in the editor after a click.
QToolButton *TFQBuilder::addEditorButton(QWidget *panel, const char *name, const QString &hint, int glyph)
{
    auto *button = new QToolButton(panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setFixedHeight(30);
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    // A negative glyph means no icon: the text buttons pass -1 and set their caption afterwards.
    if (glyph >= 0) {
        button->setIcon(appIcon(AppGlyph(glyph), 24));
        button->setIconSize(QSize(24, 24));
    }
    panel->layout()->addWidget(button);
    return button;
}

QWidget *TFQBuilder::buildSqlPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    auto *panel1 = new QWidget(page);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFixedHeight(32);
    auto *bar = new QHBoxLayout(panel1);
    bar->setContentsMargins(2, 0, 2, 0);
    bar->setSpacing(1);
    const auto textButton = [this, panel1](const char *name, const QString &text, const QString &hint) {
        QToolButton *b = addEditorButton(panel1, name, hint, -1);
        b->setText(text);
        return b;
    };
    spbCut = textButton("spbCut", QStringLiteral("Recortar"), QString());
    spbCopy = textButton("spbCopy", QStringLiteral("Copiar"), QString());
    spbPaste = textButton("spbPaste", QStringLiteral("Colar"), QString());
    spbUndo = textButton("spbUndo", QStringLiteral("Desfazer"), QString());
    spbRedo = textButton("spbRedo", QStringLiteral("Refazer"), QString());
    SpeedButton1 = textButton("SpeedButton1", QStringLiteral("Procurar"), QStringLiteral("Procurar"));
    SpeedButton2 = textButton("SpeedButton2", QStringLiteral("Substituir"), QStringLiteral("Substituir"));
    SpeedButton3 = textButton("SpeedButton3", QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    SpeedButton4 =
        addEditorButton(panel1, "SpeedButton4", QStringLiteral("Executar Query"), int(AppGlyph::Run));
    SpeedButton5 = addEditorButton(panel1, "SpeedButton5", QStringLiteral("Executar Comandos em Batch"),
                                   int(AppGlyph::Batch));
    SpeedButton7 =
        addEditorButton(panel1, "SpeedButton7", QStringLiteral("Listar Objetos"), int(AppGlyph::Window));
    SpeedButton6 = addEditorButton(panel1, "SpeedButton6", QStringLiteral("Cancelar"), int(AppGlyph::Cancel));
    bar->addStretch(1);
    pageLayout->addWidget(panel1);

    AdvMemo1 = new TSqlMemo;
    AdvMemo1->setObjectName(QStringLiteral("AdvMemo1"));
    AdvMemo1->setCompletionHandler([this](TSqlMemo *memo, const QString &token, QStringList &list) {
        AdvMemo1GetAutoCompletionList(memo, token, list);
    });

    RzPageControl3 = new QTabWidget;
    RzPageControl3->setObjectName(QStringLiteral("RzPageControl3"));
    RzPageControl3->setTabPosition(QTabWidget::South);
    dxInspector1 = new QTableWidget(0, 2);
    dxInspector1->setObjectName(QStringLiteral("dxInspector1"));
    dxInspector1->setHorizontalHeaderLabels({QStringLiteral("Parâmetro"), QStringLiteral("Valor")});
    dxInspector1->horizontalHeader()->resizeSection(0, 272);
    dxInspector1->horizontalHeader()->setStretchLastSection(true);
    dxInspector1->verticalHeader()->hide();
    // Lets eventFilter see the focus arriving; the table starts with no rows and is filled at that
    // moment.
    dxInspector1->installEventFilter(this);
    RzPageControl3->addTab(dxInspector1, QStringLiteral("Parâmetros"));

    auto *resultPage = new QWidget;
    resultPage->setObjectName(QStringLiteral("TabSheet7"));
    auto *resultLayout = new QVBoxLayout(resultPage);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->setSpacing(0);
    RzPageControl2 = new QTabWidget;
    RzPageControl2->setObjectName(QStringLiteral("RzPageControl2"));
    DBGrid1 = new QTableView;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    setUpResultGrid(DBGrid1);
    // As a child of the window, the model is found by the findChildren call in retireSession and
    // detached there with any other result model.
    m_resultModel = new dac::ResultStreamModel(this);
    DBGrid1->setModel(m_resultModel);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RzPageControl2->addTab(DBGrid1, QStringLiteral("Principal"));
    // The grid gives way to a long message in the label below it (a failed run leaves it empty).
    RzPageControl2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    resultLayout->addWidget(RzPageControl2, 1);
    auto *statusPanel = new QWidget;
    auto *statusLayout = new QVBoxLayout(statusPanel);
    statusLayout->setContentsMargins(2, 0, 0, 0);
    statusLayout->setSpacing(0);
    Label1 = new QLabel;
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // A server's error may run over several lines (PostgreSQL adds the statement and a caret): the label
    // takes every line its text needs, wrapped to its width, and the panel grows with it.
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The panel is 60 pixels high under a label of one line; the log keeps that room.
    QFont labelFont = Label1->font();
    // The bold set by the style sheet need not show in font() before the label is polished, so it
    // is set by hand to measure the line the label will really draw. With a line spacing of 16,
    // for example, the log gets 60 - 16 = 44 pixels.
    labelFont.setBold(true);
    Memo1->setFixedHeight(60 - QFontMetrics(labelFont).lineSpacing());
    statusLayout->addWidget(Label1);
    statusLayout->addWidget(Memo1);
    resultLayout->addWidget(statusPanel);
    RzPageControl3->addTab(resultPage, QStringLiteral("Resultado"));
    // Index 1 is "Resultado", since the parameters tab was added first.
    RzPageControl3->setCurrentIndex(1);

    auto *splitter = new QSplitter(Qt::Vertical, page);
    splitter->addWidget(AdvMemo1);
    auto *panel2 = new QWidget;
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto *panel2Layout = new QVBoxLayout(panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    panel2Layout->addWidget(RzPageControl3);
    splitter->addWidget(panel2);
    // The editor takes the extra height when the window grows; the lower panel has no stretch of
    // its own.
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({300, 215});
    pageLayout->addWidget(splitter, 1);

    // Routes a click through AppEvents::run, because these commands may throw and Qt does not
    // support an exception leaving a slot.
    const auto command = [this](QToolButton *button, void (TFQBuilder::*f)()) {
        connect(button, &QToolButton::clicked, this,
                [this, f] { AppEvents::run([this, f] { (this->*f)(); }); });
    };
    // The edit buttons act on AdvMemo1 directly, wherever the focus is.
    connect(spbCut, &QToolButton::clicked, AdvMemo1, &QsciScintilla::cut);
    connect(spbCopy, &QToolButton::clicked, AdvMemo1, &QsciScintilla::copy);
    connect(spbPaste, &QToolButton::clicked, AdvMemo1, &QsciScintilla::paste);
    connect(spbUndo, &QToolButton::clicked, AdvMemo1, &QsciScintilla::undo);
    connect(spbRedo, &QToolButton::clicked, AdvMemo1, &QsciScintilla::redo);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { showFind(false); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { showFind(true); });
    command(SpeedButton3, &TFQBuilder::SpeedButton3Click);
    command(SpeedButton4, &TFQBuilder::SpeedButton4Click);
    command(SpeedButton5, &TFQBuilder::SpeedButton5Click);
    command(SpeedButton7, &TFQBuilder::SpeedButton7Click);
    command(SpeedButton6, &TFQBuilder::SpeedButton6Click);
    return page;
}

// Find and replace share one dialog per window: it is created at the first use as a child of the
// window, found again by its type afterwards, and only switched between the two modes.
void TFQBuilder::showFind(bool replace)
{
    auto *dialog = findChild<TFindDialog *>();
    if (!dialog)
        dialog = new TFindDialog(AdvMemo1, this);
    dialog->setReplaceMode(replace);
    dialog->show();
    dialog->raise();
}

// Cancelling the dialog prints nothing. Without a line range, printRange takes the editor's whole
// text.
void TFQBuilder::SpeedButton3Click()
{
    QsciPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printer.printRange(AdvMemo1);
}

// Starts connecting and reports later by signal, so a caller must not take the return for success.
// An attempt overtaken by a newer one stays silent: if attempt 1 answers after attempt 2 has
// begun, its number 1 differs from m_attempt, now 2, and the outcome is dropped.
void TFQBuilder::openConnection(const dac::ConnectionSettings &settings)
{
    // Has to come before the assignment below, which would otherwise destroy the old session while
    // the result models and the object browser still refer to it.
    retireSession();
    m_session = std::make_unique<dac::Session>(settings);
    ObjectBrowser->setSession(m_session.get());
    const quint64 attempt = ++m_attempt;
    // The outcome travels back through the application object, which outlives every session, and
    // reaches this window only if it still exists and has not started another attempt.
    QPointer<TFQBuilder> self(this);
    // The job carries the guarded pointer along but does not look through it. The window is
    // touched only in the queued part, which runs in the application object's thread.
    m_session->call([self, attempt](dac::Connection &connection) {
        QString error;
        try {
            // The order matters: the file is checked before connecting, because connecting could
            // create it, and the schema is read afterwards, because that needs the open
            // connection.
            refuseMissingSqliteFile(connection.settings());
            connection.connect();
            readSqliteSchema(connection);
        } catch (const std::exception &e) {
            error = exceptionMessage(e);
            // An empty error text stands for success further down, so an exception without a
            // message is given one here; otherwise the failure would be reported as an open
            // connection.
            if (error.isEmpty())
                error = unknownErrorMessage();
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, attempt, error] {
                // The null test comes first, since the attempt number can be read only from a
                // window that still exists.
                if (!self || attempt != self->m_attempt)
                    return;
                if (error.isEmpty()) {
                    // Connecting ends with the builder's metadata load; if that cannot start, the
                    // connection has failed.
                    try {
                        self->RefreshBuilderMetadata();
                    } catch (const std::exception &e) {
                        emit self->connectionFailed(exceptionMessage(e));
                        // Leaves before connectionOpened, so that a failed metadata load is not
                        // announced as both a failure and a success.
                        return;
                    }
                    emit self->connectionOpened();
                } else {
                    emit self->connectionFailed(error);
                }
            },
            Qt::QueuedConnection);
    });
}

// Throws when a SQLite connection names no usable file; other providers pass unchecked. The
// provider's name is compared without regard to case, while ":memory:" and the prefix "file:" must
// match exactly.
void TFQBuilder::refuseMissingSqliteFile(const dac::ConnectionSettings &settings)
{
    if (settings.providerName.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0)
        return;
    const QString path = settings.database;
    // An in-memory database and a URI are SQLite's own; any other name must be an existing file,
    // which SQLite would otherwise create empty.
    if (path == QLatin1String(":memory:") || path.startsWith(QLatin1String("file:")))
        return;
    if (path.isEmpty())
        throw EAppError(QStringLiteral("Informe o Arquivo do Banco de Dados SQLite"));
    // A directory of that name is refused too, since isFile holds only for a file or a link to
    // one.
    if (!QFileInfo(path).isFile())
        throw EAppError(QStringLiteral("O Arquivo do Banco de Dados Não Existe: ") + path);
}

// SQLite opens a file without reading its contents, so a file that is no database shows itself
// only at the first statement. Counting the rows of sqlite_master forces that read while the
// connection attempt can still fail with a clear message.
void TFQBuilder::readSqliteSchema(dac::Connection &connection)
{
    if (connection.driverName() != QLatin1String("QSQLITE"))
        return;
    dac::Query schema(connection);
    schema.setSql(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    try {
        schema.open();
    } catch (const dac::DacError &e) {
        if (isUnreadableSqliteFile(connection, e))
            throw EAppError(unreadableSqliteFileMessage(connection.settings().database));
        // Other errors keep their own type and message.
        throw;
    }
}

// Records the editor text, the builder's SQL and its layout as the saved state. hasUnsavedWork
// compares the same three expressions, so a change to what is stored here must be made there too.
void TFQBuilder::markSaved()
{
    m_savedText = AdvMemo1->text();
    m_savedDesign = vqQueryBuilder1->SQL();
    m_savedLayout = vqQueryBuilder1->Builder()->SaveLayoutToXML();
}

// Compares contents instead of keeping a modified flag: typing a letter and deleting it again
// leaves nothing unsaved. Once the user has confirmed the close, the answer is false whatever the
// contents.
bool TFQBuilder::hasUnsavedWork() const
{
    // The layout is compared as a saved query would store it: a box moved, sized or collapsed counts, a
    // drag back to where the box stood does not, and neither does anything the layout leaves out.
    return !m_closeConfirmed && (AdvMemo1->text() != m_savedText || vqQueryBuilder1->SQL() != m_savedDesign ||
                                 vqQueryBuilder1->Builder()->SaveLayoutToXML() != m_savedLayout);
}

// True means the window may close. After "Sim" with a successful save, or after "Não", the answer
// is remembered in m_closeConfirmed, so a close event that follows does not ask a second time.
bool TFQBuilder::confirmClose()
{
    if (!hasUnsavedWork())
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmação"),
                    QStringLiteral("Deseja Salvar as Alterações de \"%1\"?").arg(windowTitle()),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and the box's own close button count as "Cancelar" and keep the window open.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes: {
        // Stays false unless the handler reports success, so a missing handler, a cancelled name
        // or a save that throws leaves the window open with its work.
        bool saved = false;
        AppEvents::run([&] { saved = SaveHandler && SaveHandler(this); });
        if (!saved)
            return false;
        break;
    }
    case QMessageBox::No:
        break;
    default:
        return false;
    }
    m_closeConfirmed = true;
    return true;
}

// m_closing lets the question, the stop of the reading and formClosed happen once; a further close
// event is simply accepted. A refused close leaves the flag unset, so the next try asks again.
void TFQBuilder::closeEvent(QCloseEvent *event)
{
    if (!m_closing && !confirmClose()) {
        event->ignore();
        return;
    }
    if (!m_closing) {
        m_closing = true;
        // Rows being read to their end stop now, and their progress leaves the status line.
        if (m_resultModel && m_resultModel->isReadingToEnd())
            m_resultModel->stopFetching();
        // Sends the caption the window has at this moment, which a save during confirmClose may
        // have changed.
        emit formClosed(windowTitle());
    }
    event->accept();
}

// Only watches: the event goes on to the base class, so the inspector still receives its focus
// normally.
bool TFQBuilder::eventFilter(QObject *watched, QEvent *event)
{
    // TFQBuilder.dxInspector1Enter: the rows follow the text whenever the inspector is entered.
    if (watched == dxInspector1 && event->type() == QEvent::FocusIn)
        AppEvents::run([this] { PrepareParameterRows(); });
    return QWidget::eventFilter(watched, event);
}
