#include "connections/DMGlobal.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvane"));
    window.show();
    TDMStandardHarrowfen manager(&app);
    DMStandardHarrowfen = &manager;
    return app.exec();
}
