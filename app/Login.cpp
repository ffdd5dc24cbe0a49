/*
 * Collects a login and password on one page and registers accounts on the other. "Confirmar" on
 * "Acesso" checks nothing here: it records the choice and closes, and TFQB::SpeedButton7Click then
 * reads the fields and asks the store. Registration is done here against the same store and ends
 * on the "Acesso" page with the dialog still open. The buttons call their handlers through
 * AppEvents::run, and a refused registration is a thrown EAppError.
 */
#include "app/Login.h"

#include "app/AccountStore.h"
#include "app/AppErrors.h"
#include "app/AppEvents.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QLineEdit *newEdit(QWidget *parent, bool masked)
{
    auto *edit = new QLineEdit(parent);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// The row is made without a parent; the form layout that takes it in gives it one. The stretch
// pushes both buttons to the right.
QWidget *buttonRow(QPushButton *confirm, QPushButton *cancel)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addStretch();
    layout->addWidget(confirm);
    layout->addWidget(cancel);
    return row;
}
} // namespace

TFLogin::TFLogin(AccountStore &store, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_store(store)
{
    setObjectName(QStringLiteral("FLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setModal(true);

    PageControl1 = new QTabWidget(this);
    auto *acesso = new QWidget;
    auto *form1 = new QFormLayout(acesso);
    Edit1 = newEdit(acesso, false);
    Edit2 = newEdit(acesso, true);
    form1->addRow(QStringLiteral("Login........................."), Edit1);
    form1->addRow(QStringLiteral("Senha....................."), Edit2);
    Button1 = new QPushButton(QStringLiteral("Confirmar"));
    Button2 = new QPushButton(QStringLiteral("Cancelar"));
    form1->addRow(buttonRow(Button1, Button2));
    PageControl1->addTab(acesso, QStringLiteral("Acesso"));

    auto *criar = new QWidget;
    auto *form2 = new QFormLayout(criar);
    Edit3 = newEdit(criar, false);
    Edit4 = newEdit(criar, true);
    Edit5 = newEdit(criar, true);
    form2->addRow(QStringLiteral("Login........................"), Edit3);
    form2->addRow(QStringLiteral("Senha........................"), Edit4);
    form2->addRow(QStringLiteral("Confirmar Senha......"), Edit5);
    Button3 = new QPushButton(QStringLiteral("Confirmar"));
    Button4 = new QPushButton(QStringLiteral("Cancelar"));
    form2->addRow(buttonRow(Button3, Button4));
    PageControl1->addTab(criar, QStringLiteral("Criar Login"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    resize(380, 200);

    // "Confirmar" on "Acesso" is the default button; on "Criar Login" Enter registers.
    Button1->setDefault(true);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        Button1->setDefault(index == 0);
        Button3->setDefault(index == 1);
        (index == 0 ? Edit1 : Edit3)->setFocus();
    });
    connect(Button1, &QPushButton::clicked, this, [this] { AppEvents::run([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { AppEvents::run([this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { AppEvents::run([this] { Button3Click(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { AppEvents::run([this] { Button4Click(); }); });
}

QString TFLogin::supportAddress()
{
    return QStringLiteral("suporte@lumora.example");
}

// Closes through done, not reject, so that ModalChoice stays 1.
void TFLogin::Button1Click()
{
    ModalChoice = 1;
    done(QDialog::Accepted);
}

void TFLogin::Button2Click()
{
    reject();
}

void TFLogin::Button4Click()
{
    reject();
}

void TFLogin::reject()
{
    // Escape and the window manager close the dialog this way too: both count as "Cancelar".
    ModalChoice = 2;
    QDialog::reject();
}

// The checks run from the cheapest to the one that asks the store, and the first to fail throws
// before anything is inserted.
void TFLogin::Button3Click()
{
    if (ClearStatus)
        ClearStatus();
    // Two empty passwords agree and pass here; the length check below refuses them. Four
    // characters are refused, five are accepted.
    if (Edit4->text() != Edit5->text())
        throw EAppError(QStringLiteral("Senha Diferente da Confirmação"));
    if (Edit3->text().isEmpty())
        throw EAppError(QStringLiteral("Informe Seu E-Mail"));
    if (Edit4->text().size() < 5)
        throw EAppError(QStringLiteral("Informe uma Senha com no Mínimo 5 Digitos"));
    if (m_store.loginExists(Edit3->text()))
        throw EAppError(
            QStringLiteral("Login Já Existente, Se Você Esqueceu sua Senha, Envie um E-Mail para ") +
            supportAddress() +
            QStringLiteral(" com o assunto NOVA SENHA VQB, Para Receber um E-Mail com uma Nova Senha"));
    m_store.accountInsert(Edit3->text(), Edit4->text());
    // The new login is carried over, so the user has just the password left to type.
    Edit1->setText(Edit3->text());
    PageControl1->setCurrentIndex(0);
    // Must follow the page change, whose handler puts the focus on Edit1.
    Edit2->setFocus();
}

// Edit1 keeps its text, so the last login is offered again; the passwords and the registration
// fields start empty.
void TFLogin::FormActivate()
{
    Edit1->setFocus();
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    Edit5->clear();
}

// The fields are cleared on showing and not on closing, because the caller still reads Edit1 and
// Edit2 after exec has returned.
void TFLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}
