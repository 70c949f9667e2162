#include <QApplication>

#include "app/AppPaths.h"
#include "app/MainWindow.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SetApplicationNames();
    MainWindow window;
    window.show();
    return app.exec();
}
