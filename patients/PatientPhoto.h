#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// A patient's photo: case/<id>/photo/photo.bmp, in whatever image format it
// was copied from. The paths are empty for an id that names no case folder
// (PatientFolderPath), and such a patient gets no photo.

QString PatientPhotoFolder(const QString& baseId);
QString PatientPhotoPath(const QString& baseId);

// Makes a copy of the picture at source the patient's photo. The copy is
// written under a temporary name in the photo folder and then takes the place
// of photo.bmp in one rename; when any step fails the old photo stays as it
// was and false is returned. Only a regular file within the bound of a
// picture is copied (DataFile).
bool ReplacePatientPhoto(const QString& baseId, const QString& source);

// The size at which the visit card shows a photo.
constexpr QSize ShownPhotoSize(120, 154);

// The most pixels, and the longest side, of a picture shown as a photo: far
// above any camera's photo (a 64-megapixel phone's is 9248 x 6936), far below
// what a few kB of compressed picture can unfold to.
constexpr qint64 PhotoPixelBound = qint64(64) * 1024 * 1024;
constexpr int PhotoSideBound = 16384;

// The picture at path whatever its suffix says: read as PNG, BMP, JPG, JPEG
// or GIF in turn, turned upright as its orientation (a camera's) says, and
// decoded at no more than the size that covers shown (keeping its aspect
// ratio). A null pixmap when none reads it, when the file
// is refused (DataFile), or when the picture's size, read before decoding it,
// cannot be told or is over the bounds above; the log names the file and why.
QPixmap LoadPhoto(const QString& path, const QSize& shown);
