#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QsciScintilla;

// Find and replace on an editor: searches downwards, selects what it finds and says "Texto Não
// Encontrado" when nothing is left.
class TFindDialog : public QDialog
{
    Q_OBJECT
public:
    TFindDialog(QsciScintilla *editor, QWidget *parent);

    void setReplaceMode(bool replace);
    QLineEdit *findText;
    QLineEdit *replaceText;
    QLabel *message;

    // Each returns whether it found the text.
    bool findNext();
    bool replaceOne();
    int replaceAll();

private:
    QsciScintilla *m_editor;
    QPushButton *m_replace, *m_replaceAll;
    QLabel *m_replaceLabel;
    bool m_searching = false;
};
