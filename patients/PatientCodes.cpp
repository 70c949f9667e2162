/*
 * Holds the translatable names of the nine nation codes in code order and turns a code into its
 * name; code 9, one past the table, is shown as "--". The picture file filter sits beside them.
 */
#include "patients/PatientCodes.h"

#include <QObject>

namespace {

// The names are told apart from equal texts of other meanings (the language "Chinese").
const struct {
    const char* source;
    const char* comment;
} Nations[] = {
    QT_TRANSLATE_NOOP3("QObject", "Caucassian", "nation"),   QT_TRANSLATE_NOOP3("QObject", "Oriental", "nation"),
    QT_TRANSLATE_NOOP3("QObject", "Chinese", "nation"),      QT_TRANSLATE_NOOP3("QObject", "Japanese", "nation"),
    QT_TRANSLATE_NOOP3("QObject", "Polynesian", "nation"),   QT_TRANSLATE_NOOP3("QObject", "North Indian", "nation"),
    QT_TRANSLATE_NOOP3("QObject", "South Indian", "nation"), QT_TRANSLATE_NOOP3("QObject", "Pakistan", "nation"),
    QT_TRANSLATE_NOOP3("QObject", "African Descent", "nation")};

// Nine entries, so NationCount is 9.
constexpr int NationCount = int(sizeof(Nations) / sizeof(Nations[0]));

}  // namespace

const QString PictureFileFilter = QStringLiteral("(*.jpg *.jpeg *.bmp *.JPG *.JPEG *.BMP)");

QStringList NationNames()
{
    QStringList names;
    for (const auto& nation : Nations)
        names.append(QObject::tr(nation.source, nation.comment));
    return names;
}

QString NationText(int nation)
{
    if (nation >= 0 && nation < NationCount)
        return QObject::tr(Nations[nation].source, Nations[nation].comment);
    // Code 9 gives "--", and 10 or -1 give an empty text. The dialog's nation box lists the same
    // order, with "--" appended at index 9.
    return nation == NationCount ? QStringLiteral("--") : QString();
}
