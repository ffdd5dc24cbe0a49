#include "app/Detalhe.h"

#include "platform/dac/MemoryTableModel.h"
#include "platform/dac/ResultStreamModel.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace {
constexpr int MaxColumnWidth = 360;
}

void fitResultColumns(QTableView *grid)
{
    QHeaderView *header = grid->horizontalHeader();
    // Only the first rows are measured: a result may hold millions.
    header->setResizeContentsPrecision(50);
    grid->resizeColumnsToContents();
    for (int column = 0; column < header->count(); ++column)
        if (header->sectionSize(column) > MaxColumnWidth)
            header->resizeSection(column, MaxColumnWidth);
}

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
    grid->setObjectName(QStringLiteral("DBGrid%1").arg(gridCount() + 1));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setMinimumHeight(80);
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
