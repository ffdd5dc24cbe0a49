/*
 * Searches the editor without regard to case and replaces what it finds. m_searching links the
 * steps: while it is true the editor holds a search that findNext can continue, and while it is
 * false the next search starts afresh. The result goes to the message label as well as to the
 * caller.
 */
#include "app/FindDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <Qsci/qsciscintilla.h>

TFindDialog::TFindDialog(QsciScintilla *editor, QWidget *parent) : QDialog(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("AdvMemoFindDialog1"));
    auto *grid = new QGridLayout(this);
    findText = new QLineEdit(this);
    replaceText = new QLineEdit(this);
    message = new QLabel(this);
    m_replaceLabel = new QLabel(QStringLiteral("Substituir por:"), this);
    auto *next = new QPushButton(QStringLiteral("Localizar Próxima"), this);
    next->setDefault(true);
    m_replace = new QPushButton(QStringLiteral("Substituir"), this);
    m_replaceAll = new QPushButton(QStringLiteral("Substituir Tudo"), this);
    auto *close = new QPushButton(QStringLiteral("Fechar"), this);
    grid->addWidget(new QLabel(QStringLiteral("Localizar:"), this), 0, 0);
    grid->addWidget(findText, 0, 1);
    grid->addWidget(next, 0, 2);
    grid->addWidget(m_replaceLabel, 1, 0);
    grid->addWidget(replaceText, 1, 1);
    grid->addWidget(m_replace, 1, 2);
    grid->addWidget(m_replaceAll, 2, 2);
    grid->addWidget(message, 3, 0, 1, 2);
    grid->addWidget(close, 3, 2);
    connect(next, &QPushButton::clicked, this, &TFindDialog::findNext);
    connect(m_replace, &QPushButton::clicked, this, &TFindDialog::replaceOne);
    connect(m_replaceAll, &QPushButton::clicked, this, &TFindDialog::replaceAll);
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    // The editor goes on searching for the text given to findFirst, so an edited text must begin a
    // new search.
    connect(findText, &QLineEdit::textChanged, this, [this] { m_searching = false; });
}

void TFindDialog::setReplaceMode(bool replace)
{
    setWindowTitle(replace ? QStringLiteral("Substituir") : QStringLiteral("Procurar"));
    m_replaceLabel->setVisible(replace);
    replaceText->setVisible(replace);
    m_replace->setVisible(replace);
    m_replaceAll->setVisible(replace);
    message->clear();
}

// A new search starts at the cursor and does not wrap. A miss resets m_searching, so the next
// press searches again from wherever the cursor is then.
bool TFindDialog::findNext()
{
    message->clear();
    const bool found = m_searching ? m_editor->findNext()
                                   : m_editor->findFirst(findText->text(), false, false, false, false, true);
    m_searching = found;
    if (!found)
        message->setText(QStringLiteral("Texto Não Encontrado"));
    return found;
}

// The first press just finds; later ones replace the selected match and move on. The result tells
// whether a further match was found, not whether one was replaced.
bool TFindDialog::replaceOne()
{
    if (m_searching && m_editor->hasSelectedText())
        m_editor->replace(replaceText->text());
    return findNext();
}

// Returns the number of replacements, 0 when there was no match. The undo action around the loop
// makes them one step for the user to undo.
int TFindDialog::replaceAll()
{
    int count = 0;
    m_searching = false;
    m_editor->beginUndoAction();
    bool found = m_editor->findFirst(findText->text(), false, false, false, false, true, 0, 0, true, false);
    while (found) {
        m_editor->replace(replaceText->text());
        ++count;
        found = m_editor->findNext();
    }
    m_editor->endUndoAction();
    message->setText(count ? QString() : QStringLiteral("Texto Não Encontrado"));
    return count;
}
