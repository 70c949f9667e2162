/*
 * Checks the visit-card records and the patient photo functions without any dialog. The records
 * are inserted for today, read newest first, corrected and deleted by patient and day, and refused
 * statements report the driver's reason. Pure helpers compare cards, derive BSA and BMI and order
 * the height and weight checks. The photo tests copy pictures into the patient's photo folder byte
 * for byte and load them at a size that covers the shown frame. They also cover EXIF turns, pixel
 * bounds, files that are not regular or are too large, and crafted ids.
 */
#include "app/AppPaths.h"
#include "app/DataFileReader.h"
#include "patients/PatientPhoto.h"
#include "patients/VisitRecords.h"
#include "tests/patients/PatientsTestSupport.h"
#include "tests/support/BoundedWait.h"
#include "tests/support/CraftedIds.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <functional>

namespace {

const QString Id = QStringLiteral("000000007");

class VisitRecordsTest : public PatientsTest {};

TEST_F(VisitRecordsTest, CardsAreInsertedForTodayCorrectedAndDeletedByDay)
{
    AddVisit(Id, QStringLiteral("2024-01-10"), QStringLiteral("old"));
    AddVisit(QStringLiteral("000000008"), QStringLiteral("2024-05-22"));
    PatientVisit card;
    card.BASE_ID = Id;
    // The date is set to a past day to show that the insert overwrites it with today.
    card.VISIT_DATE = QStringLiteral("2023-01-01");  // replaced: a new card is today's
    card.HEIGHT = 181;
    card.WEIGHT = 77;
    card.DISEASE = QStringLiteral("wheeze");
    QString error;
    ASSERT_TRUE(InsertVisit(card, &error)) << error.toStdString();
    EXPECT_EQ(card.VISIT_DATE, QStringLiteral("2024-05-22"));

    QList<PatientVisit> visits = VisitsOfPatient(Id);
    ASSERT_EQ(visits.size(), 2);
    // Only this patient's two cards are listed; the other patient's card of the same day is not.
    EXPECT_EQ(visits.at(0).VISIT_DATE, QStringLiteral("2024-05-22")) << "newest first";
    EXPECT_EQ(visits.at(0).HEIGHT, 181);
    EXPECT_EQ(visits.at(0).DISEASE, QStringLiteral("wheeze"));

    card.HEIGHT = 182;
    card.NOTE = QStringLiteral("corrected");
    ASSERT_TRUE(UpdateVisit(card, &error));
    EXPECT_EQ(VisitsOfDay(Id, QStringLiteral("2024-05-22")).value(0).NOTE, QStringLiteral("corrected"));
    // The update matches patient and day: the January card keeps its id.
    EXPECT_EQ(VisitsOfDay(Id, QStringLiteral("2024-01-10")).value(0).ID, QStringLiteral("old"));

    ASSERT_TRUE(DeleteVisit(Id, QStringLiteral("2024-05-22"), &error));
    visits = VisitsOfPatient(Id);
    ASSERT_EQ(visits.size(), 1);
    EXPECT_EQ(visits.at(0).VISIT_DATE, QStringLiteral("2024-01-10"));
    // Deleting by day leaves the other patient's card of that same day.
    EXPECT_EQ(CountRows(QStringLiteral("VISIT_INFO"), QStringLiteral("000000008")), 1);
}

TEST_F(VisitRecordsTest, RefusedStatementsReportTheDriversReason)
{
    AddVisit(Id, QStringLiteral("2024-05-22"));
    for (const char* kind : {"INSERT", "UPDATE", "DELETE"})
        RefuseStatements(QLatin1String(kind), QStringLiteral("VISIT_INFO"));
    PatientVisit card = VisitsOfPatient(Id).value(0);
    QString insertError, updateError, deleteError;
    EXPECT_FALSE(InsertVisit(card, &insertError));
    card.NOTE = QStringLiteral("changed");
    EXPECT_FALSE(UpdateVisit(card, &updateError));
    EXPECT_FALSE(DeleteVisit(Id, card.VISIT_DATE, &deleteError));
    for (const QString& error : {insertError, updateError, deleteError})
        EXPECT_TRUE(error.contains(QStringLiteral("refused"))) << error.toStdString();
    EXPECT_EQ(VisitsOfPatient(Id).size(), 1);
    EXPECT_EQ(VisitsOfPatient(Id).value(0).NOTE, QStringLiteral("note"));
}

TEST(SameVisitTest, EveryFieldButPatientAndDateCounts)
{
    PatientVisit stored;
    stored.BASE_ID = Id;
    stored.VISIT_DATE = QStringLiteral("2024-05-22");
    stored.ID = QStringLiteral("V1");
    stored.HEIGHT = 170;
    PatientVisit form = stored;
    form.BASE_ID.clear();
    form.VISIT_DATE = QStringLiteral("2020-01-01");
    // Patient and date are ignored: a form with a cleared patient and another date still equals
    // the stored card.
    EXPECT_TRUE(IsSameVisit(form, stored));
    const std::function<void(PatientVisit&)> changes[] = {
        [](PatientVisit& v) { v.ID = "v1"; },           [](PatientVisit& v) { v.HEIGHT = 171; },
        [](PatientVisit& v) { v.WEIGHT = 1; },          [](PatientVisit& v) { v.VISIT_CAUSE = 2; },
        [](PatientVisit& v) { v.SMOKING = 1; },         [](PatientVisit& v) { v.DISEASE = "d"; },
        [](PatientVisit& v) { v.RISK = "r"; },          [](PatientVisit& v) { v.PRESCRIPTION = "p"; },
        [](PatientVisit& v) { v.LUNG_DISEASE = "l"; },  [](PatientVisit& v) { v.OTHER_DISEASE = "o"; },
        [](PatientVisit& v) { v.NOTE = "n"; },          [](PatientVisit& v) { v.DEPARTMENT = "x"; },
        [](PatientVisit& v) { v.BED = "b"; },
    };
    int i = 0;
    for (const auto& change : changes) {
        PatientVisit changed = stored;
        change(changed);
        EXPECT_FALSE(IsSameVisit(changed, stored)) << "change " << i++;
    }
}

TEST(BodyMeasuresTest, BsaAndBmiFromHeightAndWeight)
{
    const struct {
        const char* height;
        const char* weight;
        const char* bsa;
        const char* bmi;
    } cases[] = {
        {"170", "65", "1.79", "22.49"}, {"160", "50", "1.54", "19.53"}, {"100", "20", "0.79", "20.00"},
        {"", "65", "", ""},             {"170", "", "", ""},            {"0", "65", "0.76", ""},
    };
    for (const auto& c : cases) {
        const BodyMeasures measures = BodyMeasuresText(QLatin1String(c.height), QLatin1String(c.weight));
        EXPECT_EQ(measures.bsa, QLatin1String(c.bsa)) << c.height << " " << c.weight;
        EXPECT_EQ(measures.bmi, QLatin1String(c.bmi)) << c.height << " " << c.weight;
    }
}

TEST(HeightWeightProblemTest, MissingFirstThenHeightThenWeight)
{
    const MeasureTexts texts{"no height", "no weight", "height range", "weight range"};
    const struct {
        const char* height;
        const char* weight;
        const char* problem;
    } cases[] = {
        {"", "", "no height\r\nno weight"}, {"", "50", "no height\r\n"}, {"170", "", "no weight"},
        {"9", "5", "height range"},         {"301", "50", "height range"}, {"10", "9", "weight range"},
        {"300", "301", "weight range"},     {"10", "300", ""},             {"300", "10", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeightWeightProblem(QLatin1String(c.height), QLatin1String(c.weight), texts), QLatin1String(c.problem))
            << c.height << " " << c.weight;
}

class PatientPhotoTest : public PatientsTest {
protected:
    // Samples a pixel near the corner; the pictures are a single colour, so any pixel would do.
    QColor PhotoColour() const { return LoadPhoto(PatientPhotoPath(Id), ShownPhotoSize).toImage().pixelColor(1, 1); }
};

TEST_F(PatientPhotoTest, APictureReplacesThePhotoKeepingItsFormat)
{
    const QString jpeg = WritePicture(GetAppPath() + QStringLiteral("/pictures/face.JPG"), Qt::red, "JPG");
    ASSERT_TRUE(ReplacePatientPhoto(Id, jpeg));
    // The stored name is photo.bmp whatever the format of the picture.
    EXPECT_EQ(PatientPhotoPath(Id), CaseRootPath() + QStringLiteral("/") + Id + QStringLiteral("/photo/photo.bmp"));
    EXPECT_EQ(ReadBytes(PatientPhotoPath(Id)), ReadBytes(jpeg));
    EXPECT_GT(PhotoColour().red(), 200);

    const QString png = WritePicture(GetAppPath() + QStringLiteral("/pictures/face.png"), Qt::blue, "PNG");
    ASSERT_TRUE(ReplacePatientPhoto(Id, png));
    // The PNG data is shown although the file name says BMP.
    EXPECT_GT(PhotoColour().blue(), 200) << "PNG data under the name photo.bmp is shown";
    EXPECT_EQ(QDir(CaseRootPath() + QStringLiteral("/") + Id + QStringLiteral("/photo")).entryList(QDir::Files),
              QStringList({"photo.bmp"}))
        << "no temporary copy stays behind";

    // Replacing the photo with itself succeeds and leaves it readable.
    ASSERT_TRUE(ReplacePatientPhoto(Id, PatientPhotoPath(Id))) << "the photo itself";
    EXPECT_GT(PhotoColour().blue(), 200);
}

TEST_F(PatientPhotoTest, AFailingCopyKeepsTheOldPhoto)
{
    const QString bmp = WritePicture(GetAppPath() + QStringLiteral("/pictures/face.bmp"), Qt::green, "BMP");
    ASSERT_TRUE(ReplacePatientPhoto(Id, bmp));
    const QByteArray before = ReadBytes(PatientPhotoPath(Id));
    // A missing file and a folder both fail as sources, and the photo keeps its bytes each time.
    for (const QString& source : {GetAppPath() + QStringLiteral("/pictures/missing.jpg"), GetAppPath() + QStringLiteral("/pictures")}) {
        EXPECT_FALSE(ReplacePatientPhoto(Id, source)) << source.toStdString();
        EXPECT_EQ(ReadBytes(PatientPhotoPath(Id)), before);
    }
    // The photo folder cannot be made: a file stands where it belongs.
    const QString other = QStringLiteral("000000009");
    WriteBytes(CaseRootPath() + QStringLiteral("/") + other + QStringLiteral("/photo"), "not a folder");
    EXPECT_FALSE(ReplacePatientPhoto(other, bmp));
    EXPECT_TRUE(LoadPhoto(GetAppPath() + QStringLiteral("/pictures/missing.jpg"), ShownPhotoSize).isNull());
}

// A photo that is a FIFO, a link to one or over the bound shows no
// picture, at once; such a picture is not copied either.
TEST_F(PatientPhotoTest, APhotoThatIsNoRegularFileWithinTheBoundIsNotRead)
{
    const QString bmp = WritePicture(GetAppPath() + QStringLiteral("/pictures/face.bmp"), Qt::green, "BMP");
    const QString photo = PatientPhotoPath(Id);
    const QString fifo = GetAppPath() + QStringLiteral("/pictures/fifo.bmp");
    ASSERT_TRUE(MakeFifo(fifo));
    // Each pass plants a different kind of file in place of the photo: a FIFO, a link to a FIFO,
    // and a sparse file one byte over the picture bound.
    for (int planted = 0; planted < 3; ++planted) {
        ASSERT_TRUE(ReplacePatientPhoto(Id, bmp));
        ASSERT_TRUE(QFile::remove(photo));
        if (planted == 0)
            ASSERT_TRUE(MakeFifo(photo));
        else if (planted == 1)
            ASSERT_TRUE(MakeLinkToFifo(photo));
        else
            ASSERT_TRUE(MakeSparseFile(photo, ReadBytes(bmp), DataFileBound(DataFileKind::Picture) + 1));
        const auto shown = ResultWithin<bool>(
            ReadLimit, [photo] { return !LoadPhoto(photo, ShownPhotoSize).isNull(); }, [photo] { OpenFifoWriter(photo); });
        // An empty result means the load was still running when ReadLimit ran out.
        ASSERT_TRUE(shown) << planted << ": the photo was still being read";
        EXPECT_FALSE(*shown) << planted;
        ASSERT_TRUE(QFile::remove(photo));
    }
    const QString id = Id;
    const auto copied = ResultWithin<bool>(
        ReadLimit, [id, fifo] { return ReplacePatientPhoto(id, fifo); }, [fifo] { OpenFifoWriter(fifo); });
    ASSERT_TRUE(copied) << "the picture was still being read";
    EXPECT_FALSE(*copied);
}

// A picture is decoded at the least size that covers the card's photo,
// keeping its aspect ratio; a smaller one at its own size.
TEST_F(PatientPhotoTest, APhotoIsDecodedAtTheSizeShown)
{
    const struct {
        const char* format;
        QSize size;
        QSize decoded;
    } cases[] = {{"JPG", {1600, 1200}, {205, 154}}, {"PNG", {600, 2000}, {120, 400}}, {"BMP", {24, 30}, {24, 30}}};
    for (const auto& c : cases) {
        const QString path = WritePicture(GetAppPath() + QStringLiteral("/pictures/face.") + c.format, Qt::red,
                                          c.format, c.size);
        const QPixmap photo = LoadPhoto(path, ShownPhotoSize);
        EXPECT_EQ(photo.size(), c.decoded) << c.format << ": " << photo.width() << " x " << photo.height();
        EXPECT_GT(photo.toImage().pixelColor(photo.width() / 2, photo.height() / 2).red(), 200) << c.format;
    }
}

// A JPEG of landscape pixels, red in the stored top-left corner and blue
// elsewhere, whose EXIF orientation says how to turn it upright, as a phone
// stores a portrait.
QByteArray PhoneJpeg(const QSize& stored, quint8 orientation)
{
    // The red block fills the top-left third, 133 x 100 pixels of a 400 x 300 image.
    QImage image(stored, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < stored.height() / 3; ++y) {
        for (int x = 0; x < stored.width() / 3; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG"));
    // APP1: "Exif", a big-endian TIFF header and its one entry, the
    // orientation (tag 0x0112, one short), with no next entry list.
    const QByteArray exif = QByteArray::fromHex("457869660000" "4d4d002a00000008" "0001" "0112000300000001")
        + char(0) + char(orientation) + QByteArray(2 + 4, '\0');
    // The segment length counts its own two bytes and the payload, and is written high byte first.
    const int length = exif.size() + 2;
    const QByteArray segment = QByteArray::fromHex("ffe1") + char(length >> 8) + char(length & 0xff) + exif;
    // Offset 2 skips the two-byte start-of-image marker, so APP1 is the first segment.
    return jpeg.insert(2, segment);  // after the start of image
}

// A phone's portrait shows upright, at the least size that covers the
// card's photo in that turn; the stored photo keeps its bytes.
TEST_F(PatientPhotoTest, APhonesPortraitShowsUpright)
{
    const struct {
        quint8 orientation;
        QPoint red;  // the stored top-left corner, as shown
    } cases[] = {{6, {110, 10}}, {8, {10, 150}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const QString source = GetAppPath() + QStringLiteral("/pictures/portrait.jpg");
        WriteBytes(source, PhoneJpeg({400, 300}, c.orientation));
        ASSERT_TRUE(ReplacePatientPhoto(Id, source));
        const QImage photo = LoadPhoto(PatientPhotoPath(Id), ShownPhotoSize).toImage();
        EXPECT_EQ(photo.size(), QSize(120, 160)) << photo.width() << " x " << photo.height();
        EXPECT_GT(photo.pixelColor(c.red).red(), 200);
        // The point mirrored through the centre lies in the blue area.
        EXPECT_GT(photo.pixelColor(photo.width() - 1 - c.red.x(), photo.height() - 1 - c.red.y()).blue(), 200);
        // The turn applies only to display; the stored file keeps the source bytes.
        EXPECT_EQ(ReadBytes(PatientPhotoPath(Id)), ReadBytes(source)) << "stored as it came";
    }
}

// A small file holding more pixels than a photo has, or a longer side, is
// refused before it is decoded and the log names it; a file of the same
// making within the bounds decodes.
TEST_F(PatientPhotoTest, APictureOverThePixelBoundsIsRefusedBeforeItIsDecoded)
{
    const struct {
        QSize size;
        QSize decoded;  // 0 x 0: refused
    } cases[] = {{{2000, 2000}, {154, 154}}, {{16384, 16}, {16384, 16}}, {{20000, 20000}, {0, 0}},
                 {{8193, 8193}, {0, 0}},     {{16385, 16}, {0, 0}},      {{16, 16385}, {0, 0}}};
    for (const auto& c : cases) {
        const QString name = QStringLiteral("%1 x %2").arg(c.size.width()).arg(c.size.height());
        const QString path = WriteBlankPng(GetAppPath() + QStringLiteral("/pictures/blank.png"), c.size);
        // Each file stays under 100 kB, so the refusals are due to the declared size, not the file
        // size.
        ASSERT_LT(QFileInfo(path).size(), 100 * 1024) << name.toStdString();
        MessageLog log;
        const QPixmap photo = LoadPhoto(path, ShownPhotoSize);
        EXPECT_EQ(photo.size(), c.decoded) << name.toStdString() << ": " << photo.width() << " x " << photo.height();
        const QStringList named = MessageLog::lines().filter(path).filter(name + QStringLiteral(" pixels"));
        // Each refused picture gets exactly one log line naming its path and its size; accepted
        // pictures get none.
        EXPECT_EQ(named.size(), c.decoded.isEmpty() ? 1 : 0) << name.toStdString();
    }
}

TEST_F(PatientPhotoTest, APatientWhoseIdNamesNoFolderGetsNoPhoto)
{
    const QString bmp = WritePicture(GetAppPath() + QStringLiteral("/pictures/face.bmp"), Qt::green, "BMP");
    const QStringList before = EntriesAroundTheDataFolder();
    for (const QString& id : CraftedPatientIds()) {
        // Each crafted id is refused and has no photo path.
        EXPECT_FALSE(ReplacePatientPhoto(id, bmp)) << Printable(id);
        EXPECT_TRUE(PatientPhotoPath(id).isEmpty()) << Printable(id);
    }
    // Nothing is created or removed in or beside the data folder.
    EXPECT_EQ(EntriesAroundTheDataFolder(), before);
}

}  // namespace
