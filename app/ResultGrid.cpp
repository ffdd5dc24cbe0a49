#include "app/ResultGrid.h"

#include "platform/dac/ResultStreamModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <memory>

namespace {

constexpr int MaxColumnWidth = 360;
// Rows measured: a result may hold millions.
constexpr int MeasuredRows = 50;
constexpr int CellMargin = 6;

// What the grid shows in a cell.
QString shownText(const QTableView *grid, const QModelIndex &index)
{
    if (auto *delegate = qobject_cast<QStyledItemDelegate *>(grid->itemDelegateForIndex(index)))
        return delegate->displayText(index.data(), grid->locale());
    return index.data().toString();
}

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
            width = qMax(width, metrics.horizontalAdvance(shownText(grid, index)) + 2 * CellMargin);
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

// The keys a result grid reads its rows with.
class ResultGridKeys : public QObject
{
public:
    explicit ResultGridKeys(QTableView *grid) : QObject(grid), m_grid(grid)
    {
        grid->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *rows = qobject_cast<dac::ResultStreamModel *>(m_grid->model());
        if (watched != m_grid || event->type() != QEvent::KeyPress || !rows)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_End && key->modifiers() == Qt::ControlModifier && !rows->isComplete()) {
            readToEnd(rows);
            return true;
        }
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && rows->isReadingToEnd()) {
            rows->stopReadingToEnd();
            return true;
        }
        return false;
    }

private:
    // Reads the rows to their end; once they are all there, Ctrl+End is the grid's own again.
    void readToEnd(dac::ResultStreamModel *rows)
    {
        if (rows->isReadingToEnd())
            return;
        QTableView *grid = m_grid;
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(rows, &dac::ResultStreamModel::readStateChanged, grid,
                        [grid, once](dac::ResultStreamModel::ReadState state) {
                            if (state == dac::ResultStreamModel::ReadState::Reading)
                                return;
                            QObject::disconnect(*once);
                            if (state != dac::ResultStreamModel::ReadState::Done)
                                return;
                            // The scroll range must know the last rows before the grid goes there.
                            grid->doItemsLayout();
                            QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
                            QCoreApplication::sendEvent(grid, &press);
                        });
        rows->readToEnd();
    }

    QTableView *m_grid;
};

} // namespace

QString TResultGridDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // Written out, not the locale's short formats: Brazil's drops the seconds, and the system's may
    // not be Brazil's at all.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return QStyledItemDelegate::displayText(value, locale);
    }
}

void setUpResultGrid(QTableView *grid)
{
    grid->setItemDelegate(new TResultGridDelegate(grid));
    new ResultGridKeys(grid);
}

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
