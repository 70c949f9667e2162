/*
 * Sets up the application before anything else runs, then returns RunProgram's exit code.
 */
#include <QApplication>

#include "app/AppPaths.h"
#include "app/DeviceEvents.h"
#include "app/MainWindow.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SetApplicationNames();
    RegisterCustomEventTypes();
    return RunProgram();
}
