/*
 * Stacks read-only grids in one vertical layout. Both addResultSet overloads get a new view from
 * addGrid, attach a model and then fit the columns, and the layout's item count serves as the
 * tally of grids.
 */
#include "app/Detalhe.h"

#include "app/ResultGrid.h"
#include "platform/dac/MemoryTableModel.h"
#include "platform/dac/ResultStreamModel.h"

#include <QTableView>
#include <QVBoxLayout>

TFDetalhe::TFDetalhe(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FDetalhe"));
    setWindowTitle(QStringLiteral("Resultado..."));
    resize(875, 545);
    m_grids = new QVBoxLayout(this);
    m_grids->setContentsMargins(0, 0, 0, 0);
    m_grids->setSpacing(2);
}

QTableView *TFDetalhe::addGrid()
{
    auto *grid = new QTableView(this);
    // Counted before the grid joins the layout: the first is DBGrid1, the second DBGrid2.
    grid->setObjectName(QStringLiteral("DBGrid%1").arg(gridCount() + 1));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setMinimumHeight(80);
    setUpResultGrid(grid);
    m_grids->addWidget(grid, 1);
    return grid;
}

void TFDetalhe::addResultSet(dac::ResultStreamModel *rows)
{
    QTableView *grid = addGrid();
    grid->setModel(rows);
    fitResultColumns(grid);
}

void TFDetalhe::addResultSet(const dac::MemoryTable &table)
{
    QTableView *grid = addGrid();
    // The grid is the model's parent, so the copy goes when the grid does; a stream model keeps
    // the owner it came with.
    grid->setModel(new dac::MemoryTableModel(table, grid));
    fitResultColumns(grid);
}

int TFDetalhe::gridCount() const
{
    return m_grids->count();
}

bool TFDetalhe::shows(const dac::ResultStreamModel *rows) const
{
    for (const QTableView *grid : findChildren<QTableView *>())
        if (grid->model() == rows)
            return true;
    return false;
}
