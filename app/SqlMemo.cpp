/*
 * A SQL editor on top of QScintilla that colours the text, offers word lists and clause hints,
 * marks the caret's line in the gutter and trims blanks at the end of edited lines. Typed
 * characters reach charAdded, which starts a short delay after "(" or "." and looks for a hint
 * after a blank; the delay and Ctrl+Space both lead to requestCompletion, and the chosen word
 * returns through userListActivated. Changes to the text reach noteEdit, which remembers one line,
 * and markActiveLine trims that line when the caret goes to another. m_ownEdit is set around the
 * editor's own changes so that they are not remembered as the user's.
 */
#include "app/SqlMemo.h"

#include <QContextMenuEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <Qsci/qscilexersql.h>

// The styler: SQL words green, double-quoted text blue, symbols teal, comments navy italic, numbers
// fuchsia bold.
class TSQLStyler : public QsciLexerSQL
{
public:
    explicit TSQLStyler(QObject *parent) : QsciLexerSQL(parent)
    {
        // Kept in a member because keywords() hands out a bare pointer into these bytes; a
        // temporary would be gone by the time the lexer's words are read.
        m_keywords = TSqlMemo::stylerKeywords().join(QLatin1Char(' ')).toLatin1();
        QFont font(QStringLiteral("Courier New"));
        font.setStyleHint(QFont::Monospace);
        // 13 pixels at the usual 96 dpi; the editor sizes its fonts in points.
        font.setPointSize(10);
        setDefaultFont(font);
        setFont(font);
        setDefaultColor(Qt::black);
        // Style -1 stands for all styles, so this has to come before the single colours below or
        // it would wipe them out.
        setColor(Qt::black, -1);
        setColor(QColor(Qt::darkGreen), Keyword);
        setColor(Qt::blue, DoubleQuotedString);
        setColor(QColor(0, 128, 128), Operator);
        const QColor navy(0, 0, 128);
        QFont italic = font;
        italic.setItalic(true);
        for (int style : {Comment, CommentLine, CommentDoc, CommentLineHash}) {
            setColor(navy, style);
            setFont(italic, style);
        }
        QFont bold = font;
        bold.setBold(true);
        setColor(QColor(Qt::magenta), Number);
        setFont(bold, Number);
    }

    // Set 1 is the one the lexer colours as Keyword; null leaves the other sets empty. The words
    // are in lower case because the SQL lexer lowers a word before it looks it up, so "SELECT" and
    // "select" both match.
    const char *keywords(int set) const override { return set == 1 ? m_keywords.constData() : nullptr; }

private:
    QByteArray m_keywords;
};

namespace {
// Must be above 0 for showUserList; userListActivated gets it back and ignores lists with another
// id.
constexpr int CompletionListId = 1;
constexpr int ActiveLineMarker = 1;

// The dot is not among the separators, so "A.COLUNA_X" counts as one token, alias included.
bool endsToken(QChar c)
{
    return c.isSpace() || QStringLiteral("(),;=<>+-*/").contains(c);
}
} // namespace

QStringList TSqlMemo::stylerKeywords()
{
    return QStringLiteral(
               "and begin break by close continue create deallocate declare delete do else end exec "
               "fetch for from group having if inner insert join left like not on open or order "
               "outer proc procedure repeat return right rollback select set to trans transaction "
               "until update values where while")
        .split(QLatin1Char(' '));
}

QStringList TSqlMemo::parameterHints()
{
    return {QStringLiteral("SELECT A.COLUNA_X, A.COLUNA_Y, B.COLUNA_Z, ..."),
            QStringLiteral("SELECT TOP"),
            QStringLiteral("FROM TABELA A"),
            QStringLiteral("JOIN TABELA B ON B.CHAVE = A.CHAVE"),
            QStringLiteral(
                "WHERE A.COLUNA_X >= 1 AND A.COLUNA_Y < B.COLUNA_Z condições = > < <> >= <= like not in"),
            QStringLiteral("ORDER BY A.COLUNA_X , A.COLUNA_Y DESC"),
            QStringLiteral("GROUP BY A.COLUNA_X"),
            QStringLiteral("HAVING ( SUM ( COLUNA_Y ) <> 0 )")};
}

// Compares only the first word of each hint, whatever its case: "select" finds both SELECT hints,
// while "by" finds none although two hints contain it.
QStringList TSqlMemo::hintsForWord(const QString &word)
{
    QStringList hints;
    for (const QString &hint : parameterHints())
        if (!word.isEmpty() && hint.section(QLatin1Char(' '), 0, 0).compare(word, Qt::CaseInsensitive) == 0)
            hints << hint;
    return hints;
}

// The list every completion starts from, shown as it stands when m_completion is not set.
QStringList TSqlMemo::stylerWordList()
{
    return {QStringLiteral("SELECT"), QStringLiteral("WHERE"), QStringLiteral("FROM"),
            QStringLiteral("GROUP"),  QStringLiteral("ORDER"), QStringLiteral("JOIN"),
            QStringLiteral("LEFT"),   QStringLiteral("JOIN"),  QStringLiteral("UNION"),
            QStringLiteral("TOP")};
}

TSqlMemo::TSqlMemo(QWidget *parent) : QsciScintilla(parent)
{
    setUtf8(true);
    m_styler = new TSQLStyler(this);
    setLexer(m_styler);
    setEdgeMode(QsciScintilla::EdgeLine);
    setEdgeColumn(120);
    setTabWidth(5);
    setIndentationsUseTabs(false);
    setWrapMode(QsciScintilla::WrapNone);
    // The horizontal scroll bar follows the longest line instead of a fixed 2000 pixels.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    setFolding(QsciScintilla::BoxedTreeFoldStyle);
    setMarginLineNumbers(0, true);
    setMarginWidth(0, QStringLiteral("00000"));
    setSelectionBackgroundColor(QColor(0, 0, 128));
    setSelectionForegroundColor(Qt::white);
    setCaretLineVisible(false);
    // The active line is marked in the gutter, not highlighted.
    setMarginType(1, QsciScintilla::SymbolMargin);
    setMarginWidth(1, 12);
    // The mask has one bit per marker: 1 << 1 is 2, so this margin shows the active line's marker
    // and no other.
    setMarginMarkerMask(1, 1 << ActiveLineMarker);
    markerDefine(QsciScintilla::RightTriangle, ActiveLineMarker);
    setMarkerBackgroundColor(QColor(0, 0, 128), ActiveLineMarker);
    connect(this, &QsciScintilla::cursorPositionChanged, this, &TSqlMemo::markActiveLine);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int, int, int, int, int, int, int) {
                noteEdit(position, type);
            });
    markActiveLine();
    setEolMode(QsciScintilla::EolWindows);
    // The built-in completion is off, so the lists come only from showCompletionList.
    setAutoCompletionSource(QsciScintilla::AcsNone);
    SendScintilla(SCI_AUTOCSETMAXHEIGHT, 12);
    SendScintilla(SCI_AUTOCSETMAXWIDTH, 60);

    m_completionDelay = new QTimer(this);
    m_completionDelay->setSingleShot(true);
    m_completionDelay->setInterval(200);
    connect(m_completionDelay, &QTimer::timeout, this, [this] {
        // Only when the caret still stands right after the "(" or "." that asked for it: a list
        // that pops up in the middle of further typing would take the next Enter for itself.
        int line = 0, index = 0;
        getCursorPosition(&line, &index);
        // With the caret at index 9 of "SELECT A.NOME" this is "SELECT A.", which still ends in
        // the dot; one more typed letter or a caret moved elsewhere fails the test.
        const QString before = text(line).left(index);
        if (!before.isEmpty() && (before.endsWith(QLatin1Char('(')) || before.endsWith(QLatin1Char('.'))))
            requestCompletion();
    });
    connect(this, &QsciScintilla::SCN_CHARADDED, this, &TSqlMemo::charAdded);
    connect(this, &QsciScintilla::userListActivated, this, [this](int id, const QString &text) {
        if (id != CompletionListId || isReadOnly())
            return;
        // Replaces the selection, or inserts at the caret when there is none: choosing COLUNA_X
        // after "A." gives "A.COLUNA_X". The bytes are UTF-8 because the editor was put in that
        // mode.
        const QByteArray utf8 = text.toUtf8();
        SendScintilla(SCI_REPLACESEL, utf8.constData());
    });
}

TSqlMemo::~TSqlMemo() = default;

void TSqlMemo::charAdded(int ch)
{
    if (ch == '(' || ch == '.') {
        // Starting a running timer begins its wait anew, so several of these characters in a row
        // bring up one list, after the last of them.
        m_completionDelay->start();
        return;
    }
    m_completionDelay->stop();
    if (ch == ' ' && !isListActive()) {
        // The hint of a clause opens after a blank that follows its first word.
        int line = 0, index = 0;
        getCursorPosition(&line, &index);
        // The caret already stands after the new blank, so index - 1 leaves it out. For "x order "
        // the text is "x order", the walk back stops at 2, and "order" finds the ORDER BY hint.
        const QString before = text(line).left(index - 1);
        qsizetype start = before.size();
        while (start > 0 && !endsToken(before.at(start - 1)))
            --start;
        const QStringList hints = hintsForWord(before.mid(start));
        if (!hints.isEmpty()) {
            const QByteArray tip = hints.join(QLatin1Char('\n')).toUtf8();
            SendScintilla(SCI_CALLTIPSHOW, SendScintilla(SCI_GETCURRENTPOS), tip.constData());
        }
    }
}

void TSqlMemo::markActiveLine()
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    if (line == m_activeLine)
        return;
    // Trailing blanks of the line just edited are trimmed once the caret leaves it.
    if (m_editedLine >= 0 && m_editedLine != line) {
        // Cleared before the trimming, so a call that comes in during the deletion finds no line
        // left to trim.
        const int edited = m_editedLine;
        m_editedLine = -1;
        trimTrailingBlanks(edited);
    }
    markerDeleteAll(ActiveLineMarker);
    markerAdd(line, ActiveLineMarker);
    m_activeLine = line;
}

void TSqlMemo::noteEdit(int position, int modificationType)
{
    if (m_ownEdit || isReadOnly() || !(modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)))
        return;
    // Undo and redo give back exactly what was there, blanks included.
    if (modificationType & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO))
        return;
    m_editedLine = int(SendScintilla(SCI_LINEFROMPOSITION, position));
}

// Walks back from the line's end, which excludes the line break, so the break survives. For "FROM
// T  " at positions 40 to 48 it stops at 46 and deletes 2 bytes.
void TSqlMemo::trimTrailingBlanks(int line)
{
    // Lines may have been removed since the edit was noted, so the number can lie past the end.
    if (line < 0 || line >= lines())
        return;
    const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, line);
    long blanksFrom = end;
    while (blanksFrom > start) {
        const int ch = int(SendScintilla(SCI_GETCHARAT, blanksFrom - 1));
        if (ch != ' ' && ch != '\t')
            break;
        --blanksFrom;
    }
    // Without blanks nothing is sent, so the undo history gains no empty step.
    if (blanksFrom == end)
        return;
    // The deletion is itself reported to noteEdit, which would otherwise note the line as edited
    // again.
    m_ownEdit = true;
    SendScintilla(SCI_DELETERANGE, blanksFrom, end - blanksFrom);
    m_ownEdit = false;
}

// For loading a text: QScintilla's setText also clears the undo history, so there is no way back
// to the former text. replaceAllText keeps that way open.
void TSqlMemo::setText(const QString &text)
{
    m_ownEdit = true;
    QsciScintilla::setText(text);
    m_ownEdit = false;
    // A line number from the old text means nothing in the new one.
    m_editedLine = -1;
}

// Swaps the whole text as one undo step, so a single undo brings the former text back.
void TSqlMemo::replaceAllText(const QString &text)
{
    m_ownEdit = true;
    beginUndoAction();
    SendScintilla(SCI_SETTARGETSTART, 0);
    SendScintilla(SCI_SETTARGETEND, SendScintilla(SCI_GETTEXTLENGTH));
    const QByteArray bytes = text.toUtf8();
    // The length is in bytes, not characters: "condições" has 9 characters but takes 11 bytes in
    // UTF-8.
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    endUndoAction();
    m_ownEdit = false;
    m_editedLine = -1;
}

void TSqlMemo::keyPressEvent(QKeyEvent *event)
{
    // Tests Ctrl alone, so Ctrl+Shift+Space works too. The key is not passed on, and the list
    // opens at once wherever the caret stands.
    if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier)) {
        requestCompletion();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

// For "WHERE A.CO" before the caret the result is "A.CO"; right after a blank or "(" it is empty.
QString TSqlMemo::tokenBeforeCaret() const
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    const QString lineText = text(line).left(index);
    qsizetype start = lineText.size();
    while (start > 0 && !endsToken(lineText.at(start - 1)))
        --start;
    return lineText.mid(start);
}

void TSqlMemo::requestCompletion()
{
    QStringList list = stylerWordList();
    if (m_completion)
        m_completion(this, tokenBeforeCaret(), list);
    showCompletionList(list);
}

void TSqlMemo::showCompletionList(const QStringList &list)
{
    // Stored even when empty, so m_lastList reflects the latest request and not the last list that
    // was visible.
    m_lastList = list;
    if (!list.isEmpty())
        showUserList(CompletionListId, list);
}

void TSqlMemo::contextMenuEvent(QContextMenuEvent *event)
{
    // exec returns only when the menu closes, so it can live on the stack. The enabled states are
    // read once, as it opens.
    QMenu menu(this);
    const bool editable = !isReadOnly();
    menu.addAction(QStringLiteral("Desfazer"), this, &QsciScintilla::undo)
        ->setEnabled(editable && isUndoAvailable());
    menu.addAction(QStringLiteral("Refazer"), this, &QsciScintilla::redo)
        ->setEnabled(editable && isRedoAvailable());
    menu.addAction(QStringLiteral("Copiar"), this, &QsciScintilla::copy)->setEnabled(hasSelectedText());
    menu.addAction(QStringLiteral("Cortar"), this, &QsciScintilla::cut)
        ->setEnabled(editable && hasSelectedText());
    menu.addAction(QStringLiteral("Colar"), this, &QsciScintilla::paste)->setEnabled(editable);
    menu.addAction(QStringLiteral("Deletar"), this, &QsciScintilla::removeSelectedText)
        ->setEnabled(editable && hasSelectedText());
    // Wrapped in a lambda because the action's signal carries a checked flag: connected directly,
    // selectAll would receive false and clear the selection.
    menu.addAction(QStringLiteral("Selecionar Tudo"), this, [this] { selectAll(true); });
    menu.exec(event->globalPos());
}
