#pragma once

#include <QString>
#include <QVector>

#include <optional>

#include "app/ResultFile.h"

// Writes one test as its pair of files: the curve file (the samples with the
// breath start..end and expirationMs, see WriteDtFile), then the result file
// of test.testKind (see WriteResultXml). A test is on disk whole or not at
// all: when the result file cannot be written the curve file just written is
// removed again. False, with the path that could not be written in
// failedPath, when the test was not saved.
bool WriteTestFiles(const QString& dtPath, const QString& xmlPath, const QVector<CURVE_POINT>& samples, int start,
                    int end, std::optional<qint32> expirationMs, bool realTime, const TEST_INFO& test,
                    QString& failedPath);
