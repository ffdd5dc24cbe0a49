/*
 * Lists a database's objects in a filtered, sortable grid and shows the text of the one
 * double-clicked. Both requests go through run to m_runner, which executes the statements on the
 * session's worker and brings the results or the error back to the UI thread. m_listOpen keeps the
 * list from being read twice, and m_generation marks which list request is the current one. A
 * runner must be set before the page is shown, since without one nothing is read.
 */
#include "app/ObjectBrowser.h"

#include "app/AppErrors.h"
#include "app/AppEvents.h"
#include "app/SqlMemo.h"
#include "app/TableScript.h"
#include "platform/dac/Connection.h"
#include "platform/dac/ConnectionSettings.h"
#include "platform/dac/MemoryTableModel.h"
#include "platform/dac/Query.h"
#include "platform/dac/Session.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

TObjectBrowser::TObjectBrowser(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    filterEdit = new QLineEdit(this);
    filterEdit->setObjectName(QStringLiteral("filterEdit"));
    filterEdit->setPlaceholderText(QStringLiteral("Filtrar..."));
    m_model = new dac::MemoryTableModel(this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Column -1 makes the filter look in all columns, so typing a type description finds rows as
    // well as typing a name.
    m_proxy->setFilterKeyColumn(-1);
    dxDBGrid1 = new QTableView(this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setModel(m_proxy);
    dxDBGrid1->setSortingEnabled(true);
    dxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    dxDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxDBGrid1->horizontalHeader()->setStretchLastSection(true);
    dxDBGrid1->verticalHeader()->hide();
    AdvMemo2 = new TSqlMemo(this);
    AdvMemo2->setObjectName(QStringLiteral("AdvMemo2"));
    AdvMemo2->setReadOnly(true);
    AdvMemo2->setFixedHeight(151);
    layout->addWidget(filterEdit);
    layout->addWidget(dxDBGrid1, 1);
    layout->addWidget(AdvMemo2);

    // The text is matched as a fixed string: a dot or an asterisk stands for itself.
    connect(filterEdit, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(dxDBGrid1, &QTableView::doubleClicked, this,
            [this] { AppEvents::run([this] { dxDBGrid1DblClick(); }); });
}

// The types are triggers, scalar functions, procedures, user tables, table-valued functions, check
// constraints, inline functions and views. currentName and selectObject look the column up as
// "name", so it must stay in the list.
QString TObjectBrowser::objectListSql()
{
    return QStringLiteral("SELECT so.name,\r\n"
                          "       so.type,\r\n"
                          "       so.type_desc\r\n"
                          "  FROM sys.objects so\r\n"
                          " WHERE so.type in ( 'TR' , 'FN' , 'P' , 'U' , 'TF' , 'C' , 'IF' , 'V' )\r\n"
                          "ORDER BY SO.NAME");
}

// OBJECT_DEFINITION gives NULL for a table, which is how dxDBGrid1DblClick comes to build a script
// instead. The column alias SQL is the name it reads the text by.
QString TObjectBrowser::objectSourceSql()
{
    return QStringLiteral("SELECT OBJECT_DEFINITION(so.[object_id]) AS SQL\r\n"
                          "FROM   sys.objects so\r\n"
                          "WHERE  so.name = :NAME");
}

QString TObjectBrowser::notSqlServerMessage()
{
    return QStringLiteral("A Página Objetos Lista os Objetos do SQL Server: ");
}

// A null session removes the runner, and later requests do nothing. The runner keeps the plain
// session pointer, so the session must outlive its use here or be replaced first.
void TObjectBrowser::setSession(dac::Session *session)
{
    m_providerName = session ? session->settings().providerName : QString();
    if (!session) {
        m_runner = nullptr;
        return;
    }
    // The browser may be destroyed while a statement is still running on the worker, hence the
    // QPointer; it is tested on the UI thread, just before done is called.
    m_runner = [session, self = QPointer<TObjectBrowser>(this)](const QStringList &statements,
                                                                const QVariantMap &params, Done done) {
        session->call([self, statements, params, done](dac::Connection &connection) {
            QList<dac::MemoryTable> results;
            std::exception_ptr error;
            try {
                // The statements run in order on one connection. The first to fail ends the loop,
                // and done then gets the error with the results read before it.
                for (const QString &sql : statements) {
                    dac::Query query(connection);
                    query.setSql(sql);
                    for (auto it = params.begin(); it != params.end(); ++it)
                        if (query.hasParam(it.key()))
                            query.setParam(it.key(), it.value());
                    query.open();
                    // A statement without a result set still adds an empty table, so that result n
                    // belongs to statement n.
                    results << (query.isSelect() ? dac::MemoryTable::copyFrom(query) : dac::MemoryTable());
                    query.close();
                }
            } catch (...) {
                // The exception must not leave the worker's callback; it travels to the UI thread
                // as a pointer and is handled by done.
                error = std::current_exception();
            }
            // Posted to the application object, which lives on the UI thread and does not depend
            // on this browser still existing.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, done, results, error] {
                    if (self)
                        done(results, error);
                },
                Qt::QueuedConnection);
        });
    };
}

// Without a runner the call returns at once and done is not called.
void TObjectBrowser::run(const QStringList &statements, const QVariantMap &params, Done done)
{
    if (!m_runner)
        return;
    m_runner(statements, params, std::move(done));
}

void TObjectBrowser::TabSheet4Show()
{
    if (m_listOpen)
        return;
    // Set before the answer arrives, so showing the page again meanwhile does not send a second
    // request.
    m_listOpen = true;
    const quint64 generation = ++m_generation;
    run({objectListSql()}, {},
        [this, generation](const QList<dac::MemoryTable> &results, std::exception_ptr error) {
            // An answer counts just while its number is the current one. If request 3 is still
            // running when a table script closes the list, m_generation becomes 4 and the rows of
            // request 3 are dropped.
            if (generation != m_generation)
                return;
            if (error) {
                // Not SQL Server, or no rights on the catalog: the grid stays empty until shown again.
                m_listOpen = false;
                m_model->setTable(dac::MemoryTable());
                emit listChanged();
                // For SQL Server, or a runner whose provider is not known, the error is shown as
                // it came; for other servers it gets the lead-in of notSqlServerMessage.
                if (m_providerName.isEmpty() || m_providerName == QLatin1String("SQL Server"))
                    return AppEvents::raise(error);
                // The catalog's own message ("no such table: sys.objects") would puzzle there.
                try {
                    // Rethrowing is the way to get at the message held inside an exception_ptr.
                    std::rethrow_exception(error);
                } catch (const std::exception &e) {
                    AppEvents::raise(
                        std::make_exception_ptr(EAppError(notSqlServerMessage() + exceptionMessage(e))));
                }
                return;
            }
            m_model->setTable(results.value(0));
            dxDBGrid1->resizeColumnsToContents();
            emit listChanged();
        });
}

// The column number comes from the source table and the row from the proxy. That works because the
// proxy filters and sorts rows but leaves the columns as they are. Empty when there is no current
// row or no list.
QString TObjectBrowser::currentName() const
{
    const QModelIndex current = dxDBGrid1->currentIndex();
    const int column = m_model->table().fieldIndex(QStringLiteral("name"));
    if (!current.isValid() || column < 0)
        return QString();
    return m_proxy->index(current.row(), column).data().toString();
}

// The comparison is exact, case included, and covers the rows the filter lets through: an object
// filtered out of the grid gives false.
bool TObjectBrowser::selectObject(const QString &name)
{
    const int column = m_model->table().fieldIndex(QStringLiteral("name"));
    for (int row = 0; column >= 0 && row < m_proxy->rowCount(); ++row)
        if (m_proxy->index(row, column).data().toString() == name) {
            dxDBGrid1->setCurrentIndex(m_proxy->index(row, column));
            return true;
        }
    return false;
}

int TObjectBrowser::listRowCount() const
{
    return m_proxy->rowCount();
}

// Works in two steps: it asks for the source text, and if there is none, runs the table script
// statements for the same name. The name is captured in params, so moving to another row in
// between does not mix two objects.
void TObjectBrowser::dxDBGrid1DblClick()
{
    const QString name = currentName();
    const QVariantMap params{{QStringLiteral("NAME"), name}};
    run({objectSourceSql()}, params,
        [this, params](const QList<dac::MemoryTable> &results, std::exception_ptr error) {
            if (error)
                return AppEvents::raise(error);
            // value(0) returns a temporary; binding it to a const reference keeps it alive to the
            // end of the callback.
            const dac::MemoryTable &source = results.value(0);
            // No row and a NULL definition both end as an empty string.
            const QString text =
                source.rowCount() > 0 ? source.value(0, QStringLiteral("SQL")).toString() : QString();
            if (!text.isEmpty()) {
                AdvMemo2->setText(text);
                emit viewerChanged();
                return;
            }
            run(tableScriptStatements(), params,
                [this](const QList<dac::MemoryTable> &tables, std::exception_ptr scriptError) {
                    if (scriptError)
                        return AppEvents::raise(scriptError);
                    AdvMemo2->setText(tableScript(tableScriptCatalog(tables)));
                    // The list closes after a table script and opens again with the page.
                    ++m_generation;
                    m_listOpen = false;
                    m_model->setTable(dac::MemoryTable());
                    emit listChanged();
                    emit viewerChanged();
                });
        });
}
