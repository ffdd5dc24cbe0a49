#pragma once

#include <QDialog>

// The saved-query list of a profile. Created at start-up with the other global forms; it is filled
// and shown by the saved-query commands.
class TFObjetos : public QDialog
{
    Q_OBJECT
public:
    explicit TFObjetos(QWidget *parent = nullptr);

    // The name chosen when the list last closed; empty when cancelled.
    QString Choice;
};
