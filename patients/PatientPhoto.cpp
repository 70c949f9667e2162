#include "patients/PatientPhoto.h"

#include "app/AppPaths.h"
#include "app/DataFileWriter.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

QString PatientPhotoFolder(const QString& baseId)
{
    return PathBelow(PatientFolderPath(baseId), QStringLiteral("photo"));
}

QString PatientPhotoPath(const QString& baseId)
{
    return PathBelow(PatientPhotoFolder(baseId), QStringLiteral("photo.bmp"));
}

bool ReplacePatientPhoto(const QString& baseId, const QString& source)
{
    QFile picture(source);
    if (QFileInfo(source).isDir() || !picture.open(QIODevice::ReadOnly)) {
        qDebug() << "cannot read the picture" << source << picture.errorString();
        return false;
    }
    const QByteArray bytes = picture.readAll();
    if (picture.error() != QFileDevice::NoError || !MakeDir(PatientPhotoFolder(baseId))) {
        qDebug() << "cannot copy the picture" << source << picture.errorString();
        return false;
    }
    return WriteFileWhole(PatientPhotoPath(baseId), bytes);
}

QPixmap LoadPhoto(const QString& path)
{
    QPixmap pixmap;
    for (const char* format : {"PNG", "BMP", "JPG", "JPEG", "GIF"}) {
        if (pixmap.load(path, format))
            break;
    }
    return pixmap;
}
