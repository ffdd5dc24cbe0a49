#pragma once

#include <QWidget>

namespace dac {
class MemoryTable;
class ResultStreamModel;
} // namespace dac
class QTableView;
class QVBoxLayout;

// The result-set viewer "Resultado...": one grid per result set of a run, each below the ones made
// before, sharing the window's height. The global instance made at start-up is never shown; each
// query window makes its own, as a window of its own that closes with the query window.
class TFDetalhe : public QWidget
{
    Q_OBJECT
public:
    explicit TFDetalhe(QWidget *parent = nullptr);

    // Adds a grid over the query window's own rows: both grids show what has been read so far, and
    // either reads more as it scrolls.
    void addResultSet(dac::ResultStreamModel *rows);
    // Adds a grid over its own copy of the table.
    void addResultSet(const dac::MemoryTable &table);
    int gridCount() const;
    // Whether one of the grids shows this model.
    bool shows(const dac::ResultStreamModel *rows) const;

private:
    QTableView *addGrid();

    QVBoxLayout *m_grids;
};
