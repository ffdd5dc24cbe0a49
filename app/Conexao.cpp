/*
 * Edits one connection profile, stores it through the main window and opens a query window on it.
 * Button1Click checks the input, updates or inserts the profile and reloads the list, then shows a
 * window already open or starts a new one. A new connection ends later, through the window's
 * connectionOpened, connectionFailed or destroyed signal, and finishConnecting then unlocks the
 * dialog. m_connecting and m_pendingWindow tie the dialog to one window at a time; m_loadedName
 * tells which stored profile may be rewritten without asking.
 */
#include "app/Conexao.h"

#include "app/AccountStore.h"
#include "app/AppErrors.h"
#include "app/AppEvents.h"
#include "app/Login.h"
#include "app/PQB.h"
#include "app/QBuilder.h"
#include "platform/dac/ConnectionSettings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

TFConexao::TFConexao(TFQB &main)
    : QDialog(&main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_main(main)
{
    setObjectName(QStringLiteral("FConexao"));
    setWindowTitle(QStringLiteral("Conexão com Banco de Dados"));
    setModal(true);

    auto *form = new QFormLayout(this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems(dac::serverKindNames());
    // addItems on an empty box selects the first entry; this returns to no choice.
    ComboBox1->setCurrentIndex(-1);
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit5 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    Edit4 = new QLineEdit(this);
    Edit4->setEchoMode(QLineEdit::Password);
    Edit6 = new QLineEdit(this);
    form->addRow(QStringLiteral("Tipo........................."), ComboBox1);
    form->addRow(QStringLiteral("Servidor..................."), Edit1);
    form->addRow(QStringLiteral("Porta........................"), Edit2);
    form->addRow(QStringLiteral("Banco de Dados......."), Edit5);
    form->addRow(QStringLiteral("Usuário...................."), Edit3);
    form->addRow(QStringLiteral("Senha....................."), Edit4);
    form->addRow(QStringLiteral("Nome da Conxão...."), Edit6);
    Button1 = new QPushButton(QStringLiteral("Conectar"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancelar"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    form->addRow(buttons);
    // Follows the rows on screen, where Edit5 comes between Edit2 and Edit3.
    const QList<QWidget *> order{ComboBox1, Edit1, Edit2, Edit5, Edit3, Edit4, Edit6, Button1, Button2};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    resize(420, 260);

    connect(Button1, &QPushButton::clicked, this, [this] { AppEvents::run([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { AppEvents::run([this] { Button2Click(); }); });
}

int TFConexao::portFromText(const QString &text)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    // "5432" gives 5432, while "54a" clears ok and is refused.
    const int port = text.toInt(&ok);
    if (!ok)
        throw EAppError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return port;
}

void TFConexao::fillFrom(const ConnectionProfile &profile)
{
    // tipo is the index in the list; a value outside it, such as the default -1, shows no choice.
    ComboBox1->setCurrentIndex(profile.tipo >= 0 && profile.tipo < ComboBox1->count() ? profile.tipo : -1);
    Edit1->setText(profile.servidor);
    // A port left empty is kept as 0 ("the driver's default") and shows empty again.
    Edit2->setText(profile.porta > 0 ? QString::number(profile.porta) : QString());
    Edit5->setText(profile.bancoDeDados);
    Edit3->setText(profile.usuario);
    Edit4->setText(profile.senha);
    Edit6->setText(profile.descricao);
    m_loadedName = profile.descricao;
}

void TFConexao::clear()
{
    ComboBox1->setCurrentIndex(-1);
    for (QLineEdit *edit : {Edit1, Edit2, Edit5, Edit3, Edit4, Edit6})
        edit->clear();
    m_loadedName.clear();
    ComboBox1->setFocus();
}

void TFConexao::Button1Click()
{
    // Covers calls that do not come through the disabled button.
    if (m_connecting)
        return;
    // The port is checked before anything is stored: a profile never holds a port it cannot use.
    const int port = portFromText(Edit2->text());
    const QString name = Edit6->text();
    // The name is the profile's item, its window's caption and how it is found again.
    if (name.trimmed().isEmpty())
        throw EAppError(QStringLiteral("Informe o Nome da Conexão"));

    ConnectionProfile profile;
    // The index itself is stored, so the order of serverKindNames must not change under existing
    // profiles.
    profile.tipo = ComboBox1->currentIndex();
    profile.idLogin = m_main.FLogin->AccountID;
    profile.servidor = Edit1->text();
    profile.porta = port;
    profile.bancoDeDados = Edit5->text();
    profile.usuario = Edit3->text();
    profile.senha = Edit4->text();
    profile.descricao = name;

    double id = 0;
    // With "A" loaded, storing under "A" asks nothing, while the name of another stored profile
    // "B" asks first. After clear the loaded name is empty, so any stored name asks.
    const bool existing = m_main.findProfile(name) != nullptr;
    // Typing the name of another stored profile would silently replace its settings.
    if (existing && name != m_loadedName && !confirmOverwrite(name))
        return;
    if (existing) {
        id = m_main.findProfile(name)->id;
        profile.id = id;
        m_main.store().profileUpdate(profile);
    } else {
        m_main.store().profileInsert(profile);
        m_main.addConexoesItem(name);
    }
    m_main.reloadProfiles();
    // profileInsert returns no ID. The store lists the newest profile last, so after the reload
    // the last entry is the one just added.
    if (!existing && !m_main.profiles().isEmpty())
        id = m_main.profiles().last().id;
    // From now on the profile counts as loaded: a retry after a failed connection does not ask
    // again.
    m_loadedName = name;

    const QString caption = QStringLiteral("Conexão - [") + name + QStringLiteral("]");
    // A window named after a saved query is not found by this caption: the profile gets another window.
    // Only the window comes forward: the dialog stays open on the profile just stored.
    if (TFQBuilder *open = m_main.findQueryWindow(caption)) {
        m_main.showQueryWindow(open);
        return;
    }

    m_main.addJanelasItem(caption);
    TFQBuilder *window = m_main.newQueryWindow(caption);
    m_main.setStatusText(QStringLiteral("Aguarde Conectando ao Banco de Dados..."), true);
    window->ConnectionID = id;

    dac::ConnectionSettings settings;
    settings.providerName = dac::providerNameForServerKind(profile.tipo);
    settings.serverKind = ComboBox1->currentText();
    settings.server = profile.servidor;
    settings.port = port;
    settings.user = profile.usuario;
    settings.password = profile.senha;
    settings.database = profile.bancoDeDados;

    // The state and the signal connections are set before openConnection, so a result that comes
    // during that call is handled too.
    m_connecting = true;
    m_pendingWindow = window;
    Button1->setEnabled(false);
    connect(window, &TFQBuilder::connectionOpened, this, [this, window] {
        AppEvents::run([this, window] {
            // Unlocks first, so that a throw in the steps below cannot leave the dialog locked.
            finishConnecting(window);
            m_main.showQueryWindow(window);
            m_main.setStatusText(QStringLiteral("Conexão Realizada com Sucesso"));
            accept();
        });
    });
    connect(window, &TFQBuilder::connectionFailed, this, [this, window](const QString &message) {
        AppEvents::run([this, window, message] {
            finishConnecting(window);
            if (QWidget *frame = window->parentWidget())
                frame->close();
            else
                window->close();
            // Thrown last because it ends the lambda; AppEvents::run catches it and passes it to
            // the handler.
            throw EAppError(QStringLiteral("Erro Durante a Conexão com Banco de Dados:") + message);
        });
    });
    // A logout frees the window while it connects; the dialog must not stay locked.
    connect(window, &QObject::destroyed, this, [this, window] { finishConnecting(window); });
    window->openConnection(settings);
}

bool TFConexao::confirmOverwrite(const QString &name)
{
    return TFQB::confirmSimNao(
        this,
        QStringLiteral("Já Existe uma Conexão Chamada \"%1\". Deseja Substituir os Dados Dela?").arg(name));
}

// Acts only for the window being waited for. A window connected earlier may be destroyed while
// another is pending, and its signal must not unlock the dialog. Only the address is compared,
// because during destroyed the object is no longer a usable window.
void TFConexao::finishConnecting(QObject *window)
{
    if (window != m_pendingWindow)
        return;
    m_pendingWindow = nullptr;
    m_connecting = false;
    Button1->setEnabled(true);
}

void TFConexao::Button2Click()
{
    // A connection in progress is not stopped here: its signals still arrive and finishConnecting
    // still unlocks the dialog.
    m_main.setStatusText(QString());
    reject();
}
