#include "app/Detalhe.h"

#include "platform/dac/MemoryTableModel.h"

#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

TFDetalhe::TFDetalhe(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FDetalhe"));
    setWindowTitle(QStringLiteral("Resultado..."));
    resize(875, 545);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    m_grids = new QVBoxLayout(content);
    m_grids->setContentsMargins(0, 0, 0, 0);
    m_grids->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

void TFDetalhe::addResultSet(const dac::MemoryTable &table)
{
    auto *grid = new QTableView;
    grid->setObjectName(QStringLiteral("DBGrid%1").arg(gridCount() + 1));
    grid->setModel(new dac::MemoryTableModel(table, grid));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setMinimumHeight(160);
    m_grids->insertWidget(m_grids->count() - 1, grid);
}

int TFDetalhe::gridCount() const
{
    return m_grids->count() - 1;
}
