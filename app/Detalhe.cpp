#include "app/Detalhe.h"

TFDetalhe::TFDetalhe(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FDetalhe"));
    setWindowTitle(QStringLiteral("Resultado..."));
}
