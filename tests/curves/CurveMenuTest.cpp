// The curve and view menus and the ranking edits they write to result.ini.
#include "CurveFixtures.h"

#include "curves/Draw.h"
#include "curves/DrawWidget.h"
#include "curves/RankingEdits.h"
#include "app/UserPrompts.h"
#include "tests/support/FileSizeLimit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A message handler is a plain function pointer and cannot capture, so collected messages go into
// this namespace-level list. Tests clear it before installing CollectDebug.
QStringList DebugLines;

// Type and context are ignored: every message kind is appended while the handler is installed.
void CollectDebug(QtMsgType, const QMessageLogContext&, const QString& message)
{
    DebugLines << message;
}

// Eleven samples over 0 to 1 s, with volume rising 0.5 to 3.5 L and flow held constant. On the
// flow-volume chart each is a horizontal line at the height of flow.
QVector<CURVE_POINT> Flat(float flow)
{
    QVector<CURVE_POINT> samples;
    for (int i = 0; i <= 10; ++i)
        samples.append({0.1f * i, 0.5f + 0.3f * i, flow});
    return samples;
}

// Texts keep their & mnemonic markers, and the expectations are written with them.
QStringList Texts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

// Returns the first exact text match, or nullptr; callers either assert on the result or trigger
// it directly.
QAction* ActionNamed(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Four FVC tests, a to d, on flat lines of flow 1 to 4; d is ignored.
class CurveMenus : public ::testing::Test {
protected:
    TestFolder folder;
    DrawWidget view;
    // Each connected signal appends "Signal:name", so a test compares the full order of emissions.
    QStringList emitted;

    void SetUp() override
    {
        const QStringList names = {"a", "b", "c", "d"};
        for (int i = 0; i < names.size(); ++i) {
            // Flat lines at flow 1, 2, 3 and 4 for a, b, c and d, so a flow value picks one line.
            folder.addCurve(names[i], Flat(1.0f + i));
            folder.addResult(names[i], "2024-01-01 08:00:00");
        }
        // d is ignored even though its value of 5.00 is the highest, so readmitting it or setting
        // it best has to move it to the front.
        folder.writeRanking(RankingKind::Fvc, {Entry("a", false, "4.00", "3.00"), Entry("b", false, "3.50", "3.00"),
                                               Entry("c", false, "3.00", "2.50"), Entry("d", true, "5.00", "4.00")});
        QObject::connect(&view, &DrawWidget::Delete, [this](const QString& n) { emitted << "Delete:" + n; });
        QObject::connect(&view, &DrawWidget::Ignore, [this](const QString& n) { emitted << "Ignore:" + n; });
        QObject::connect(&view, &DrawWidget::SetBest, [this](const QString& n) { emitted << "SetBest:" + n; });
        QObject::connect(&view, &DrawWidget::SelectLine, [this](const QString& n) { emitted << "SelectLine:" + n; });
        view.resize(600, 400);
        // Type 3 with second argument 1 is the review flow-volume chart, read from the folder set
        // next.
        view.SetDrawType(3, 1, 0);
        view.SetFilePath(folder.path());
    }

    QPoint onCurve(float flow) const
    {
        const PLOT_INFO& plot = view.PlotInfo();
        // Volume 2 lies inside the 0.5 to 3.5 L span of every flat line. Flow is subtracted
        // because the flow axis grows upward in pixels. For example, flow 2 hits line b.
        return QPointF(plot.originX + 2 * plot.xScale, plot.originY - flow * plot.yScale).toPoint();
    }

    // Opens the curve menu on the named flat line and triggers the entry.
    void curveMenu(float flow, const QString& entry)
    {
        // An ASSERT in a void helper only returns from the helper. The caller's own checks then
        // fail on the unchanged file, instead of an action being triggered from the wrong menu.
        ASSERT_EQ(view.ChooseMenu(onCurve(flow)), DrawWidget::MenuKind::Curve);
        // The menu stays owned by the returned pointer for as long as the action is triggered.
        const auto menu = view.CreateMenu(DrawWidget::MenuKind::Curve);
        QAction* action = ActionNamed(menu.get(), entry);
        ASSERT_NE(action, nullptr) << entry.toStdString();
        action->trigger();
    }

    QList<DATAORDERINFO> saved(RankingKind kind = RankingKind::Fvc) const
    {
        // Reads the ranking back from result.ini on disk, not from the view, so only what was
        // saved counts.
        return ReadRanking(kind, ResultIniPath(folder.path()));
    }
};

TEST_F(CurveMenus, EntriesOfBothMenus)
{
    const auto curve = view.CreateMenu(DrawWidget::MenuKind::Curve);
    // The curve menu has five entries and the view menu three; asking for None gives no menu at
    // all.
    EXPECT_EQ(Texts(curve.get()), QStringList({"&Ignore", "&Partake in test", "&Delete", "&Set best", "&Hide other"}));
    const auto menu = view.CreateMenu(DrawWidget::MenuKind::View);
    EXPECT_EQ(Texts(menu.get()), QStringList({"&First 1 curve", "&First 3 curve", "&All"}));
    EXPECT_EQ(view.CreateMenu(DrawWidget::MenuKind::None), nullptr);
}

TEST_F(CurveMenus, RightClickChoosesTheMenu)
{
    // Flow 3 hits line c, which also becomes the selected name.
    EXPECT_EQ(view.ChooseMenu(onCurve(3)), DrawWidget::MenuKind::Curve);
    EXPECT_EQ(view.SelectedName(), "c");
    // Flow 2.5 lies midway between lines b and c and hits neither, so the view menu opens and the
    // selection stays c.
    EXPECT_EQ(view.ChooseMenu(onCurve(2.5f)), DrawWidget::MenuKind::View);
    EXPECT_EQ(view.SelectedName(), "c");

    // With second argument 0 a hit on line a gives no menu and leaves the selection alone.
    view.SetDrawType(3, 0, 0);
    EXPECT_EQ(view.ChooseMenu(onCurve(1)), DrawWidget::MenuKind::None);
    EXPECT_EQ(view.SelectedName(), "c");

    DrawWidget live;
    // A live flow-volume view without a folder offers the view menu at an arbitrary point.
    live.SetDrawType(1, 1, 0);
    live.SetFilePath(QString());
    EXPECT_EQ(live.ChooseMenu(QPoint(50, 50)), DrawWidget::MenuKind::View);
}

TEST_F(CurveMenus, RightClickOpensTheCurveMenuAtTheCursor)
{
    QStringList shown;
    // Queued before the press, so it runs once the popup is active: it records the entries and
    // closes the menu. If no popup appears, shown stays empty and the checks fail.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = Texts(menu);
            menu->close();
        }
    });
    const QPoint pos = onCurve(2);
    // Local and global positions are both set from the same point, so the menu opens at the cursor
    // over line b.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), QPointF(view.mapToGlobal(pos)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    EXPECT_EQ(shown.value(0), "&Ignore");
    EXPECT_EQ(view.SelectedName(), "b");
    // Opening the curve menu emits nothing; only triggering an entry does.
    EXPECT_TRUE(emitted.isEmpty());
}

TEST_F(CurveMenus, IgnoringKeepsThePlace)
{
    DebugLines.clear();
    // The previous handler is restored right after the one edit, so only that edit's messages are
    // collected and later output is left untouched.
    const QtMessageHandler previous = qInstallMessageHandler(CollectDebug);
    curveMenu(2, "&Ignore");
    qInstallMessageHandler(previous);
    const QList<DATAORDERINFO> ranking = saved();
    // Ignoring keeps the entry in place: b stays second, and only its flag and nothing else
    // changes.
    EXPECT_EQ(Names(ranking), QStringList({"a", "b", "c", "d"}));
    EXPECT_TRUE(ranking[1].ignore);
    EXPECT_FALSE(ranking[0].ignore);
    EXPECT_EQ(ranking[1].FVC, "3.50");
    // Ignore is emitted before SelectLine, both with the edited name.
    EXPECT_EQ(emitted, QStringList({"Ignore:b", "SelectLine:b"}));
    // The debug message naming b has to be among the collected lines; all of them are joined into
    // the failure text.
    EXPECT_TRUE(DebugLines.contains(QString::fromUtf8("__执行忽略 b"))) << DebugLines.join('|').toStdString();
    // After the edit the ignored curve b becomes the emphasised one, and Draw's copy of it carries
    // the flag.
    EXPECT_EQ(view.GetDraw()->ThickFileName(), "b");
    EXPECT_TRUE(view.GetDraw()->Curves()[1].ignore);
}

TEST_F(CurveMenus, ReadmittingResortsByTheKindsValue)
{
    // Readmitting emits the same Ignore signal that ignoring does, as the expected emissions below
    // show.
    curveMenu(4, "&Partake in test");
    const QList<DATAORDERINFO> ranking = saved();
    // Sorted by FVC value: d at 5.00 leads, then a at 4.00, b at 3.50 and c at 3.00.
    EXPECT_EQ(Names(ranking), QStringList({"d", "a", "b", "c"}));
    EXPECT_FALSE(ranking[0].ignore);
    EXPECT_EQ(emitted, QStringList({"Ignore:d", "SelectLine:d"}));
}

TEST(CurveMenuKinds, ReadmittingSortsEachKindByItsValue)
{
    struct Row {
        int chartType;
        RankingKind kind;
    };
    // Each of the volume-time review charts 5, 7 and 10 is paired with its own ranking kind.
    for (const Row& row : {Row{5, RankingKind::Vc}, Row{7, RankingKind::Mvv}, Row{10, RankingKind::Mv}}) {
        TestFolder folder;
        const QStringList names = {"x", "y", "z", "w"};
        for (int i = 0; i < names.size(); ++i) {
            QVector<CURVE_POINT> level;
            for (int t = 0; t <= 10; ++t)
                level.append({0.2f * t, 0.5f * (i + 1), 0.0f});
            folder.addCurve(names[i], level);
        }
        // z is ignored yet holds the highest value, 3.00. w holds "--", which is not a number, and
        // sorts last.
        folder.writeRanking(row.kind, {Entry("x", false, "2.00"), Entry("y", false, "1.50"), Entry("z", true, "3.00"),
                                       Entry("w", false, "--")});
        // Another kind's list stays as it was.
        folder.writeRanking(RankingKind::Fvc, {Entry("w", false, "9", "9")});
        DrawWidget view;
        view.resize(600, 400);
        view.SetDrawType(row.chartType, 1, 0);
        view.SetFilePath(folder.path());
        const PLOT_INFO& plot = view.PlotInfo();
        // At 1 s and volume 1.5 below the origin, since volume grows downward on these charts, the
        // point lies on line z.
        const QPoint onZ = QPointF(plot.originX + plot.xScale, plot.originY + 1.5 * plot.yScale).toPoint();
        ASSERT_EQ(view.ChooseMenu(onZ), DrawWidget::MenuKind::Curve) << row.chartType;
        ASSERT_EQ(view.SelectedName(), "z");
        // Readmission is called directly on the selected z rather than through the menu.
        view.NoIgnoreLine();
        // Expected order: z at 3.00, x at 2.00, y at 1.50, and w with "--" last.
        EXPECT_EQ(Names(ReadRanking(row.kind, ResultIniPath(folder.path()))), QStringList({"z", "x", "y", "w"}))
            << row.chartType;
        EXPECT_EQ(Names(ReadRanking(RankingKind::Fvc, ResultIniPath(folder.path()))), QStringList({"w"}));
    }
}

TEST_F(CurveMenus, SettingTheBestMovesItToTheFrontAdmitted)
{
    curveMenu(4, "&Set best");
    const QList<DATAORDERINFO> ranking = saved();
    // d moves to the front and is readmitted, and its value of 5.00 is kept.
    EXPECT_EQ(Names(ranking), QStringList({"d", "a", "b", "c"}));
    EXPECT_FALSE(ranking[0].ignore);
    EXPECT_EQ(ranking[0].FVC, "5.00");
    EXPECT_EQ(emitted, QStringList({"SetBest:d", "SelectLine:d"}));
    // Draw's curves are also reordered, so d is painted first.
    EXPECT_EQ(view.GetDraw()->Curves().first().fileName, "d");
}

TEST_F(CurveMenus, DeletingRemovesTheFilesAndShrinksTheList)
{
    // Five entries but only four curves on disk; e has no files, and c is deleted between them.
    folder.writeRanking(RankingKind::Fvc, {Entry("a"), Entry("b"), Entry("c"), Entry("d"), Entry("e")});
    view.SetFilePath(folder.path());
    // Flow 3 selects line c, whose .dt and .xml files have to go.
    curveMenu(3, "&Delete");
    EXPECT_FALSE(QFile::exists(folder.file("c.dt")));
    EXPECT_FALSE(QFile::exists(folder.file("c.xml")));
    EXPECT_TRUE(QFile::exists(folder.file("b.dt")));
    EXPECT_EQ(Names(saved()), QStringList({"a", "b", "d", "e"}));
    QSettings raw(ResultIniPath(folder.path()), QSettings::IniFormat);
    // The size key drops to 4 while e's old key under index 5 stays in the file.
    EXPECT_EQ(raw.value("FVCList/size").toInt(), 4);
    EXPECT_EQ(raw.value("FVCList/5/filename").toString(), "e");  // left, not read
    EXPECT_EQ(emitted, QStringList({"Delete:c"}));
    EXPECT_EQ(Names(view.FileInfos()), QStringList({"a", "b", "d", "e"}));
    // The view's list loses c at once, but Draw keeps it until it loads the folder again.
    EXPECT_EQ(CurveNames(view.GetDraw()->Curves()).count("c"), 1);  // until the next load
}

TEST_F(CurveMenus, DeletingANameNotRankedTouchesNothing)
{
    folder.addCurve("loose", Flat(1));
    // A byte snapshot of result.ini, compared with the file after the delete to prove it was not
    // rewritten.
    const QByteArray before = [&] {
        QFile ini(ResultIniPath(folder.path()));
        ini.open(QIODevice::ReadOnly);
        return ini.readAll();
    }();
    // loose has files on disk but no ranking entry, so nothing is deleted and no signal is sent.
    view.DeleteLine("loose");
    EXPECT_TRUE(QFile::exists(folder.file("loose.dt")));
    QFile ini(ResultIniPath(folder.path()));
    ini.open(QIODevice::ReadOnly);
    EXPECT_EQ(ini.readAll(), before);
    EXPECT_TRUE(emitted.isEmpty());
}

TEST_F(CurveMenus, ANameThatIsNotAPlainFileNameNeverDeletes)
{
    TestFolder outside;
    outside.addCurve("victim", Flat(1));
    // A relative path from this folder up into another temporary folder, so it starts with "..".
    const QString escape = QDir(folder.path()).relativeFilePath(outside.file("victim"));
    ASSERT_TRUE(escape.startsWith(".."));
    folder.addCurve("x\\y", Flat(1));
    // plantFvcRanking writes the entries raw, including ones the view's loader refuses.
    folder.plantFvcRanking({"a", escape, "..", "", "x\\y"});
    view.SetFilePath(folder.path());
    // Of the five planted names only a survives loading.
    EXPECT_EQ(Names(view.FileInfos()), QStringList({"a"})) << "such entries are not read";
    view.DeleteLine(escape);
    view.DeleteLine("..");
    view.DeleteLine("");
    view.DeleteLine("x\\y");
    EXPECT_TRUE(QFile::exists(outside.file("victim.dt")));
    EXPECT_TRUE(QFile::exists(folder.file("x\\y.dt")));
    EXPECT_EQ(Names(saved()), QStringList({"a"}));
    EXPECT_TRUE(emitted.isEmpty());
    // Asked directly, the files of such a name are not deleted either.
    DeleteTestFiles(folder.path(), escape);
    DeleteTestFiles(folder.path(), "x\\y");
    EXPECT_TRUE(QFile::exists(outside.file("victim.dt")));
    EXPECT_TRUE(QFile::exists(folder.file("x\\y.dt")));

    // With an empty folder, a bare name must not resolve against the working directory either.
    TestFolder cwd;
    cwd.addCurve("x", Flat(1));
    const QString previous = QDir::currentPath();
    // The working directory is restored right after the one call, so later tests run from where
    // they started.
    QDir::setCurrent(cwd.path());
    DeleteTestFiles(QString(), "x");
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFile::exists(cwd.file("x.dt")));
}

// On a full disk each edit says that the ranking was not saved, and the file
// keeps the ranking it had.
TEST_F(CurveMenus, AnEditThatCannotBeSavedIsSaid)
{
    QFile ini(ResultIniPath(folder.path()));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray before = ini.readAll();
    ini.close();
    const struct {
        float flow;
        const char* entry;
    } edits[] = {{2, "&Ignore"}, {4, "&Partake in test"}, {4, "&Set best"}};
    for (const auto& edit : edits) {
        // A fresh responder per pass, so asked() holds only this edit's prompts.
        ScopedPromptResponder prompts;
        // Reloading before each edit makes every edit start from the same, unchanged file.
        view.SetFilePath(folder.path());
        {
            // The limit of 16 lasts only for this block, so the file is read back after the limit
            // is lifted.
            FileSizeLimit full(16);
            curveMenu(edit.flow, edit.entry);
        }
        ASSERT_EQ(prompts.asked().size(), 1) << edit.entry;
        EXPECT_EQ(prompts.asked().first().text,
                  "The ranking could not be saved to " + QDir::toNativeSeparators(ResultIniPath(folder.path())) + ".");
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_EQ(ini.readAll(), before) << edit.entry;
        ini.close();
    }
    ScopedPromptResponder prompts;
    view.SetFilePath(folder.path());
    // Without the limit the same ignore saves and raises no prompt.
    curveMenu(2, "&Ignore");
    EXPECT_TRUE(prompts.asked().isEmpty());
}

// A test whose files cannot all be deleted is said and keeps its place.
TEST_F(CurveMenus, ADeletionThatFailsIsSaidAndKeepsTheRanking)
{
    QFile::remove(folder.file("c.xml"));
    // c.xml is replaced by a directory holding a subdirectory, so removing it as a file fails.
    ASSERT_TRUE(QDir().mkpath(folder.file("c.xml/held")));
    ScopedPromptResponder prompts;
    curveMenu(3, "&Delete");
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().first().text,
              "The test could not be deleted from " + QDir::toNativeSeparators(folder.path()) + ".");
    EXPECT_EQ(Names(saved()), QStringList({"a", "b", "c", "d"}));
    // The Delete signal is still emitted although the files remain.
    EXPECT_EQ(emitted, QStringList({"Delete:c"}));
}

TEST(CurveMenuUnmatched, EditsOfAnUnknownNameStillSignal)
{
    TestFolder folder;
    // No ranking is written, and b is added before a.
    folder.addCurve("b", Flat(1));
    folder.addCurve("a", Flat(2));
    DrawWidget view;
    QStringList emitted;
    QObject::connect(&view, &DrawWidget::Ignore, [&](const QString& n) { emitted << "Ignore:" + n; });
    QObject::connect(&view, &DrawWidget::SetBest, [&](const QString& n) { emitted << "SetBest:" + n; });
    QObject::connect(&view, &DrawWidget::SelectLine, [&](const QString& n) { emitted << "SelectLine:" + n; });
    view.SetDrawType(3, 1, 0);
    view.SetFilePath(folder.path());
    const QString ini = ResultIniPath(folder.path());

    // Nothing is selected, so the signals below carry an empty name. Ignoring writes no
    // result.ini.
    view.IgnoreLine();
    EXPECT_FALSE(QFile::exists(ini));
    view.NoIgnoreLine();
    // Readmitting writes a list built from the folder's curves, with a ahead of b although b was
    // written first.
    EXPECT_EQ(Names(ReadRanking(RankingKind::Fvc, ini)), QStringList({"a", "b"}));
    // The file is removed so that SetBestLine is seen creating it again.
    QFile::remove(ini);
    view.SetBestLine();
    EXPECT_EQ(Names(ReadRanking(RankingKind::Fvc, ini)), QStringList({"a", "b"}));
    EXPECT_EQ(emitted, QStringList({"Ignore:", "SelectLine:", "Ignore:", "SelectLine:", "SetBest:", "SelectLine:"}));
}

// A live view has no folder: its edits must neither write result.ini nor
// delete test files, in the working directory or at the file-system root.
// The paths of an empty folder are empty, or the test stops before any edit.
TEST(CurveMenuNoFolder, EditsWithoutAFolderWriteAndDeleteNothing)
{
    // These are asserted first, so that if the empty folder resolved to real paths the test would
    // stop before any edit.
    ASSERT_TRUE(ResultIniPath(QString()).isEmpty());
    ASSERT_TRUE(TestFilePath(QString(), "a", "dt").isEmpty());
    ASSERT_TRUE(TestFilePath(QString(), "a", "xml").isEmpty());
    TestFolder cwd;
    cwd.addCurve("a", Flat(1));
    cwd.addResult("a", "2024-01-01 08:00:00");
    const QString previous = QDir::currentPath();
    // Files a.dt and a.xml sit in the working directory, where a path built from an empty folder
    // would land.
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    {
        DrawWidget view;
        QStringList emitted;
        QObject::connect(&view, &DrawWidget::Delete, [&](const QString& n) { emitted << "Delete:" + n; });
        QObject::connect(&view, &DrawWidget::SetBest, [&](const QString& n) { emitted << "SetBest:" + n; });
        view.resize(400, 300);
        view.SetDrawType(3, 1, 0);
        view.SetFilePath(QString());
        const QList<DATAORDERINFO> ranking = {Entry("a", false, "3.00", "2.00"), Entry("b", true, "4.00", "3.00")};
        // Each edit reloads the (empty) folder, so the ranking is handed in again.
        view.SetFileInfo(ranking);
        view.SetBestLine();
        view.SetFileInfo(ranking);
        view.NoIgnoreLine();
        view.SetFileInfo(ranking);
        view.DeleteLine("a");
        // Only Delete and SetBest are connected, so the NoIgnoreLine edit records nothing here.
        // SetBest carries an empty name.
        EXPECT_EQ(emitted, QStringList({"SetBest:", "Delete:a"}));
    }
    QDir::setCurrent(previous);
    // Checked after the directory is restored, through cwd's absolute paths.
    EXPECT_FALSE(QFile::exists(cwd.file("result.ini")));
    EXPECT_TRUE(QFile::exists(cwd.file("a.dt")));
    EXPECT_TRUE(QFile::exists(cwd.file("a.xml")));
}

TEST_F(CurveMenus, ViewChoicesReloadWithoutWriting)
{
    // result.ini is removed so the last check proves that view choices do not create it.
    QFile::remove(ResultIniPath(folder.path()));
    view.SetFilePath(folder.path());
    const auto menu = view.CreateMenu(DrawWidget::MenuKind::View);
    ActionNamed(menu.get(), "&First 1 curve")->trigger();
    // First 1 sets the show count to 1 and loads one curve; All sets 9999 and loads all four.
    EXPECT_EQ(view.GetDraw()->ShowCount(), 1);
    EXPECT_EQ(view.GetDraw()->Curves().size(), 1);
    EXPECT_EQ(view.LinesInfo().size(), 1);
    ActionNamed(menu.get(), "&First 3 curve")->trigger();
    EXPECT_EQ(view.GetDraw()->Curves().size(), 3);
    ActionNamed(menu.get(), "&All")->trigger();
    EXPECT_EQ(view.GetDraw()->ShowCount(), 9999);
    EXPECT_EQ(view.GetDraw()->Curves().size(), 4);

    // The pointer reaches the curve before the right click.
    QMouseEvent hover(QEvent::MouseMove, QPointF(onCurve(2)), QPointF(view.mapToGlobal(onCurve(2))), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    // Sent so the pointer has moved onto line b before the curve menu is chosen there.
    QApplication::sendEvent(&view, &hover);
    curveMenu(2, "&Hide other");
    EXPECT_TRUE(view.GetDraw()->SelectedOnly());
    // Hide other leaves only b, without writing a file or emitting a signal.
    ASSERT_EQ(view.LinesInfo().size(), 1);
    EXPECT_EQ(view.LinesInfo()[0].fileName, "b");
    EXPECT_FALSE(QFile::exists(ResultIniPath(folder.path())));
    EXPECT_TRUE(emitted.isEmpty());
}

} // namespace
