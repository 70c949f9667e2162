#pragma once

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

// Picture tests write what a user would see as PNG files into the folder that
// DIRUVIDARI_SCREENS_DIR names, or into a temporary folder of the run.
inline QString ScreensDir()
{
    const QString folder = qEnvironmentVariable("DIRUVIDARI_SCREENS_DIR");
    if (folder.isEmpty()) {
        static QTemporaryDir fallback;
        return fallback.path();
    }
    QDir().mkpath(folder);
    return folder;
}

// Saves the image as "<name>.png" in ScreensDir(); returns the path, or an
// empty text when the file could not be written.
inline QString SaveScreen(const QImage& image, const QString& name)
{
    const QString path = ScreensDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    return image.save(path, "PNG") ? path : QString();
}

// The widget as it is painted now, laid out at its current size.
inline QString SaveScreen(QWidget* widget, const QString& name)
{
    return SaveScreen(widget->grab().toImage(), name);
}
