/*
 * Saves one test's two files in a fixed order and reports through failedPath which path could not
 * be written.
 */
#include "app/TestFilePair.h"

#include <QFile>

#include "app/CurveFile.h"

bool WriteTestFiles(const QString& dtPath, const QString& xmlPath, const QVector<CURVE_POINT>& samples, int start,
                    int end, std::optional<qint32> expirationMs, bool realTime, const TEST_INFO& test,
                    QString& failedPath)
{
    if (!WriteDtFile(samples, dtPath, start, end, expirationMs)) {
        failedPath = dtPath;
        return false;
    }
    if (!WriteResultXml(xmlPath, test.testKind, realTime, test)) {
        // Only the curve file can need removing here, as it is the one written before the result
        // file.
        QFile::remove(dtPath);
        failedPath = xmlPath;
        return false;
    }
    return true;
}
