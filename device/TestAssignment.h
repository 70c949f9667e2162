#pragma once

#include <QString>
#include <QStringList>

// Moves the downloaded tests of one kind and medication folder ("fvc" and
// "pre", ...) of the device record numbers from the staging folder into the
// patient's case folders, keeping each test's date:
// devicedata/<record>/<date>/<kind>/<phase> to <patient id>/<date>/<kind>/<phase>.
// Each .dt and .xml pair moves together (see MoveTestFiles). A target folder
// that cannot be made, or named (VisitFolderPath), leaves that date's tests
// where they are. Appends the path of every file or folder that failed; true
// when nothing failed.
bool AssignStagedTests(const QStringList& recordNumbers, const QString& patientId, const QString& kind,
                       const QString& phase, QStringList& failedPaths);
