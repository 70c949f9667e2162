#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

#include "app/DialogRunner.h"
#include "app/PatientDatabase.h"
#include "tests/patients/PatientsTestSupport.h"
#include "tests/review/VisitFixture.h"

class DrawWidget;
class QComboBox;
class QDialog;
class QWidget;

namespace Fixture {
const QString Id = QStringLiteral("000000001");
const QString Name = QStringLiteral("Zhang & Wei");
const QString Birthday = QStringLiteral("1980-04-01");  // 43 on the two older visits, 44 on the full one
const QString FullVisit = QStringLiteral("2024-05-06");  // visit card 175 cm, 75 kg
const QString FileVisit = QStringLiteral("2024-03-11");  // no visit card; result files 174 cm, 73 kg
const QString OldVisit = QStringLiteral("2023-11-20");   // visit card 176 cm, 77 kg
const QString Today = QStringLiteral("2024-05-22");
}  // namespace Fixture

// The fixture patient in a fresh data folder, the clock on Wednesday
// 2024-05-22: Zhang & Wei with three test dates. The full visit has three FVC
// trials before medication (p1 to p3, p2 ignored), three after (a1 to a3),
// two VC (v1, v2), two MVV (m1, m2) and two MV trials (n1, n2); the two older
// dates have two FVC trials before medication (f1, f2 and o1, o2). The full
// visit is ranked as the case page's table ranks it.
// CurrentCase is the full visit before medication, as the case page sets it.
class CaseViewsTest : public PatientsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The record as the patient list hands it over.
    static PATIENT_INFO Patient();
    // The test folder of a visit date, e.g. ("2024-05-06", "fvc/pre").
    static QString Folder(const QString& date, const QString& sub);
    // Replaces the curves with recordings a clinic would see.
    void UseRecordedCurves();

    std::unique_ptr<VisitFixture> full;
};

// The texts of the combo's items.
QStringList ItemTexts(const QComboBox& combo);
// The names of the curves a view loaded, in ranking order.
QStringList CurveNames(const DrawWidget& view);
// A point of the view on the named curve (the view laid out and painted).
QPoint PointOnCurve(DrawWidget& view, const QString& name);
// The texts of a window's visible push buttons from left to right.
QStringList VisibleButtonTexts(const QWidget& window);
// A test saved by a real-time test dialog: its files below the dialog's visit
// folder and CaseDataChanged set, as the dialog does.
void SaveTestLikeTheDialog(const QString& visitFolder, const QString& sub, int kind, const QString& name);
