#include "patients/PatientPhoto.h"

#include "app/AppPaths.h"
#include "app/DataFileReader.h"
#include "app/DataFileWriter.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>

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

namespace {

// The size to decode a picture of size at: the least that covers shown,
// keeping the aspect ratio, or its own when that is not larger.
QSize DecodedSize(const QSize& size, const QSize& shown)
{
    const QSize covering = size.scaled(shown, Qt::KeepAspectRatioByExpanding);
    if (shown.isEmpty() || covering.width() >= size.width() || covering.height() >= size.height())
        return size;
    return covering;
}

// Why a picture of that size, told before decoding, is not shown as a
// photo; empty when it is.
QString RefusedSizeReason(const QSize& size)
{
    if (!size.isValid() || size.isEmpty())
        return QStringLiteral("its size cannot be read before decoding it");
    if (qint64(size.width()) * size.height() > PhotoPixelBound || size.width() > PhotoSideBound
        || size.height() > PhotoSideBound) {
        return QStringLiteral("%1 x %2 pixels, more than a photo has").arg(size.width()).arg(size.height());
    }
    return QString();
}

// The picture in bytes as the first of the formats that reads it; null with
// the reason when none does or its size is refused.
QImage DecodePhoto(const QByteArray& bytes, const QSize& shown, QString& error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    for (const char* format : {"PNG", "BMP", "JPG", "JPEG", "GIF"}) {
        buffer.seek(0);
        QImageReader reader(&buffer, format);
        // Upright as the camera was held: a phone stores its portraits as
        // landscape pixels and the turn that shows them.
        reader.setAutoTransform(true);
        if (!reader.canRead())
            continue;
        const QSize size = reader.size();  // as stored, before the turn
        error = RefusedSizeReason(size);
        if (!error.isEmpty())
            return QImage();
        // The pixels are scaled before they are turned: a quarter turn covers
        // the frame with the sides swapped.
        const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
        reader.setScaledSize(quarterTurn ? DecodedSize(size.transposed(), shown).transposed()
                                         : DecodedSize(size, shown));
        QImage image;
        if (reader.read(&image))
            return image;
    }
    error = QStringLiteral("no image format reads it");
    return QImage();
}

}  // namespace

QPixmap LoadPhoto(const QString& path, const QSize& shown)
{
    const DataFileRead picture = ReadDataFile(path, DataFileKind::Picture);
    QString error = picture.error;
    QImage image;
    if (picture.ok())
        image = DecodePhoto(picture.bytes, shown, error);
    if (!error.isEmpty())
        qDebug() << "cannot read the picture" << path << error;
    return QPixmap::fromImage(image);
}
