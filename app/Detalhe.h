#pragma once

#include <QWidget>

namespace dac {
class MemoryTable;
}
class QVBoxLayout;

// The result-set viewer "Resultado...": one grid per result set of a run, each below the ones made
// before. The global instance made at start-up is never shown; each query window makes its own.
class TFDetalhe : public QWidget
{
    Q_OBJECT
public:
    explicit TFDetalhe(QWidget *parent = nullptr);

    // Adds a grid over its own copy of the table.
    void addResultSet(const dac::MemoryTable &table);
    int gridCount() const;

private:
    QVBoxLayout *m_grids;
};
