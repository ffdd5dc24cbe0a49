#pragma once

#include "app/AccountStore.h"

#include <QDialog>
#include <QList>

class QTableWidget;

// The saved-query list of a profile ("Selecione o Objeto Desejado..."): one column of names; a
// double click chooses the row under the cursor and closes the list.
class TFObjetos : public QDialog
{
    Q_OBJECT
public:
    explicit TFObjetos(QWidget *parent = nullptr);

    // 2 when the list becomes active, 1 after a double click on a row.
    qint16 Choice = 0;
    QTableWidget *DBGrid1;

    // Fills the list with these saved queries, oldest first.
    void setQueries(const QList<SavedQuery> &queries);
    // The chosen query, or null when nothing was chosen.
    const SavedQuery *chosen() const;
    // Chooses the row and closes the list, as a double click on it does.
    void DBGrid1DblClick(int row);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<SavedQuery> m_queries;
    int m_chosen = -1;
};
