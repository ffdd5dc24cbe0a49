/*
 * Runs the main window: the toolbar, the sidebar of connections and windows, the MDI area with the
 * query windows, and the status line. Toolbar commands pass through AppEvents::run, and errors
 * given to the handler set here end as a red message with an OK button. Most commands first call
 * requireLogin or requireActiveWindow, which clear the old message and throw when the command
 * cannot run. Sidebar items and query windows are tied together by caption alone, so a change of
 * title must go with a change of its "Janelas" item. The login dialog holds the account ID, and
 * the store supplies profiles and saved queries.
 */
#include "app/PQB.h"

#include "app/AppErrors.h"
#include "app/AppEvents.h"
#include "app/AppIcons.h"
#include "app/Conexao.h"
#include "app/Detalhe.h"
#include "app/Login.h"
#include "app/Objetos.h"
#include "app/QBuilder.h"
#include "app/SqlMemo.h"
#include "builder/model/vqSQLBuilderPlainText.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// Top to bottom without wrapping gives one column of large icons, each with its caption in a fixed
// cell of 150 by 84.
QListWidget *newGroupList(QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(false);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setIconSize(QSize(48, 48));
    list->setGridSize(QSize(150, 84));
    list->setWordWrap(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFrameShape(QFrame::NoFrame);
    // An item whose caption changes is repainted only within its new size: a shorter caption would
    // leave the end of the old one on the screen.
    QObject::connect(list->model(), &QAbstractItemModel::dataChanged, list->viewport(),
                     qOverload<>(&QWidget::update));
    return list;
}

// Changes the two colours in a copy of the widget's palette and leaves its other colours as they
// were.
void setPanelColours(QWidget *panel, const QColor &background, const QColor &text)
{
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    panel->setPalette(pal);
}

} // namespace

TFQB::TFQB(const AccountStoreSettings &storeSettings, QWidget *parent)
    : QMainWindow(parent), m_store(storeSettings)
{
    setObjectName(QStringLiteral("FQB"));
    setWindowTitle(QStringLiteral("Visual Query Builder - Studio Query Design..."));
    setWindowIcon(appIcon(AppGlyph::Logo));
    setPanelColours(this, Qt::white, palette().color(QPalette::WindowText));

    auto *central = new QWidget(this);
    auto *rows = new QVBoxLayout(central);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    auto *top = new QFrame(central);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFixedHeight(72);
    top->setFrameShape(QFrame::StyledPanel);
    buildToolbar(top);
    rows->addWidget(top);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    auto *left = new QFrame(central);
    left->setObjectName(QStringLiteral("Panel2"));
    left->setFixedWidth(161);
    left->setFrameShape(QFrame::StyledPanel);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    RzGroupBar1 = new QToolBox(left);
    RzGroupBar1->setObjectName(QStringLiteral("RzGroupBar1"));
    RzGroup1 = newGroupList(RzGroupBar1);
    RzGroup1->setObjectName(QStringLiteral("RzGroup1"));
    RzGroup2 = newGroupList(RzGroupBar1);
    RzGroup2->setObjectName(QStringLiteral("RzGroup2"));
    RzGroupBar1->addItem(RzGroup1, QStringLiteral("Conexões"));
    RzGroupBar1->setItemToolTip(
        0, QStringLiteral("Clique em Uma das Conexões com Banco de Dados Criadas Anteriormente"));
    RzGroupBar1->addItem(RzGroup2, QStringLiteral("Janelas"));
    RzGroupBar1->setItemToolTip(1, QStringLiteral("Clique em uma das Janelas"));
    leftLayout->addWidget(RzGroupBar1);
    middle->addWidget(left);
    MdiArea = new QMdiArea(central);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setBackground(QColor(Qt::white));
    middle->addWidget(MdiArea, 1);
    rows->addLayout(middle, 1);

    buildStatusLine();
    rows->addWidget(Panel4);
    setCentralWidget(central);
    resize(1024, 720);

    connect(RzGroup1, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // Copied out first, so the command works on a text of its own and does not depend on the
        // list item still being there.
        const QString caption = item->text();
        AppEvents::run([this, caption] { RzGroup1Items0Click(caption); });
    });
    connect(RzGroup2, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const QString caption = item->text();
        AppEvents::run([this, caption] { RzGroup1Items1Click(caption); });
    });
    // A query window that becomes active clears the status line (TFQBuilder.FormActivate).
    connect(MdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *window) {
        // Qt sends null when no sub-window is active any longer; the message then stays.
        if (window)
            Button1Click();
    });

    FLogin = new TFLogin(m_store, this);
    // Lets a registration attempt clear this window's status line while the dialog is still open.
    FLogin->ClearStatus = [this] { Button1Click(); };
    FObjetos = new TFObjetos(this);
    FConexao = new TFConexao(*this);
    FDetalhe = new TFDetalhe(this);
    FDetalhe->hide();

    // Set last, because the handler writes to Panel4, StatusCaption and Button1, which must exist
    // by then.
    AppEvents::setHandler([this](const std::exception &e) { AppEvents1Exception(e); });
}

// The handler holds this window's pointer and must not outlive it.
TFQB::~TFQB()
{
    AppEvents::setHandler({});
}

// The panel needs its layout before the first call, and the buttons stand in the order of the
// calls. The object name is the one given, and a null command leaves the click unconnected.
QToolButton *TFQB::addToolButton(QWidget *panel, const char *name, const QString &hint, int glyph,
                                 void (TFQB::*command)())
{
    auto *button = new QToolButton(panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(70, 70);
    button->setAutoRaise(true);
    button->setIcon(appIcon(AppGlyph(glyph)));
    button->setIconSize(QSize(48, 48));
    button->setToolTip(hint);
    // The toolbar takes no focus, so it works while the OK button holds it.
    button->setFocusPolicy(Qt::NoFocus);
    if (command)
        connect(button, &QToolButton::clicked, this,
                [this, command] { AppEvents::run([this, command] { (this->*command)(); }); });
    panel->layout()->addWidget(button);
    return button;
}

void TFQB::buildToolbar(QWidget *panel)
{
    // Created with the panel as parent, this becomes the panel's layout, which addToolButton
    // relies on.
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(1, 0, 4, 0);
    layout->setSpacing(0);
    SpeedButton7 = addToolButton(panel, "SpeedButton7", QStringLiteral("Clique Aqui para Fazer o Login"),
                                 int(AppGlyph::Login), &TFQB::SpeedButton7Click);
    SpeedButton1 = addToolButton(panel, "SpeedButton1",
                                 QStringLiteral("Clique Aqui para Criar uma Nova Conexão com Banco de Dados"),
                                 int(AppGlyph::NewConnection), &TFQB::SpeedButton1Click);
    SpeedButton2 = addToolButton(panel, "SpeedButton2",
                                 QStringLiteral("Clique Aqui para Excluir uma Conexão com Banco de Dados"),
                                 int(AppGlyph::DeleteConnection), nullptr);
    SpeedButton3 =
        addToolButton(panel, "SpeedButton3",
                      QStringLiteral("Clique Aqui para Abrir Instruções SQL e VQB que Foram Criadas "
                                     "Anteriormente e Salvas para Serem Reutilizadas"),
                      int(AppGlyph::Open), &TFQB::SpeedButton3Click);
    SpeedButton4 = addToolButton(
        panel, "SpeedButton4",
        QStringLiteral("Clique Aqui para Gerar Instruções SQL Baseadas no Visual Query Builder"),
        int(AppGlyph::BuilderSql), &TFQB::SpeedButton4Click);
    SpeedButton9 = addToolButton(panel, "SpeedButton9",
                                 QStringLiteral("Clique Aqui para Executar Instruções SQL com Resultado"),
                                 int(AppGlyph::Run), &TFQB::SpeedButton9Click);
    SpeedButton5 = addToolButton(panel, "SpeedButton5",
                                 QStringLiteral("Clique Aqui para Executar Instruções SQL em Batch"),
                                 int(AppGlyph::Batch), &TFQB::SpeedButton5Click);
    SpeedButton6 = addToolButton(panel, "SpeedButton6",
                                 QStringLiteral("Clique Aqui para Cancelar Instruções SQL em Execução"),
                                 int(AppGlyph::Cancel), &TFQB::SpeedButton6Click);
    SpeedButton8 = addToolButton(
        panel, "SpeedButton8",
        QStringLiteral("Clique Aqui para Salvar Instruções SQL para Serem Reutilizadas no Futuro"),
        int(AppGlyph::Save), &TFQB::SpeedButton8Click);
    layout->addStretch(1);
    auto *logo = new QLabel(panel);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setPixmap(appIcon(AppGlyph::Logo, 64).pixmap(64, 64));
    layout->addWidget(logo);
}

// Panel4 is made without a parent; the constructor puts it below the other rows, which gives it
// one. The OK button starts hidden and appears with an error.
void TFQB::buildStatusLine()
{
    Panel4 = new QFrame;
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(28);
    Panel4->setFrameShape(QFrame::StyledPanel);
    Panel4->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(Panel4);
    layout->setContentsMargins(2, 0, 6, 0);
    Button1 = new QPushButton(QStringLiteral("OK"), Panel4);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedWidth(40);
    Button1->hide();
    // The filter lets eventFilter see when the button loses the focus.
    Button1->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, [this] { AppEvents::run([this] { Button1Click(); }); });
    layout->addWidget(Button1);
    StatusCaption = new QLabel(Panel4);
    StatusCaption->setObjectName(QStringLiteral("StatusCaption"));
    StatusCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StatusCaption->setIndent(6);
    // A long message must not widen the window; the whole text stays readable in the tooltip.
    StatusCaption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // A message longer than the line goes on in a second line rather than being cut off.
    StatusCaption->setWordWrap(true);
    StatusCaption->setMinimumWidth(0);
    layout->addWidget(StatusCaption, 1);
    auto *version = new QLabel(
        QStringLiteral("Versão Beta - 01.0015 - Uso Liberado\nReportar BUG - bugs@lumora.example"), Panel4);
    version->setObjectName(QStringLiteral("Label1"));
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = version->font();
    small.setPixelSize(10);
    version->setFont(small);
    layout->addWidget(version);
    setPanelColours(Panel4, Qt::white, palette().color(QPalette::WindowText));
}

// Taking the focus back waits for a zero timer, so that the change of focus in progress is
// finished first. The event itself is passed on unchanged.
bool TFQB::eventFilter(QObject *watched, QEvent *event)
{
    // TFQB.Button1Exit: while a message shows, the OK button keeps the focus.
    if (watched == Button1 && event->type() == QEvent::FocusOut && !StatusCaption->text().isEmpty() &&
        Button1->isVisible())
        QTimer::singleShot(0, Button1, [this] {
            // Asked again because the message may have been cleared between the loss of focus and
            // the timer.
            if (!StatusCaption->text().isEmpty() && Button1->isVisible())
                Button1->setFocus();
        });
    return QMainWindow::eventFilter(watched, event);
}

// Puts the status line back to white and empty, hides the OK button and hands the focus back to
// the query window that was active when the message came. Commands and dialogs call it too, not
// just the button.
void TFQB::Button1Click()
{
    setPanelColours(Panel4, Qt::white, QApplication::palette().color(QPalette::WindowText));
    StatusCaption->setPalette(Panel4->palette());
    // The text must be empty before the focus moves below, or eventFilter would bring the focus
    // back to the OK button.
    StatusCaption->clear();
    StatusCaption->setToolTip(QString());
    // Hiding the OK button while it holds the focus would pass the focus to the next widget in the chain,
    // often in another query window, which would then become the window the next command acts on.
    const QPointer<TFQBuilder> previous = std::exchange(m_activeAtMessage, nullptr);
    // When the focus is elsewhere already, it is left where the user put it.
    if (Button1->isVisible() && focusWidget() == Button1) {
        // A window that has gone or is closing cannot take the focus; the main window takes it
        // instead.
        if (QMdiSubWindow *sub = previous && !previous->isClosing() ? subWindowOf(previous) : nullptr)
            sub->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
    Button1->hide();
}

// Leaves the colours as they are. A repaint draws at once without waiting for the event loop, so a
// text such as "Aguarde..." can be seen before work that blocks.
void TFQB::setStatusText(const QString &text, bool repaint)
{
    StatusCaption->setText(text);
    StatusCaption->setToolTip(text);
    if (repaint)
        Panel4->repaint();
}

QString TFQB::statusText() const
{
    return StatusCaption->text();
}

// No flag is kept for this: an error is a shown OK button on a red panel, so both must be set and
// cleared together. Visibility is asked relative to Panel4, which gives the right answer even
// while the main window is hidden.
bool TFQB::statusIsError() const
{
    return Button1->isVisibleTo(Panel4) && Panel4->palette().color(QPalette::Window) == QColor(Qt::red);
}

void TFQB::AppEvents1Exception(const std::exception &error)
{
    // A second message keeps the window of the first: the OK button has held the focus since.
    if (!statusIsError())
        m_activeAtMessage = activeQueryWindow();
    // Must come after the statusIsError test, which reads this colour. With two errors in a row,
    // the second finds red and keeps the window remembered for the first.
    setPanelColours(Panel4, Qt::red, Qt::white);
    StatusCaption->setPalette(Panel4->palette());
    StatusCaption->setText(exceptionMessage(error));
    StatusCaption->setToolTip(StatusCaption->text());
    Button1->show();
    Button1->setFocus();
}

// Clears the previous message even when it then refuses. The negated test refuses 0, negative IDs
// and NaN alike.
void TFQB::requireLogin()
{
    Button1Click();
    if (!(FLogin->AccountID > 0))
        throw EAppError(QStringLiteral(
            "Para Executar Essa Função é Preciso Fazer o Login Clicando no Primeiro Botão..."));
}

// Does not return null: without a login or a usable window it throws, so callers use the result
// directly.
TFQBuilder *TFQB::requireActiveWindow()
{
    requireLogin();
    TFQBuilder *window = activeQueryWindow();
    if (!window)
        throw EAppError(QStringLiteral("Selecione uma das Janelas Ativa de Conexão com o Banco de Dados..."));
    return window;
}

// Asks nothing itself, so the caller must settle unsaved work before calling it. Windows, sidebar
// items, profiles and account go together, since they all belong to the login that ends.
void TFQB::logOut()
{
    setStatusText(QStringLiteral("Aguarde..."));
    FLogin->AccountID = 0;
    m_store.forgetAccount();
    m_profiles.clear();
    RzGroup1->clear();
    RzGroup2->clear();
    // Every window goes at once, without its close handling: the items are already gone.
    for (QMdiSubWindow *sub : MdiArea->subWindowList())
        delete sub;
}

// Logs out, after asking if someone is logged in, and then offers the login dialog. Both questions
// come before logOut, so a "no" leaves the session and its windows untouched.
void TFQB::SpeedButton7Click()
{
    m_store.disconnect();
    Button1Click();
    if (FLogin->AccountID > 0 &&
        QMessageBox::question(this, QStringLiteral("Confirmação"),
                              QStringLiteral("Deseja Realizar o Logout?"), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return;
    // Logging out closes every window: their unsaved work is asked for first.
    if (FLogin->AccountID > 0 && !confirmCloseWindows())
        return;
    // Runs also when nobody is logged in. From here the old login is gone, and cancelling the
    // dialog does not bring it back.
    logOut();
    setStatusText(QStringLiteral("Informe seu Usuário e Senha ou Faça o Seu Cadastro..."));
    FLogin->ModalChoice = 0;
    FLogin->exec();
    setStatusText(QStringLiteral("Aguarde..."));
    if (FLogin->ModalChoice != 1)
        return;
    // The fields still hold what was typed, because the dialog clears them on its next showing.
    const double id = m_store.accountCheck(FLogin->Edit1->text(), FLogin->Edit2->text());
    if (!(id > 0)) {
        FLogin->AccountID = 0;
        throw EAppError(QStringLiteral("Login e Senha Inválida..."));
    }
    // Must precede reloadProfiles, which reads the ID from the dialog.
    FLogin->AccountID = id;
    reloadProfiles();
    for (const ConnectionProfile &profile : std::as_const(m_profiles))
        addConexoesItem(profile.descricao);
    setStatusText(QStringLiteral("Login Realizado com Sucesso"));
}

void TFQB::SpeedButton1Click()
{
    requireLogin();
    // A new connection starts empty: the last profile's settings would be stored under a new name,
    // or rewrite that profile when its name is kept.
    FConexao->clear();
    FConexao->exec();
}

// Opens a saved query in the active window, replacing its layout, SQL and title. Until a query has
// been chosen nothing in the window changes.
void TFQB::SpeedButton3Click()
{
    TFQBuilder *window = requireActiveWindow();
    // The question comes before a saved query, or work not saved yet, is replaced.
    const bool holdsSavedQuery = !window->windowTitle().contains(QStringLiteral("Conexão - ["));
    // A title with "Conexão - [" marks a window that holds no saved query yet. One titled "Conexão
    // - [Vendas]" is asked about just when it has unsaved work; one titled "Clientes" is asked
    // about even when nothing has changed.
    if ((holdsSavedQuery || window->hasUnsavedWork()) &&
        QMessageBox::question(this, QStringLiteral("Confirmação"),
                              QStringLiteral("Deseja Substituir a Query Atual ?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    FObjetos->setQueries(m_store.savedQueries(window->ConnectionID));
    FObjetos->Choice = 0;
    FObjetos->exec();
    // Closing the list without choosing, or an empty list, leaves the window's work alone.
    const SavedQuery *chosen = FObjetos->chosen();
    if (!chosen)
        return;
    // Copied because the pointer leads into the dialog's own list.
    const SavedQuery query = *chosen;
    // Taken before the title changes: the "Janelas" item can still be found by the old caption
    // alone.
    const QString oldCaption = window->windowTitle();
    const bool hadItem = hasJanelasItem(oldCaption);
    window->setWindowTitle(query.nome);
    // A layout that cannot be read leaves the builder empty; the query's SQL still opens.
    QString layoutError;
    try {
        window->LoadBuilderLayout(query.vqb);
    } catch (const EAppError &e) {
        layoutError = e.message();
    }
    window->AdvMemo1->setText(query.sql);
    window->setQuerySql(query.sql);
    // Comes after the layout and both SQL texts are set, so the window is marked with the opened
    // query in place.
    window->markSaved();
    if (hadItem)
        renameJanelasItem(oldCaption, query.nome);
    else
        addJanelasItem(query.nome);
    showQueryWindow(window);
    // Reported at the very end, when the SQL, the title and the sidebar item are already in order.
    if (!layoutError.isEmpty())
        throw EAppError(layoutError);
}

void TFQB::SpeedButton4Click()
{
    TFQBuilder *window = requireActiveWindow();
    // Typed SQL is replaced as one edit, which Ctrl+Z and "Desfazer" take back.
    window->AdvMemo1->replaceAllText(window->vqSQLBuilderPlainText1->GetSQL());
    window->RzPageControl1->setCurrentIndex(1);
}

// The numbers differ between the two windows: button 9 here runs the query window's
// SpeedButton4Click, while 5 and 6 keep their numbers.
void TFQB::SpeedButton9Click()
{
    requireActiveWindow()->SpeedButton4Click();
}

void TFQB::SpeedButton5Click()
{
    requireActiveWindow()->SpeedButton5Click();
}

void TFQB::SpeedButton6Click()
{
    requireActiveWindow()->SpeedButton6Click();
}

void TFQB::SpeedButton8Click()
{
    saveQuery(requireActiveWindow());
}

// Serves the toolbar and, through SaveHandler, the query window itself. False means the user
// cancelled or declined to replace a query; a bad name or a failed layout is thrown.
bool TFQB::saveQuery(TFQBuilder *window)
{
    const QString caption = window->windowTitle();
    const QString proposal =
        caption.contains(QStringLiteral("Conexão - [")) ? QStringLiteral("Informe o Nome") : caption;
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Nome"), QStringLiteral("Nome"),
                                               QLineEdit::Normal, proposal, &ok);
    if (!ok)
        return false;
    // The proposal for a window without a saved query is a prompt, not a name, so accepting it
    // unchanged is refused.
    if (name == QStringLiteral("Informe o Nome") || name.trimmed().isEmpty())
        throw EAppError(QStringLiteral("Nome Inválido..."));
    // The name is a saved query's identity: another query of that name would be lost in silence. The
    // window's own query, saved again under its caption, is not asked about.
    const bool ownQuery = !caption.contains(QStringLiteral("Conexão - [")) && name == caption;
    // Names are compared within the window's connection. Saving "Vendas" again from the window
    // titled "Vendas" asks nothing; saving it as "Clientes" asks if the connection already has a
    // query of that name.
    if (!ownQuery && m_store.savedQueryId(name, window->ConnectionID) > 0 &&
        !confirmSimNao(
            this, QStringLiteral("Já Existe uma Query com o Nome \"%1\". Deseja Substituí-la ?").arg(name)))
        return false;
    SavedQuery query;
    query.nome = name;
    query.idConexao = window->ConnectionID;
    query.sql = window->AdvMemo1->text();
    // A layout that cannot be written does not cost the SQL: the query is saved without it and the
    // user is told.
    QString layoutError;
    try {
        query.vqb = window->SaveBuilderLayout();
    } catch (const EAppError &e) {
        layoutError = e.message();
    }
    // If the store throws, the lines below do not run: the window stays unsaved and keeps its
    // title.
    m_store.saveQuery(query);
    window->markSaved();
    // The window takes the name only once the store holds the query.
    window->setWindowTitle(name);
    // Looks for the old caption, which the item still bears after the window has been renamed.
    if (hasJanelasItem(caption))
        renameJanelasItem(caption, name);
    // Thrown once everything else is done, so the caller gets an exception here although the SQL
    // is stored.
    if (!layoutError.isEmpty())
        throw EAppError(layoutError + QStringLiteral(" (Query Salva Somente com o SQL)"));
    return true;
}

// The buttons get Portuguese captions of their own instead of Qt's standard texts. "Não" is the
// default, and anything but "Sim" counts as a refusal.
bool TFQB::confirmSimNao(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmação"), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Brings each window with unsaved work to the front before asking, so the user sees what the
// question is about. The first refusal stops the round: with three such windows and a "no" on the
// second, the third is not asked. No window is closed here.
bool TFQB::confirmCloseWindows()
{
    for (TFQBuilder *window : queryWindows()) {
        if (!window->hasUnsavedWork())
            continue;
        showQueryWindow(window);
        if (!window->confirmClose())
            return false;
    }
    return true;
}

void TFQB::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the main window open.
    if (!confirmCloseWindows()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TFQB::RzGroup1Items0Click(const QString &caption)
{
    Button1Click();
    if (const ConnectionProfile *profile = findProfile(caption))
        FConexao->fillFrom(*profile);
    FConexao->exec();
}

// Captions need not be unique, so each window with this one is shown, and the newest of them ends
// up active.
void TFQB::RzGroup1Items1Click(const QString &caption)
{
    Button1Click();
    for (TFQBuilder *window : queryWindows())
        if (window->windowTitle() == caption)
            showQueryWindow(window);
}

// The pointer leads into m_profiles, and reloadProfiles or logOut makes it invalid. Of two
// profiles with the same description, the first is found.
const ConnectionProfile *TFQB::findProfile(const QString &descricao) const
{
    for (const ConnectionProfile &profile : m_profiles)
        if (profile.descricao == descricao)
            return &profile;
    return nullptr;
}

// Renews the data for the logged-in account; the "Conexões" items are not touched and must be
// brought into line by the caller.
void TFQB::reloadProfiles()
{
    m_profiles = m_store.profiles(FLogin->AccountID);
}

// Giving the list as parent adds the item to it and makes the list its owner. The caption is the
// key findProfile later searches by.
void TFQB::addConexoesItem(const QString &caption)
{
    new QListWidgetItem(appIcon(AppGlyph::Database), caption, RzGroup1);
}

void TFQB::addJanelasItem(const QString &caption)
{
    new QListWidgetItem(appIcon(AppGlyph::Window), caption, RzGroup2);
}

bool TFQB::hasJanelasItem(const QString &caption) const
{
    for (int row = RzGroup2->count() - 1; row >= 0; --row)
        if (RzGroup2->item(row)->text() == caption)
            return true;
    return false;
}

// Searches from the end and changes one item. If two are called "Vendas", the lower one is renamed
// and the other keeps its caption.
void TFQB::renameJanelasItem(const QString &caption, const QString &newCaption)
{
    for (int row = RzGroup2->count() - 1; row >= 0; --row) {
        if (RzGroup2->item(row)->text() == caption) {
            RzGroup2->item(row)->setText(newCaption);
            return;
        }
    }
}

// Connected to each query window's formClosed. One item goes per closed window, the lowest with
// that caption, so a second window of the same name keeps its own.
void TFQB::removeJanelasItem(const QString &caption)
{
    for (int row = RzGroup2->count() - 1; row >= 0; --row) {
        if (RzGroup2->item(row)->text() == caption) {
            // takeItem hands the item over to the caller, who must delete it.
            delete RzGroup2->takeItem(row);
            return;
        }
    }
}

// Lists the windows in the order they were created and leaves out those already closing, so
// callers do not act on a window about to go. The list is a copy, which stays intact if windows
// close while it is walked.
QList<TFQBuilder *> TFQB::queryWindows() const
{
    QList<TFQBuilder *> windows;
    for (QMdiSubWindow *sub : MdiArea->subWindowList())
        if (auto *window = qobject_cast<TFQBuilder *>(sub->widget()); window && !window->isClosing())
            windows.append(window);
    return windows;
}

// Goes through to the end on purpose: of several windows with this caption the newest is returned,
// or null when there is none.
TFQBuilder *TFQB::findQueryWindow(const QString &caption) const
{
    TFQBuilder *found = nullptr;
    for (TFQBuilder *window : queryWindows())
        if (window->windowTitle() == caption)
            found = window;
    return found;
}

QMdiSubWindow *TFQB::subWindowOf(TFQBuilder *window) const
{
    for (QMdiSubWindow *sub : MdiArea->subWindowList())
        if (sub->widget() == window)
            return sub;
    return nullptr;
}

// Makes a query window in the MDI area, wires it to the status line, the sidebar and saving, and
// leaves it minimized. It adds no "Janelas" item; showQueryWindow brings the window up.
TFQBuilder *TFQB::newQueryWindow(const QString &caption)
{
    auto *window = new TFQBuilder;
    window->setWindowTitle(caption);
    QMdiSubWindow *sub = MdiArea->addSubWindow(window);
    sub->setWindowIcon(appIcon(AppGlyph::Window, 16));
    // The size follows the main window, with a floor: at 1024 by 720 it is 843 by 574, while a
    // width of 480 would give 299 and is raised to 320.
    sub->resize(qMax(320, width() - 181), qMax(240, height() - 146));
    sub->move(0, 0);
    connect(window, &TFQBuilder::formClosed, this, &TFQB::removeJanelasItem);
    // A message on red stays until the user has read it.
    connect(window, &TFQBuilder::statusText, this, [this](const QString &text) {
        if (!statusIsError())
            setStatusText(text);
    });
    // The store belongs to the main window, so a query window saves through this handler.
    window->SaveHandler = [this](TFQBuilder *w) { return saveQuery(w); };
    sub->showMinimized();
    return window;
}

// Does nothing for a window that has no sub-window in the area.
void TFQB::showQueryWindow(TFQBuilder *window)
{
    QMdiSubWindow *sub = subWindowOf(window);
    if (!sub)
        return;
    // show alone would leave a minimized window minimized.
    if (sub->isMinimized())
        sub->showNormal();
    else
        sub->show();
    MdiArea->setActiveSubWindow(sub);
}

// Uses the current sub-window, which Qt keeps even while the application is not the active one.
// Null when there is none, when it holds another kind of widget or when it is closing.
TFQBuilder *TFQB::activeQueryWindow() const
{
    QMdiSubWindow *sub = MdiArea->currentSubWindow();
    auto *window = sub ? qobject_cast<TFQBuilder *>(sub->widget()) : nullptr;
    return window && !window->isClosing() ? window : nullptr;
}
