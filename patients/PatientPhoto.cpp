#include "patients/PatientPhoto.h"

#include "app/AppPaths.h"
#include "app/DataFileReader.h"
#include "app/DataFileWriter.h"

#include <QDebug>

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
    const DataFileRead picture = ReadDataFile(source, DataFileKind::Picture);
    if (!picture.ok()) {
        qDebug() << "cannot read the picture" << source << picture.error;
        return false;
    }
    if (!MakeDir(PatientPhotoFolder(baseId))) {
        qDebug() << "cannot copy the picture" << source;
        return false;
    }
    return WriteFileWhole(PatientPhotoPath(baseId), picture.bytes);
}

QPixmap LoadPhoto(const QString& path)
{
    QPixmap pixmap;
    const DataFileRead picture = ReadDataFile(path, DataFileKind::Picture);
    if (!picture.error.isEmpty())
        qDebug() << "cannot read the picture" << path << picture.error;
    if (!picture.ok())
        return pixmap;
    for (const char* format : {"PNG", "BMP", "JPG", "JPEG", "GIF"}) {
        if (pixmap.loadFromData(picture.bytes, format))
            break;
    }
    return pixmap;
}
