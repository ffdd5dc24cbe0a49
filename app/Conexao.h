#pragma once

#include <QDialog>

struct ConnectionProfile;
class TFQB;
class QComboBox;
class QLineEdit;
class QPushButton;

// The connection dialog: shows one connection profile, stores it and connects a query window to it.
// One instance for the whole run; it keeps its contents between showings.
class TFConexao : public QDialog
{
    Q_OBJECT
public:
    explicit TFConexao(TFQB &main);

    QComboBox *ComboBox1; // server kind
    QLineEdit *Edit1;     // server
    QLineEdit *Edit2;     // port
    QLineEdit *Edit5;     // database
    QLineEdit *Edit3;     // user
    QLineEdit *Edit4;     // password
    QLineEdit *Edit6;     // profile name
    QPushButton *Button1; // "Conectar"
    QPushButton *Button2; // "Cancelar"

    // Fills the controls from a stored profile; "Conectar" under its name then rewrites it.
    void fillFrom(const ConnectionProfile &profile);
    // Empties the controls for a new profile; "Conectar" under the name of a stored profile then
    // asks before rewriting it.
    void clear();

    // "Conectar": stores the profile, then brings its open query window forward and stays open, or opens
    // a new one whose connection opens in the background. Throws EAppError for what fails before the
    // window opens; a failed connection is reported when it ends.
    void Button1Click();
    // "Cancelar": empties the status line's caption and closes the dialog.
    void Button2Click();

    // True while a new window's connection is being opened.
    bool isConnecting() const { return m_connecting; }

    // The port text as an integer: empty means the driver's default (0); anything that is not an
    // integer is refused with the conversion message.
    static int portFromText(const QString &text);

private:
    // Asks whether the stored profile of this name may be rewritten.
    bool confirmOverwrite(const QString &name);
    void finishConnecting(QObject *window);

    TFQB &m_main;
    // The name of the stored profile the controls were filled from (none for a new one).
    QString m_loadedName;
    bool m_connecting = false;
    QObject *m_pendingWindow = nullptr;
};
