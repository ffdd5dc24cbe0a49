#pragma once

#include <QWidget>

// The result window "Resultado...". The global instance made at start-up is never shown; each query
// window makes its own.
class TFDetalhe : public QWidget
{
    Q_OBJECT
public:
    explicit TFDetalhe(QWidget *parent = nullptr);
};
