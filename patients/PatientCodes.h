#pragma once

#include <QString>
#include <QStringList>

// The nation names of the codes 0 to 8, translated (QObject context).
QStringList NationNames();

// The name of a nation code; "--" for 9 and an empty text for any other code.
QString NationText(int nation);

// The file dialog filter of a patient's picture; upper-case suffixes too, as
// file names on Linux are matched with their case.
extern const QString PictureFileFilter;
