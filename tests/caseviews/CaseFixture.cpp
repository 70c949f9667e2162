/*
 * Builds the fixture patient shared by the case view tests, plus helpers that read the views back.
 * SetUp runs PatientsTest::SetUp first, then adds the patient, two visit cards and the test files
 * of three visit dates. It keeps the full visit in `full` so tests can rewrite its curves.
 * TearDown resets the global CurrentCase and CaseDataChanged before the base class tears down. The
 * free helpers read combos, curve views and buttons in the order a user would see them.
 */
#include "CaseFixture.h"

#include "app/AppPaths.h"
#include "app/CaseInfo.h"
#include "app/Clock.h"
#include "app/ResultFile.h"
#include "curves/DrawWidget.h"
#include "review/ParamList.h"
#include "tests/support/SyntheticCurves.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <algorithm>

void CaseViewsTest::SetUp()
{
    PatientsTest::SetUp();
    // The globals are reset so no test starts with an earlier test's case or refresh flag.
    CurrentCase = CASE_INFO();
    CaseDataChanged = false;
    AddPatient(Fixture::Id, Fixture::Name, Fixture::Birthday);
    // Only FullVisit and OldVisit get a card; FileVisit has none, so its measures must come from
    // its result files.
    AddVisit(Fixture::Id, Fixture::FullVisit, "V1", 175, 75);
    AddVisit(Fixture::Id, Fixture::OldVisit, "V0", 176, 77);

    full = std::make_unique<VisitFixture>(VisitFolderPath(Fixture::Id, Fixture::FullVisit));
    full->setMeasures(175, 75);
    AddFullVisit(*full);

    VisitFixture fileVisit(VisitFolderPath(Fixture::Id, Fixture::FileVisit));
    fileVisit.setMeasures(174, 73);
    fileVisit.addFvc("fvc/pre", "f1", "2024-03-11 10:00:00", "3.40", "2.80");
    fileVisit.addFvc("fvc/pre", "f2", "2024-03-11 10:03:00", "3.35", "2.70");
    VisitFixture oldVisit(VisitFolderPath(Fixture::Id, Fixture::OldVisit));
    oldVisit.setMeasures(176, 77);
    oldVisit.addFvc("fvc/pre", "o1", "2023-11-20 15:00:00", "3.70", "3.00");
    oldVisit.addFvc("fvc/pre", "o2", "2023-11-20 15:03:00", "3.65", "2.95");

    // Ranked as the case page's table ranks a visit it shows.
    ParamList table;
    table.SetTableInfo(TableInfo(KindFvc | KindVc | KindMvv | KindMv, full->folder(), FlagsCasePage, 0), false);

    // CurrentCase is filled last, after every visit's files exist.
    CurrentCase.baseId = Fixture::Id;
    CurrentCase.visitDate = Fixture::FullVisit;
    CurrentCase.name = Fixture::Name;
    CurrentCase.age = 44;
    CurrentCase.height = 175;
    CurrentCase.weight = 75;
}

void CaseViewsTest::TearDown()
{
    CurrentCase = CASE_INFO();
    CaseDataChanged = false;
    PatientsTest::TearDown();
}

PATIENT_INFO CaseViewsTest::Patient()
{
    const QList<PATIENT_INFO> patients =
        QueryPatients(QStringLiteral("SELECT * FROM BASE_PATIENT_INFO WHERE BASE_ID = ?"), {Fixture::Id});
    // value(0) yields a default PATIENT_INFO when the query finds no row.
    return patients.value(0);
}

QString CaseViewsTest::Folder(const QString& date, const QString& sub)
{
    return VisitFolderPath(Fixture::Id, date) + '/' + sub;
}

void CaseViewsTest::UseRecordedCurves()
{
    const QString names[] = {"p1", "p2", "p3"};
    for (int i = 0; i < 3; ++i) {
        // For i = 0, 1, 2, p1 to p3 get 3.6, 3.4 and 3.2 as first argument, and a1 to a3 get 3.85,
        // 3.75 and 3.65.
        full->writeCurve("fvc/pre", names[i], SyntheticFvc(3.6 - 0.2 * i, 0.5 + 0.1 * i, 8));
        full->writeCurve("fvc/after", QStringLiteral("a%1").arg(i + 1), SyntheticFvc(3.85 - 0.1 * i, 0.45, 8));
    }
    full->writeCurve("vc/pre", "v1", SyntheticVc(3.9));
    full->writeCurve("vc/pre", "v2", SyntheticVc(4.05));
    full->writeCurve("mvv/pre", "m1", SyntheticBreathing(1.6, 1.3, 12));
    full->writeCurve("mvv/pre", "m2", SyntheticBreathing(1.5, 1.35, 12));
    full->writeCurve("mv/pre", "n1", SyntheticBreathing(0.6, 0.25, 30));
    full->writeCurve("mv/pre", "n2", SyntheticBreathing(0.55, 0.24, 30));
}

QStringList ItemTexts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

QStringList CurveNames(const DrawWidget& view)
{
    QStringList names;
    for (const DATAORDERINFO& entry : view.FileInfos())
        names << entry.fileName;
    return names;
}

QPoint PointOnCurve(DrawWidget& view, const QString& name)
{
    // Painting first fills LinesInfo with the outlines of the laid-out view.
    view.grab();
    // The outline is the curve stroked 3 pixels wide: points beside its edge lie inside.
    for (const LINE_INFO& line : view.LinesInfo()) {
        if (line.fileName != name)
            continue;
        // Walks 99 points along the outline and tests a 5×5 square around each, returning the
        // first point whose hit test names this curve.
        for (int percent = 1; percent < 100; ++percent) {
            const QPoint edge = line.outline.pointAtPercent(percent / 100.0).toPoint();
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    QString hit;
                    if (view.HitTest(edge + QPoint(dx, dy), hit) && hit == name)
                        return edge + QPoint(dx, dy);
                }
            }
        }
    }
    // The failure is recorded but the test goes on with QPoint(), which is (0, 0).
    ADD_FAILURE() << "no point on " << name.toStdString();
    return QPoint();
}

QStringList VisibleButtonTexts(const QWidget& window)
{
    QList<QPushButton*> buttons;
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        // isVisibleTo judges visibility relative to the window, so it works whether or not the
        // window itself is shown.
        if (button->isVisibleTo(&window))
            buttons << button;
    }
    // Buttons are sorted by the x of their top-left corner in window coordinates; std::sort is not
    // stable, so buttons at the same x come in no set order.
    std::sort(buttons.begin(), buttons.end(), [&window](QPushButton* a, QPushButton* b) {
        return a->mapTo(&window, QPoint()).x() < b->mapTo(&window, QPoint()).x();
    });
    QStringList texts;
    for (QPushButton* button : buttons)
        texts << button->text();
    return texts;
}

void SaveTestLikeTheDialog(const QString& visitFolder, const QString& sub, int kind, const QString& name)
{
    // The test time comes from Now(), so under the fixture clock it falls on the fixture's today.
    VisitFixture(visitFolder).addTest(sub, kind, name, Now().toString(TEST_TIME_FORMAT), {{0, "3.00"}, {1, "2.50"}});
    CaseDataChanged = true;
}
