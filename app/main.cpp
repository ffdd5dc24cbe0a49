#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Visual Query Builder"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Visual Query Builder"));
    auto *label = new QLabel(QStringLiteral("Starting..."), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
