#pragma once

#include <QPixmap>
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

// The picture at path whatever its suffix says: read as PNG, BMP, JPG, JPEG
// or GIF in turn; a null pixmap when none reads it or the file is refused
// (DataFile).
QPixmap LoadPhoto(const QString& path);
