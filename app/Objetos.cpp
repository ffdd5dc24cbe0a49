/*
 * Lets the user pick one saved query by double click or Enter. setQueries fills the grid from
 * m_queries, DBGrid1DblClick records the row and accepts, and the caller reads chosen() after
 * exec. Grid rows and m_queries share their indexes, so the grid must not be sorted by itself.
 */
#include "app/Objetos.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

TFObjetos::TFObjetos(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FObjetos"));
    setWindowTitle(QStringLiteral("Selecione o Objeto Desejado..."));
    setModal(true);
    resize(763, 360);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new QTableWidget(0, 1, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->horizontalHeader()->resizeSection(0, 711);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(DBGrid1);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { DBGrid1DblClick(row); });
    DBGrid1->installEventFilter(this);
}

bool TFObjetos::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on a row chooses it as a double click does: the list is usable from the keyboard.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With an empty list the current row is -1, which DBGrid1DblClick ignores. The key is
            // consumed either way and does not reach the dialog.
            DBGrid1DblClick(DBGrid1->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFObjetos::setQueries(const QList<SavedQuery> &queries)
{
    m_queries = queries;
    // The old index would point into the new list.
    m_chosen = -1;
    DBGrid1->setRowCount(int(queries.size()));
    for (int row = 0; row < queries.size(); ++row)
        DBGrid1->setItem(row, 0, new QTableWidgetItem(queries[row].nome));
    if (!queries.isEmpty())
        DBGrid1->setCurrentCell(0, 0);
}

// The pointer leads into m_queries and is good until the next setQueries; a caller that needs the
// query longer copies it.
const SavedQuery *TFObjetos::chosen() const
{
    return Choice == 1 && m_chosen >= 0 && m_chosen < m_queries.size() ? &m_queries[m_chosen] : nullptr;
}

void TFObjetos::DBGrid1DblClick(int row)
{
    // A double click where there is no row chooses nothing.
    if (row < 0 || row >= m_queries.size())
        return;
    m_chosen = row;
    Choice = 1;
    accept();
}

// Showing sets 2, replacing the value the caller gave. Closing without a choice leaves it there,
// and chosen() returns null.
void TFObjetos::showEvent(QShowEvent *event)
{
    Choice = 2;
    QDialog::showEvent(event);
}
