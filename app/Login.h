#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>

class AccountStore;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The sign-in dialog: logs in to an existing account ("Acesso") and registers new ones ("Criar Login").
// It lives for the whole run and holds who is logged in.
class TFLogin : public QDialog
{
    Q_OBJECT
public:
    TFLogin(AccountStore &store, QWidget *parent = nullptr);

    // The logged-in account's ID; 0 while nobody is logged in.
    double AccountID = 0;
    // How the dialog was last closed: 1 "Confirmar" on "Acesso", 2 "Cancelar".
    std::int16_t ModalChoice = 0;
    // Clears the main window's status line; a registration attempt does it first, so the message of
    // an earlier attempt does not stand beside a registration that worked.
    std::function<void()> ClearStatus;

    QTabWidget *PageControl1;
    QLineEdit *Edit1; // login
    QLineEdit *Edit2; // password
    QLineEdit *Edit3; // new login
    QLineEdit *Edit4; // new password
    QLineEdit *Edit5; // confirmation
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;
    QPushButton *Button4;

    void Button1Click();
    void Button2Click();
    // Registers the account typed on "Criar Login"; throws EAppError with the reason it refuses.
    void Button3Click();
    void Button4Click();
    void FormActivate();

    // The support address named in the "Login Já Existente" message.
    static QString supportAddress();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    AccountStore &m_store;
};
