#pragma once

#include <QStyledItemDelegate>

class QTableView;

// How a result grid shows a value: dates and times in the Brazilian form ("17/12/2026 04:45:21",
// "17/12/2026", "04:45:21") whatever the server and the system's locale, the rest as any grid shows
// it. Only the display changes: the values, and so what is copied from the grid, stay as they came.
class TResultGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
};

// Makes a grid a result grid, once, before its first model: it shows its values as above, and on
// rows still being read (a dac::ResultStreamModel) Ctrl+End reads them to their end before it goes
// to the last row, as a database grid does; Esc stops that reading.
void setUpResultGrid(QTableView *grid);

// Sizes a result grid's columns to their header and the rows in view, within a maximum, so long
// headers ("Nome do Cliente") and values show whole without one column taking the grid.
void fitResultColumns(QTableView *grid);
