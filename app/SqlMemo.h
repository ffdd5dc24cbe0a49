#pragma once

#include <QStringList>
#include <Qsci/qsciscintilla.h>
#include <functional>

class QTimer;
class TSQLStyler;

// The SQL editor of a query window (and the read-only viewer of its object page): monospaced text
// with the SQL styler, a right margin at column 120, folding, a Portuguese context menu and
// autocompletion that opens after "(" or ".".
class TSqlMemo : public QsciScintilla
{
    Q_OBJECT
public:
    // Fills the completion list for the token before the caret; the list arrives holding the
    // styler's word list and may be cleared or replaced.
    using CompletionHandler = std::function<void(TSqlMemo *memo, const QString &token, QStringList &list)>;

    explicit TSqlMemo(QWidget *parent = nullptr);
    ~TSqlMemo() override;

    void setCompletionHandler(CompletionHandler handler) { m_completion = std::move(handler); }

    // The styler's word list, offered for tokens the handler leaves alone.
    static QStringList stylerWordList();
    // The keywords the styler paints green.
    static QStringList stylerKeywords();
    // The hints shown after a blank that follows their first word (e.g. "SELECT ").
    static QStringList parameterHints();
    // The hints whose first word is this word (without regard to case).
    static QStringList hintsForWord(const QString &word);

    // The token before the caret: the characters back to the last blank, line break or one of
    // "(),;=<>+-*/". After "a." it is "a.", after "(" it is empty.
    QString tokenBeforeCaret() const;
    // Asks the handler for a list for the current token and shows it when it is not empty.
    void requestCompletion();
    // Shows a list that was filled later (a column lookup that ran elsewhere), at the caret.
    void showCompletionList(const QStringList &list);
    // The list shown last (an empty list shows nothing and is kept too).
    const QStringList &lastCompletionList() const { return m_lastList; }
    // True while a completion list is showing.
    bool completionListShowing() const { return isListActive(); }

    // Replaces the whole text as it is: a text set from outside (an opened query) keeps its blanks.
    void setText(const QString &text) override;
    // Replaces the whole text as one edit the user can undo (setText forgets the undo history).
    void replaceAllText(const QString &text);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void charAdded(int ch);
    void markActiveLine();
    void noteEdit(int position, int modificationType);
    void trimTrailingBlanks(int line);

    TSQLStyler *m_styler;
    QTimer *m_completionDelay;
    CompletionHandler m_completion;
    QStringList m_lastList;
    int m_activeLine = -1;
    // The line the user last typed on; its trailing blanks go when the caret leaves it.
    int m_editedLine = -1;
    bool m_ownEdit = false; // a change made here, not by the user
};
