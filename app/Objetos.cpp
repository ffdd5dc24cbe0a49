#include "app/Objetos.h"

TFObjetos::TFObjetos(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FObjetos"));
    setModal(true);
}
