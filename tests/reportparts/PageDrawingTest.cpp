/*
 * Tests the report page drawing helpers in four ways: the logo box and patient cell geometry, the
 * text lines of the patient block, the choice of a visit by date, and what DrawReportTitle,
 * DrawPatientInfo and DrawPageFooter put on a page. Fixture tests reset the application folder,
 * fix the clock and fill the patient tables with one patient and two visits, so ages and print
 * times do not move. TearDown clears the fixed clock so that later tests see real time again.
 * Drawings go either onto white QImages, checked pixel by pixel, or into PDFs that pdftotext reads
 * back as text.
 */
#include "app/AppPaths.h"
#include "app/Clock.h"
#include "app/PageDrawing.h"
#include "app/PatientDatabase.h"
#include "tests/core/TestSupport.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/Screens.h"

#include <QColor>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The fixture rows and every lookup use this id; any other id, as in
// VisitOfTheDateElseTheNewestElseNone, finds no visit.
const QString PatientId = QStringLiteral("000000042");

// Writes one row to each patient table with positional VALUES, so the argument order must follow
// the column order of the tables that CreatePatientTables builds. Of the detail row, only the
// telephone is filled, and PatientInfoLines shows it as Tel.
void AddPatient(const QString& id, const QString& name, const QString& birthday, int gender)
{
    RunStatement(QStringLiteral("INSERT INTO BASE_PATIENT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, name, birthday, gender, 1, 1, QStringLiteral("110101197803150021"), QStringLiteral("MC-9")});
    RunStatement(QStringLiteral("INSERT INTO DETAIL_PATIENT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, QString(), QString(), QString(), QString(), QString(), QString(), QStringLiteral("0571-5550123"),
         QString()});
}

// The visit id is "V-" plus the date, so each date gives its own id. The weight of 58 and the bed
// of 12 are the same for every visit, which is why the expected lines show them whatever visit is
// chosen.
void AddVisit(const QString& id, const QString& date, int height, int smoking, const QString& department)
{
    RunStatement(QStringLiteral("INSERT INTO VISIT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, QStringLiteral("V-") + date, date, height, 58, 0, smoking, QString(), QString(), QString(), QString(),
         QString(), QString(), department, QStringLiteral("12")});
}

class PageDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first so that the database and the saved pictures land in a fresh folder for every
        // test.
        ResetAppDir();
        // Pins "today" for the age of an undated report and for the footer's print time.
        SetFixedNow(QDateTime(QDate(2024, 5, 20), QTime(10, 30, 5)));
        ASSERT_TRUE(CreatePatientTables());
        // The birthday falls between the two visits, so the earlier visit gives one age and the
        // later visit gives the next.
        AddPatient(PatientId, QStringLiteral("Wang Fang"), QStringLiteral("1978-05-01"), 1);  // 45, then 46
        // Smoking code 2 shows as Ex-smoker and code 0 as No smoker, as PatientLinesTest confirms.
        AddVisit(PatientId, QStringLiteral("2024-05-20"), 162, 2, QStringLiteral("Respiratory"));
        AddVisit(PatientId, QStringLiteral("2024-04-02"), 161, 0, QStringLiteral("Outpatients"));
    }
    // Without this, tests outside the fixture would inherit the pinned time.
    void TearDown() override { SetFixedNow(QDateTime()); }
};

TEST(PageGeometryTest, LogoBoxIsTheLeftSeventhAndUpperEightTenths)
{
    // 700 / 7 = 100 and 100 x 0.8 = 80 are the right and bottom edges, and both are counted
    // inclusively, which gives 101 x 81.
    EXPECT_EQ(TitleLogoBox(QRectF(0, 0, 700, 100)), QRect(0, 0, 101, 81));
    // 706.9 / 7 = 100.98 truncates to 100, but 99.9 x 0.8 = 79.92 truncates to 79, so only the
    // height shrinks, to 80.
    EXPECT_EQ(TitleLogoBox(QRectF(0, 0, 706.9, 99.9)), QRect(0, 0, 101, 80));
    // The origin is truncated as well, and the size stays the same as at the zero origin.
    EXPECT_EQ(TitleLogoBox(QRectF(20.6, 10.2, 700, 100)), QRect(20, 10, 101, 81));
}

TEST(PageGeometryTest, PatientCellsAreFiveRowsOfThreeColumnsUnderAFullWidthRow)
{
    const QVector<QRect> cells = PatientInfoCells(QRectF(10.7, 5.5, 601.9, 103.6));
    // One full-width name row plus ten cells in a grid of three columns.
    ASSERT_EQ(cells.size(), 11);
    // Row height 103 / 5 = 20, column width 601 / 3 = 200; each corner truncated.
    EXPECT_EQ(cells[0], QRect(10, 5, 601, 20));
    const QRect expected[] = {
        {10, 25, 200, 20},  {210, 25, 200, 20}, {410, 25, 200, 20},  // sex, age, height
        {10, 45, 200, 20},  {210, 45, 200, 20}, {410, 45, 200, 20},  // weight, visit id, department
        {10, 65, 200, 20},  {210, 65, 200, 20}, {410, 65, 200, 20},  // bed, ID card, telephone
        {10, 85, 200, 20},                                          // smoking
    };
    // cells[0] is the name row, so cell i + 1 pairs with expected[i]. The message gives the line
    // number from 1, which is i + 2.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(cells[i + 1], expected[i]) << "line " << i + 2;
}

TEST_F(PageDrawingTest, PatientLinesCarryLabelsAndValuesInTheirOwnSpacing)
{
    // QList::value(0) returns a default PATIENT_INFO if the query finds nothing, so a missing row
    // fails the comparison instead of crashing.
    const PATIENT_INFO patient =
        QueryPatients(QStringLiteral("SELECT * FROM BASE_PATIENT_INFO WHERE BASE_ID = ?"), {PatientId}).value(0);
    const QStringList lines =
        PatientInfoLines(patient, ReportVisit(PatientId, QStringLiteral("2024-05-20")), QDate(2024, 5, 20));
    // Sex, Age, Height, Weight and Smoke state take three spaces after the colon, and the others
    // take one. The comparison is exact, so any change in spacing breaks it.
    EXPECT_EQ(lines, QStringList({"Name: Wang Fang", "Sex:   Female", "Age:   46", "Height:   162 cm",
                                  "Weight:   58 kg", "ID: V-2024-05-20", "Department: Respiratory", "Bed No.: 12",
                                  "IDCard: 110101197803150021", "Tel: 0571-5550123", "Smoke state:   Ex-smoker"}));
}

TEST_F(PageDrawingTest, TheAgeIsThatOnTheVisitsDay)
{
    const PATIENT_INFO patient =
        QueryPatients(QStringLiteral("SELECT * FROM BASE_PATIENT_INFO WHERE BASE_ID = ?"), {PatientId}).value(0);
    // Each case gives the day used both to pick the visit and to count the age. The age is whole
    // years up to that day, and a day before the birth gives 0 rather than a negative number.
    const struct {
        QDate day;
        const char* age;
    } cases[] = {{QDate(2024, 4, 2), "Age:   45"},    // before the birthday of 2024
                 {QDate(2024, 4, 30), "Age:   45"},   // no card that day: the newest card, the day's age
                 {QDate(2024, 5, 1), "Age:   46"},
                 {QDate(), "Age:   46"},            // no test date: today
                 {QDate(1978, 4, 30), "Age:   0"}};  // before the birth
    for (const auto& c : cases) {
        // An invalid QDate formats to an empty string, and ReportVisit answers an empty date with
        // the newest visit.
        const PatientVisit visit = ReportVisit(PatientId, c.day.toString(QStringLiteral("yyyy-MM-dd")));
        EXPECT_EQ(PatientInfoLines(patient, visit, c.day).at(2), c.age) << c.day.toString().toStdString();
    }
}

TEST(PatientLinesTest, CodesOutsideTheTablesAndAnInvalidBirthdayShowNothing)
{
    // A default PATIENT_INFO has no valid birthday, so its age comes out blank rather than 0.
    PATIENT_INFO patient;
    patient.GENDER = 2;
    PatientVisit visit;
    visit.SMOKING = 3;
    const QStringList lines = PatientInfoLines(patient, visit, QDate(2024, 5, 20));
    // GENDER 2 is outside the sex table and prints nothing after the label.
    EXPECT_EQ(lines.at(1), "Sex:   ");
    EXPECT_EQ(lines.at(2), "Age:   ");
    // The default visit height of 0 still prints with its unit.
    EXPECT_EQ(lines.at(3), "Height:   0 cm");
    EXPECT_EQ(lines.at(10), "Smoke state:   ");

    // Codes 0 to 2 index this table in order, and code 3 above falls outside it.
    const char* const smoking[] = {"No smoker", "Smoker", "Ex-smoker"};
    for (int code = 0; code < 3; ++code) {
        visit.SMOKING = code;
        EXPECT_EQ(PatientInfoLines(patient, visit, QDate()).at(10), QStringLiteral("Smoke state:   ") + smoking[code]);
    }
    // 0 is Male, and the fixture's 1 is Female.
    patient.GENDER = 0;
    EXPECT_EQ(PatientInfoLines(patient, visit, QDate()).at(1), "Sex:   Male");
}

TEST_F(PageDrawingTest, VisitOfTheDateElseTheNewestElseNone)
{
    // An exact date match picks that visit.
    EXPECT_EQ(ReportVisit(PatientId, QStringLiteral("2024-04-02")).DEPARTMENT, "Outpatients");
    // A date with no visit falls back to the newest visit, not to none.
    EXPECT_EQ(ReportVisit(PatientId, QStringLiteral("2023-01-01")).DEPARTMENT, "Respiratory");
    EXPECT_EQ(ReportVisit(PatientId, QString()).VISIT_DATE, "2024-05-20");
    // An unknown patient gets a default visit, with an empty date and a zero height.
    const PatientVisit none = ReportVisit(QStringLiteral("000000099"), QStringLiteral("2024-05-20"));
    EXPECT_TRUE(none.VISIT_DATE.isEmpty());
    EXPECT_EQ(none.HEIGHT, 0);
}

// RGB32 has no alpha, so untouched pages compare equal as whole images and any dark pixel stands
// out.
QImage WhitePage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The size is part of the file name, so pictures of different sizes do not overwrite each other. A
// failed save is recorded, but the path is still returned.
QString SolidPicture(const QSize& size, const QColor& color)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(color);
    const QString path = GetAppPath() + QStringLiteral("/logo%1x%2.png").arg(size.width()).arg(size.height());
    EXPECT_TRUE(picture.save(path));
    return path;
}

TEST_F(PageDrawingTest, LogoIsFittedIntoItsBoxKeepingItsShape)
{
    QImage page = WhitePage(700, 100);
    {
        QPainter painter(&page);
        // With a one-space subtitle and an empty title nothing visible is written, so only the
        // logo marks the page; an empty subtitle would draw the "Analysis Report" default instead.
        DrawReportTitle(QString(), QStringLiteral(" "), SolidPicture(QSize(400, 100), Qt::red), QRectF(0, 0, 700, 100),
                        painter);
    }
    // 400 x 100 into 101 x 81: 101 x 25 at the top left.
    EXPECT_EQ(page.pixelColor(0, 0), QColor(Qt::red));
    // The width is the limit: 101 / 400 = 0.2525 is below 81 / 100 = 0.81, so the height is 100 x
    // 0.2525 = 25.25 and row 24 is the last fully red row.
    EXPECT_EQ(page.pixelColor(100, 24), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(101, 10), QColor(Qt::white));
    // Row 26 is checked rather than row 25, which the fractional height only partly covers.
    EXPECT_EQ(page.pixelColor(50, 26), QColor(Qt::white));

    QImage unreadable = WhitePage(700, 100);
    {
        QPainter painter(&unreadable);
        DrawReportTitle(QString(), QStringLiteral(" "), GetAppPath() + QStringLiteral("/none.png"),
                        QRectF(0, 0, 700, 100), painter);
    }
    // A logo file that cannot be read leaves the page untouched instead of failing.
    EXPECT_EQ(unreadable, WhitePage(700, 100));
}

// Counts the pixels whose gray level is below 128, from fromX to toX inclusive, on row y.
int DarkPixelsInRow(const QImage& image, int y, int fromX, int toX)
{
    int count = 0;
    for (int x = fromX; x <= toX; ++x)
        count += qGray(image.pixel(x, y)) < 128;
    return count;
}

TEST_F(PageDrawingTest, PatientBlockEndsWithALineAlongItsBottomEdge)
{
    QImage page = WhitePage(400, 200);
    {
        QPainter painter(&page);
        // The rect reaches x = 50 + 300 = 350 and y = 20 + 150 = 170.
        DrawPatientInfo(painter, QRectF(50, 20, 300, 150), 9, PatientId, QStringLiteral("2024-05-20"));
    }
    // The bottom line covers x 50 to 350 inclusive, which is 301 pixels. Columns 49 and 351 are
    // not checked either way.
    EXPECT_EQ(DarkPixelsInRow(page, 170, 50, 350), 301);
    EXPECT_EQ(DarkPixelsInRow(page, 170, 0, 48), 0);
    EXPECT_EQ(DarkPixelsInRow(page, 170, 352, 399), 0);
}

TEST_F(PageDrawingTest, FooterLineRunsAcrossTheMiddle)
{
    QImage page = WhitePage(400, 100);
    {
        QPainter painter(&page);
        // The rect covers x 10 to 390, which is 381 pixels, and rows 40 to 79.
        DrawPageFooter(painter, 1, 1, QRect(10, 40, 381, 40), QString());
    }
    // Rows 40 to 79: the middle is 40 + 40 / 2.
    EXPECT_EQ(DarkPixelsInRow(page, 60, 10, 390), 381);
    EXPECT_EQ(DarkPixelsInRow(page, 59, 0, 399), 0);
    // Row 61 is checked only to the left of the rect.
    EXPECT_EQ(DarkPixelsInRow(page, 61, 0, 9), 0);
}

// Runs pdftotext with -layout and "-" as the output, so the text arrives on standard output. A run
// that takes more than 60 s or exits non-zero gives an empty string, which callers assert against.
QString PdfText(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral(PDFTOTEXT_PROGRAM), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(PageDrawingTest, APageWithTheThreeBlocksReadsBackFromThePdf)
{
    // PDFTOTEXT_PROGRAM is a macro set at build time; an empty one stops the test here with a hint
    // rather than later with an empty text.
    ASSERT_FALSE(QStringLiteral(PDFTOTEXT_PROGRAM).isEmpty()) << "pdftotext is missing: run tools/install-deps";
    const QString pdf = GetAppPath() + QStringLiteral("/page.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        QPainter painter(&writer);
        // At 300 dpi the viewport is measured in device pixels, and every block below is laid out
        // in fractions of it.
        const int width = painter.viewport().width();
        const int height = painter.viewport().height();
        DrawReportTitle(QString::fromUtf8("城东医院肺功能室"), QString(), SolidPicture(QSize(60, 60), Qt::blue),
                        QRectF(0, 0, width, height / 12), painter);
        // The patient block starts one pixel above the title's bottom edge, height / 12.
        DrawPatientInfo(painter, QRectF(0, height / 12 - 1, width, height / 10), 11, PatientId,
                        QStringLiteral("2024-04-02"));
        // The footer fills the last twelfth of the page. It is passed page 3 of 4, and the checks
        // below expect only the current number, shown as "-3-".
        DrawPageFooter(painter, 3, 4, QRect(0, height - height / 12, width - 1, height / 12),
                       QStringLiteral("Room 204"));
    }
    const QString text = PdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    // The visit of the earlier date gives age 45, 161 cm, Outpatients and No smoker, and the print
    // time is the pinned clock.
    for (const char* expected : {"城东医院肺功能室", "Analysis Report", "Name: Wang Fang", "Sex:", "Female", "Age:",
                                 "45", "Height:", "161 cm", "Department: Outpatients", "Bed No.: 12", "Smoke state:",
                                 "No smoker", "Room 204 Print time 2024-05-20 10:30:05", "-3-"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("-4-")));
}

// The three blocks on the upper and lower part of an A4 page at 96 dpi, with
// a Chinese title, for a look at the layout.
TEST_F(PageDrawingTest, PictureOfThePageBlocks)
{
    // 794 x 1123 is A4 at 96 dpi: 210 mm x 96 / 25.4 = 793.7 and 297 mm x 96 / 25.4 = 1122.5, each
    // rounded.
    const int width = 794;
    const int height = 1123;
    QImage page = WhitePage(width, height);
    // 3780 dots per meter is 96 dpi, since 96 / 0.0254 = 3779.5, so that fonts sized in points
    // come out as they would on screen.
    page.setDotsPerMeterX(3780);
    page.setDotsPerMeterY(3780);
    {
        QPainter painter(&page);
        DrawReportTitle(QString::fromUtf8("城东医院肺功能室"), QString(), SolidPicture(QSize(60, 60), Qt::blue),
                        QRectF(0, 0, width, height / 12), painter);
        DrawPatientInfo(painter, QRectF(0, height / 12 - 1, width, height / 10), 11, PatientId,
                        QStringLiteral("2024-05-20"));
        DrawPageFooter(painter, 1, 2, QRect(0, height - height / 12, width - 1, height / 12), QStringLiteral("Room 204"));
    }
    // SaveScreen returns the path it wrote, and an empty path means the save failed.
    EXPECT_FALSE(SaveScreen(page, QStringLiteral("report-page-blocks")).isEmpty());
}

TEST_F(PageDrawingTest, ASubtitleOfBlanksIsPrintedAsItIs)
{
    const QString pdf = GetAppPath() + QStringLiteral("/blank-subtitle.pdf");
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        // Three spaces are not empty, so the "Analysis Report" default is not used; only an empty
        // subtitle gets it.
        DrawReportTitle(QStringLiteral("Lung function"), QStringLiteral("   "), QString(),
                        QRectF(0, 0, painter.viewport().width(), 600), painter);
    }
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Lung function")));
    EXPECT_FALSE(text.contains(QStringLiteral("Analysis Report")));
}

}  // namespace
