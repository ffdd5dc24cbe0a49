// Precompiled once for the widgets, the program, the tests and the benchmarks of a test build
// (LUMORA_PCH): what the libraries get, the toolkit's widgets and the test frameworks.
#include "precompiled_core.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <QTest>

#include <gtest/gtest.h>
