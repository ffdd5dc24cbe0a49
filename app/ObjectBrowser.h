#pragma once

#include "platform/dac/MemoryTable.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <exception>
#include <functional>

namespace dac {
class MemoryTableModel;
class Session;
} // namespace dac
class QSortFilterProxyModel;
class QLineEdit;
class QTableView;
class TSqlMemo;

// The "Objetos" page of a query window: the programmable objects, tables, views and check
// constraints of an SQL Server database, and a read-only viewer of the double-clicked object's
// source text (for a table, its CREATE TABLE script).
class TObjectBrowser : public QWidget
{
    Q_OBJECT
public:
    // Runs catalog statements with the parameters and calls done on the UI thread with their
    // results (the first result set of each) or with the error.
    using Done = std::function<void(const QList<dac::MemoryTable> &results, std::exception_ptr error)>;
    using CatalogRunner =
        std::function<void(const QStringList &statements, const QVariantMap &params, Done done)>;

    explicit TObjectBrowser(QWidget *parent = nullptr);

    // The statements run on this session's worker.
    void setSession(dac::Session *session);
    // Any other way to run them (tests replay canned catalog rows).
    void setCatalogRunner(CatalogRunner runner) { m_runner = std::move(runner); }

    static QString objectListSql();
    // Put before the catalog's error when the window's server is not SQL Server.
    static QString notSqlServerMessage();
    static QString objectSourceSql();

    QTableView *dxDBGrid1;
    QLineEdit *filterEdit;
    TSqlMemo *AdvMemo2;

    // The page is shown: opens the list when it is not open.
    void TabSheet4Show();
    // Shows the current row's source text, or its table script.
    void dxDBGrid1DblClick();
    bool isListOpen() const { return m_listOpen; }
    // The list as shown (sorted and filtered).
    int listRowCount() const;
    // Makes the row whose name is this the current one; false when there is none.
    bool selectObject(const QString &name);

signals:
    // The list or the viewer has changed (tests wait on it).
    void listChanged();
    void viewerChanged();

private:
    void run(const QStringList &statements, const QVariantMap &params, Done done);
    QString currentName() const;

    CatalogRunner m_runner;
    QString m_providerName; // of the session's server; empty for other runners
    dac::MemoryTableModel *m_model;
    QSortFilterProxyModel *m_proxy;
    bool m_listOpen = false;
    quint64 m_generation = 0;
};
