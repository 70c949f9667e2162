#pragma once

#include <QApplication>
#include <QTemporaryDir>

// The application of a benchmark program: no display, and the data folder in
// a temporary folder that goes with the object.
class BenchmarkApplication {
public:
    BenchmarkApplication(int& argc, char** argv)
        : environment(data)
        , app(argc, argv)
    {
    }

private:
    struct Environment {
        explicit Environment(const QTemporaryDir& data)
        {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            qputenv("DIRUVIDARI_APP_DIR", data.path().toUtf8());
        }
    };

    QTemporaryDir data;
    Environment environment;
    QApplication app;
};
