// The query window's runs: parameter rows, the SQL thread, cancelling, the result-set viewer and
// autocompletion.
#include "app/AliasLookup.h"
#include "app/AppErrors.h"
#include "app/AppEvents.h"
#include "app/DacMessages.h"
#include "app/Detalhe.h"
#include "app/QBuilder.h"
#include "app/ResultGrid.h"
#include "app/SQLThread.h"
#include "app/SqlMemo.h"
#include "builder/design/vqQBTrees.h"
#include "platform/dac/Connection.h"
#include "platform/dac/Metadata.h"
#include "platform/dac/ResultStreamModel.h"
#include "platform/dac/Session.h"
#include "platform/dac/SqlParameters.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidgetItemIterator>

namespace {

const QString Running = QStringLiteral("Executando...");
const QString Done = QStringLiteral("Concluído...");
const QString Cancelled = QStringLiteral("Cancelado...");
const QString CannotInterrupt = QStringLiteral(
    "O Servidor Não Permite Interromper a Instrução: a Próxima Execução Aguarda o Seu Término...");
// Rows read with the statement; the rest come as the grid scrolls.
constexpr int FirstRows = 200;

// The status line's text for a read of the rows to their end: the rows read so far, counted as
// Brazil writes numbers.
QString readStateText(const dac::ResultStreamModel &rows, dac::ResultStreamModel::ReadState state)
{
    const QString count = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(rows.rowCount());
    switch (state) {
    case dac::ResultStreamModel::ReadState::Reading:
        return QStringLiteral("Lendo Registros... ") + count;
    case dac::ResultStreamModel::ReadState::Done:
        return QStringLiteral("Leitura Concluída: %1 Registros").arg(count);
    case dac::ResultStreamModel::ReadState::Cancelled:
        return QStringLiteral("Leitura Cancelada...");
    case dac::ResultStreamModel::ReadState::Ended:
        break;
    }
    // An error shows in the label and the log; a new result or a closing window needs no word.
    return QString();
}

// Both compare without regard to case, as the completion list does.
void sortUnique(QStringList &names)
{
    names.removeAll(QString());
    names.sort(Qt::CaseInsensitive);
    for (qsizetype i = names.size() - 1; i > 0; --i)
        if (names[i].compare(names[i - 1], Qt::CaseInsensitive) == 0)
            names.removeAt(i);
}

} // namespace

bool TFQBuilder::isRunning() const
{
    return Label1->text() == Running;
}

bool TFQBuilder::PrepareParameterRows()
{
    // While a run is going its values are already taken; the rows stay as they are.
    if (isRunning())
        return false;
    m_querySql = AdvMemo1->text();
    const bool mysql = m_session && m_session->settings().providerName == QLatin1String("MySQL");
    const QStringList names = dac::SqlParameters::parse(m_querySql, mysql).names;
    bool added = false;
    for (const QString &name : names) {
        bool found = false;
        for (int row = 0; row < dxInspector1->rowCount() && !found; ++row)
            found = dxInspector1->item(row, 0)->text().compare(name, Qt::CaseInsensitive) == 0;
        if (found)
            continue;
        const int row = dxInspector1->rowCount();
        dxInspector1->insertRow(row);
        auto *caption = new QTableWidgetItem(name);
        caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        dxInspector1->setItem(row, 0, caption);
        dxInspector1->setItem(row, 1, new QTableWidgetItem(QString()));
        added = true;
    }
    return added;
}

QVariantMap TFQBuilder::ApplyParameterValues() const
{
    QVariantMap values;
    const bool mysql = m_session && m_session->settings().providerName == QLatin1String("MySQL");
    for (const QString &name : dac::SqlParameters::parse(m_querySql, mysql).names) {
        for (int row = 0; row < dxInspector1->rowCount(); ++row) {
            if (dxInspector1->item(row, 0)->text().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const QTableWidgetItem *value = dxInspector1->item(row, 1);
            // A null QString would bind as SQL NULL; an empty row is an empty string.
            QString text = value ? value->text() : QString();
            if (text.isNull())
                text = QStringLiteral("");
            values.insert(name, QVariant(text));
            break;
        }
    }
    return values;
}

void TFQBuilder::runWithMode(QChar mode)
{
    // One statement at a time: a second run would take over the query the first one is using.
    if (isRunning())
        throw EAppError(QStringLiteral("Aguarde o Término da Execução Atual..."));
    if (!m_session)
        throw EAppError(QStringLiteral("A Janela Não Está Conectada ao Banco de Dados..."));
    const int known = dxInspector1->rowCount();
    if (PrepareParameterRows()) {
        RzPageControl3->setCurrentWidget(dxInspector1);
        dxInspector1->setFocus();
        // The first new row's value is open for typing.
        dxInspector1->setCurrentCell(known, 1);
        dxInspector1->editItem(dxInspector1->item(known, 1));
        return;
    }
    RzPageControl3->setCurrentIndex(1);
    m_querySql = AdvMemo1->text();
    StartSQLThread(ApplyParameterValues(), mode);
}

void TFQBuilder::SpeedButton4Click()
{
    runWithMode(QLatin1Char('O'));
}

void TFQBuilder::SpeedButton5Click()
{
    runWithMode(QLatin1Char('E'));
}

void TFQBuilder::addLogLine(const QString &what)
{
    Memo1->appendPlainText(TSQLThread::logLine(what));
}

void TFQBuilder::StartSQLThread(const QVariantMap &params, QChar mode)
{
    auto thread = std::make_shared<TSQLThread>(mode);
    SQLThread = thread;
    // The first steps of the run are the window's own; they are done before the statement is
    // queued, so nothing can slip in between.
    Memo1->clear();
    addLogLine(Running);
    Label1->setText(Running);
    dxInspector1->setEnabled(false);
    // The previous result's cursor is closed before the statement runs: the connection holds one
    // open result at a time.
    if (m_resultModel)
        m_resultModel->stopFetching();

    QPointer<TFQBuilder> self(this);
    const QString sql = m_querySql;
    dac::Session *session = m_session.get();
    session->call([self, session, thread, sql, params, mode](dac::Connection &connection) {
        auto result = std::make_shared<TSQLThread::Result>();
        QString error;
        // A run cancelled while it waited for the worker never starts.
        if (!thread->Terminated) {
            try {
                *result = TSQLThread::Execute(*session, connection, sql, params, mode, FirstRows);
            } catch (const std::exception &e) {
                error = exceptionMessage(e);
            }
        }
        // The outcome goes through the application object: a closed window (or a run replaced
        // by a newer one) drops it, and with it the cursor of its rows.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, session, thread, result, error] {
                if (self && self->m_session.get() == session)
                    self->finishRun(thread, result.get(), error);
                else if (result->cursor != 0 && !session->isClosed())
                    session->closeCursor(result->cursor);
            },
            Qt::QueuedConnection);
    });
}

void TFQBuilder::showResult(TSQLThread::Result *result)
{
    auto *model = new dac::ResultStreamModel(this);
    if (result && result->hasRows) {
        model->setResult(m_session.get(), result->fields, std::move(result->first.rows), result->cursor);
        if (result->first.atEnd)
            model->setLaterResultSets(std::move(result->first.laterResultSets));
    }
    // Rows read later may fail too (a lost connection): that shows like a run's error.
    connect(model, &dac::ResultStreamModel::pageArrived, this, [this, model] {
        if (!model->error() || model != m_resultModel)
            return;
        const QString error = userMessage(*model->error());
        addLogLine(QStringLiteral("Erro: ") + error);
        Label1->setText(QStringLiteral("Erro: ") + error);
    });
    connect(model, &dac::ResultStreamModel::readStateChanged, this,
            [this, model](dac::ResultStreamModel::ReadState state) {
                emit statusText(readStateText(*model, state));
            });
    dac::ResultStreamModel *old = m_resultModel;
    m_resultModel = model;
    DBGrid1->setModel(model);
    // The view keeps its scroll position, and its row header's offset, across models: a new result
    // opens at its first row and column.
    DBGrid1->scrollToTop();
    DBGrid1->horizontalScrollBar()->setValue(0);
    fitResultColumns(DBGrid1);
    if (old) {
        old->stopFetching();
        // The viewer goes on showing the run it was made for.
        if (!DetailForm || !DetailForm->shows(old))
            old->deleteLater();
    }
}

void TFQBuilder::finishRun(const std::shared_ptr<TSQLThread> &thread, TSQLThread::Result *result,
                           const QString &error)
{
    if (thread != SQLThread) {
        if (result->cursor != 0 && m_session)
            m_session->closeCursor(result->cursor);
        return;
    }
    const bool cancelled = Label1->text() != Running;
    if (!error.isEmpty()) {
        // A failed run leaves no rows of an earlier one behind.
        showResult(nullptr);
        // The cancel's own interrupt is no failure: the run stays cancelled.
        if (!(cancelled && thread->Interrupted)) {
            addLogLine(QStringLiteral("Erro: ") + error);
            Label1->setText(QStringLiteral("Erro: ") + error);
        }
    } else if (thread->Interrupted || (cancelled && !result->hasRows && result->rowsAffected < 0)) {
        // Interrupted before it brought anything, or never started.
        showResult(nullptr);
    } else {
        showResult(result);
        // A cancelled run has changed the label already and gets no completion line.
        if (!cancelled) {
            addLogLine(Done);
            Label1->setText(Done);
        }
    }
    thread->Terminated = true;
    dxInspector1->setEnabled(true);
    emit sqlThreadFinished();
}

void TFQBuilder::CancelExecution()
{
    Label1->setText(Cancelled);
    addLogLine(Cancelled);
    std::shared_ptr<TSQLThread> thread = SQLThread;
    if (thread)
        thread->Terminated = true;
    dxInspector1->setEnabled(true);
    if (!m_session || !thread)
        return;
    switch (m_session->interrupt()) {
    case dac::InterruptResult::Interrupted:
        thread->Interrupted = true;
        break;
    case dac::InterruptResult::NotSupported:
        addLogLine(CannotInterrupt);
        break;
    case dac::InterruptResult::NothingRunning:
        break;
    }
}

void TFQBuilder::SpeedButton6Click()
{
    if (isRunning())
        CancelExecution();
    else if (m_resultModel && m_resultModel->isReadingToEnd())
        m_resultModel->stopReadingToEnd();
}

void TFQBuilder::SpeedButton7Click()
{
    if (!DetailForm) {
        // The viewer belongs to its window: it closes with it, and so with the program.
        DetailForm = new TFDetalhe(this);
        if (QWidget *top = window())
            DetailForm->move(top->geometry().center() - DetailForm->rect().center());
        if (m_resultModel && m_resultModel->columnCount() > 0) {
            DetailForm->addResultSet(m_resultModel);
            for (const dac::MemoryTable &table : m_resultModel->laterResultSets())
                DetailForm->addResultSet(table);
        }
    }
    DetailForm->show();
    DetailForm->raise();
}

QStringList TFQBuilder::objectNames() const
{
    QStringList names;
    if (auto *tree = vqQueryBuilder1->findChild<TvqTreeViewMetadata *>())
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            names << (*it)->text(0);
    sortUnique(names);
    return names;
}

void TFQBuilder::AdvMemo1GetAutoCompletionList(TSqlMemo *memo, const QString &token, QStringList &list)
{
    if (token.isEmpty()) {
        list = objectNames();
        return;
    }
    if (token.size() != 2 || token.at(1) != QLatin1Char('.'))
        return;
    list.clear();
    const QString table = aliasTableName(AdvMemo1->text(), token.at(0));
    if (table.isEmpty() || !m_session)
        return;
    // The columns come from the session's worker; the list shows when they arrive, if the editor
    // is still there.
    // A qualified name ("vendas.PEDIDOS") restricts by its schema and its last part.
    QMap<QString, QString> restrictions;
    const auto unquote = [](QString part) {
        if (part.size() >= 2 && QStringLiteral("\"[`").contains(part.front()))
            part = part.mid(1, part.size() - 2);
        return part;
    };
    const QStringList parts = table.split(QLatin1Char('.'));
    restrictions.insert(QStringLiteral("TABLE_NAME"), unquote(parts.last()));
    if (parts.size() > 1)
        restrictions.insert(QStringLiteral("TABLE_SCHEMA"), unquote(parts.at(parts.size() - 2)));
    QPointer<TSqlMemo> target(memo);
    m_session->call([target, restrictions](dac::Connection &connection) {
        QStringList columns;
        std::exception_ptr failure;
        try {
            const dac::MemoryTable rows = dac::metadata(connection, QStringLiteral("Columns"), restrictions);
            const int column = rows.fieldIndex(QStringLiteral("COLUMN_NAME"));
            for (const QVariantList &row : rows.rows())
                columns << row.at(column).toString();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, columns, failure] {
                if (failure)
                    AppEvents::raise(failure);
                else if (target)
                    target->showCompletionList(columns);
            },
            Qt::QueuedConnection);
    });
}
