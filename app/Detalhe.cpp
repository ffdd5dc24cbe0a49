#include "app/Detalhe.h"

#include "platform/dac/MemoryTableModel.h"
#include "platform/dac/ResultStreamModel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace {
constexpr int MaxColumnWidth = 360;
// Rows measured: a result may hold millions.
constexpr int MeasuredRows = 50;
constexpr int CellMargin = 6;
} // namespace

namespace {

// Widens the columns to the header and the rows from first (at most MeasuredRows of them); with
// grow, a column never narrows.
void fitColumns(QTableView *grid, int first, bool grow)
{
    const QFontMetrics metrics(grid->font());
    QAbstractItemModel *model = grid->model();
    QHeaderView *header = grid->horizontalHeader();
    const int end = qMin(model->rowCount(), first + MeasuredRows);
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    for (int column = 0; column < model->columnCount(); ++column) {
        int width = grow ? header->sectionSize(column) : header->sectionSizeHint(column);
        bool numbers = end > first;
        for (int row = first; row < end; ++row) {
            const QModelIndex index = model->index(row, column);
            width = qMax(width, metrics.horizontalAdvance(index.data().toString()) + 2 * CellMargin);
            const int type = index.data(Qt::EditRole).typeId();
            numbers = numbers && (type == QMetaType::Int || type == QMetaType::LongLong ||
                                  type == QMetaType::Double || type == QMetaType::UInt ||
                                  type == QMetaType::ULongLong || type == QMetaType::UnknownType);
        }
        // Numbers further down are often longer than the first ones (counters, sums).
        if (numbers && !grow)
            width += 3 * digit;
        if (!grow || width > header->sectionSize(column))
            header->resizeSection(column, qMin(width, MaxColumnWidth));
    }
}

} // namespace

void fitResultColumns(QTableView *grid)
{
    // One line per row, as compact as the font allows.
    grid->setWordWrap(false);
    grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(grid->font()).height() + 6);
    fitColumns(grid, 0, false);
    // Rows read later may be wider: the columns widen to them as they arrive.
    QObject::connect(grid->model(), &QAbstractItemModel::rowsInserted, grid,
                     [grid](const QModelIndex &, int first, int) { fitColumns(grid, first, true); });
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
