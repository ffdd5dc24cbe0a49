#pragma once

#include "app/SQLThread.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>

namespace dac {
class Connection;
struct ConnectionSettings;
class ResultStreamModel;
class Session;
} // namespace dac
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QTableWidget;
class QToolButton;
class TFDetalhe;
class TObjectBrowser;
class TSqlMemo;
class TvqAutoSyntaxProvider;
class TvqEventMetadataProvider;
class TvqQueryBuilderWidget;
class TvqQueryTransformer;
class TvqSQLBuilderPlainText;
class TvqUniDACMetadataProvider;

// A query window: an MDI child with its own connection to one profile's server. The connection is a
// session of the data-access layer, so connecting and running never block the UI thread. Pages:
// "SQL" (editor, parameters, results and log), "VQB" (the visual builder, on a connection of its own
// to the same server) and "Objetos" (the SQL Server object browser).
class TFQBuilder : public QWidget
{
    Q_OBJECT
public:
    explicit TFQBuilder(QWidget *parent = nullptr);
    ~TFQBuilder() override;

    // The ID of the profile the window was opened for.
    double ConnectionID = 0;
    // The most recently started run, or null.
    std::shared_ptr<TSQLThread> SQLThread;
    // The result-set viewer, made on first use.
    QPointer<TFDetalhe> DetailForm;

    QTabWidget *RzPageControl1; // "SQL", "VQB", "Objetos"
    QTabWidget *RzPageControl3; // "Parâmetros", "Resultado"
    QTabWidget *RzPageControl2; // "Principal"
    TSqlMemo *AdvMemo1;
    QToolButton *spbCut, *spbCopy, *spbPaste, *spbUndo, *spbRedo;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5, *SpeedButton7,
        *SpeedButton6;
    QTableWidget *dxInspector1; // parameter name, value
    QLabel *Label1;             // the run's status
    QPlainTextEdit *Memo1;      // the run's log
    QTableView *DBGrid1;        // the first result set of the last run
    TObjectBrowser *ObjectBrowser;

    // The builder and its companions. The metadata provider works on the builder's own connection,
    // opened with the window's settings when the metadata is first refreshed.
    TvqQueryBuilderWidget *vqQueryBuilder1;
    std::unique_ptr<TvqAutoSyntaxProvider> vqAutoSyntaxProvider1;
    std::unique_ptr<TvqUniDACMetadataProvider> vqUniDACMetadataProvider1;
    std::unique_ptr<TvqSQLBuilderPlainText> vqSQLBuilderPlainText1;
    std::unique_ptr<TvqQueryTransformer> vqQueryTransformer1;
    std::unique_ptr<TvqEventMetadataProvider> vqEventMetadataProvider1;

    // Starts the builder's background metadata load on the window's server; throws what refuses it.
    void RefreshBuilderMetadata();
    // The builder's query with its boxes as XML. Throws, with the reason, when it cannot be written.
    QString SaveBuilderLayout();
    // Replaces the builder's design with a saved layout. An empty text leaves the builder empty; a
    // layout that cannot be read leaves it empty too and throws with the reason.
    void LoadBuilderLayout(const QString &xml);

    // Replaces the window's connection with one for these settings and opens it on the session's
    // worker. Ends with connectionOpened() or connectionFailed() on the UI thread; neither comes
    // once the window is gone.
    void openConnection(const dac::ConnectionSettings &settings);
    // Throws when the settings name an SQLite file that does not exist: connecting would create it
    // empty and report success.
    static void refuseMissingSqliteFile(const dac::ConnectionSettings &settings);
    // Reads an open SQLite connection's schema: SQLite opens any file and reads it only at the first
    // statement, so a file that is not a database would otherwise connect. Reads only; throws with the
    // reason.
    static void readSqliteSchema(dac::Connection &connection);
    // Takes the editor's text and the design with its boxes as saved (a window opens with both empty):
    // closing asks about them only after either has changed.
    void markSaved();
    bool hasUnsavedWork() const;
    // When the work has changed, asks whether to save it ("Sim", "Não", "Cancelar"); "Sim" saves
    // through SaveHandler. True when the window may close; a save that fails shows its message and
    // keeps the window.
    bool confirmClose();
    // Saves the window's query (the main window's save command); false when it was not saved.
    std::function<bool(TFQBuilder *)> SaveHandler;

    // The window's session; null before openConnection.
    dac::Session *session() const { return m_session.get(); }
    // True once the window has begun to close.
    bool isClosing() const { return m_closing; }

    // Adds a parameter row for each ":NAME" of the editor's text that has none (names compared
    // without case). Returns whether it added any. Does nothing while a run is going.
    bool PrepareParameterRows();
    // The values of the window's query's parameters that have a row: each row's text as a string
    // (an empty row gives an empty string, not a null).
    QVariantMap ApplyParameterValues() const;
    // Starts a run of the window's query text with these values: "O" with a result, "E" as a batch.
    void StartSQLThread(const QVariantMap &params, QChar mode);
    // Marks the last run cancelled and interrupts its statement on the server; where the driver
    // cannot, the log says that the next run waits for it. Its completion is not logged.
    void CancelExecution();

    // The window's commands; each throws what refuses it.
    void SpeedButton4Click(); // run with a result
    void SpeedButton5Click(); // run as a batch
    void SpeedButton6Click(); // cancel the run, or the reading of its rows to the end
    void SpeedButton7Click(); // the result-set viewer
    void SpeedButton3Click(); // print

    // True while a run is going: the label reads "Executando...".
    bool isRunning() const;
    // The text the window's query holds: the editor's text at the last preparation, or a saved
    // query's text after an open.
    QString querySql() const { return m_querySql; }
    void setQuerySql(const QString &sql) { m_querySql = sql; }
    // The rows of the last run's first result set, read as the grid scrolls; its further result
    // sets once it has been read to its end. Empty after a failed run.
    dac::ResultStreamModel *resultModel() const { return m_resultModel; }
    // The names offered for an empty token: the text of every node of the builder's metadata tree
    // as it stands (databases, schemas, groups, objects), sorted, each once.
    QStringList objectNames() const;

    // The completion handler of both editors (the alias lookup always reads the SQL editor).
    void AdvMemo1GetAutoCompletionList(TSqlMemo *memo, const QString &token, QStringList &list);

signals:
    void connectionOpened();
    void connectionFailed(const QString &message);
    // The window is closing (TFQBuilder.FormClose); its caption names its "Janelas" item.
    void formClosed(const QString &caption);
    // A run's outcome has been shown (completed, failed, or late after a cancel).
    void sqlThreadFinished();
    // A text for the main window's status line: how reading a result to its end goes. An empty
    // text takes the last one away.
    void statusText(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSqlPage();
    QWidget *buildVqbPage();
    void destroyBuilder();
    QToolButton *addEditorButton(QWidget *panel, const char *name, const QString &hint, int glyph);
    void runWithMode(QChar mode);
    void finishRun(const std::shared_ptr<TSQLThread> &thread, TSQLThread::Result *result,
                   const QString &error);
    // Shows a new result in the grid (an empty one clears it); the viewer keeps the model it shows.
    void showResult(TSQLThread::Result *result);
    // Lets the session go: its statement is interrupted, and it closes on a thread of its own.
    void retireSession();
    void addLogLine(const QString &what);
    void showFind(bool replace);

    std::unique_ptr<dac::Session> m_session;
    // The builder's side of UniConnection1: the metadata provider's connection.
    std::unique_ptr<dac::Connection> m_builderConnection;
    quint64 m_attempt = 0;
    bool m_closing = false;
    // The user has answered for the unsaved work; the close goes ahead without asking again.
    bool m_closeConfirmed = false;
    QString m_savedText;
    QString m_savedDesign;
    // The builder's layout XML at the last save or open.
    QString m_savedLayout;
    QString m_querySql;
    dac::ResultStreamModel *m_resultModel = nullptr;
};
