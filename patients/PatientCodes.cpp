#include "patients/PatientCodes.h"

#include <QObject>

namespace {

const char* const Nations[] = {
    QT_TRANSLATE_NOOP("QObject", "Caucassian"),   QT_TRANSLATE_NOOP("QObject", "Oriental"),
    QT_TRANSLATE_NOOP("QObject", "Chinese"),      QT_TRANSLATE_NOOP("QObject", "Japanese"),
    QT_TRANSLATE_NOOP("QObject", "Polynesian"),   QT_TRANSLATE_NOOP("QObject", "North Indian"),
    QT_TRANSLATE_NOOP("QObject", "South Indian"), QT_TRANSLATE_NOOP("QObject", "Pakistan"),
    QT_TRANSLATE_NOOP("QObject", "African Descent")};

constexpr int NationCount = int(sizeof(Nations) / sizeof(Nations[0]));

}  // namespace

const QString PictureFileFilter = QStringLiteral("(*.jpg *.jpeg *.bmp *.JPG *.JPEG *.BMP)");

QStringList NationNames()
{
    QStringList names;
    for (const char* nation : Nations)
        names.append(QObject::tr(nation));
    return names;
}

QString NationText(int nation)
{
    if (nation >= 0 && nation < NationCount)
        return QObject::tr(Nations[nation]);
    return nation == NationCount ? QStringLiteral("--") : QString();
}
