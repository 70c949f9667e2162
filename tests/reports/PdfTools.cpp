#include "PdfTools.h"

#include "tests/support/Screens.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

QByteArray Run(const QString& program, const QStringList& arguments)
{
    // An empty program path means the tool was not found when the tests were configured. The
    // failure is recorded, but the start is still attempted.
    EXPECT_FALSE(program.isEmpty()) << "poppler-utils are missing: run tools/install-deps";
    QProcess process;
    process.start(program, arguments);
    // Waits up to 60 seconds. A timeout or a non-zero exit adds a failure with the tool's stderr
    // and returns empty output.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

}  // namespace

PdfInfo ReadPdfInfo(const QString& path)
{
    PdfInfo info;
    const QString text = QString::fromUtf8(Run(QStringLiteral(PDFINFO_PROGRAM), {path}));
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text);
    // A missing match captures an empty string, so both the page count and the size become 0 on
    // failure. Only the first "Page size" line is read.
    info.pages = pages.captured(1).toInt();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(text);
    info.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return info;
}

QStringList PdfPageTexts(const QString& path)
{
    QStringList pages = QString::fromUtf8(Run(QStringLiteral(PDFTOTEXT_PROGRAM),
                                              {QStringLiteral("-layout"), path, QStringLiteral("-")}))
                            .split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, so splitting leaves a trailing blank piece that
    // is dropped.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QList<PdfWord> PdfWords(const QString& path)
{
    // -bbox output is XHTML with one page element per page and one word element per word.
    // Coordinates are in points, with y growing downward.
    QXmlStreamReader xml(Run(QStringLiteral(PDFTOTEXT_PROGRAM), {QStringLiteral("-bbox"), path, QStringLiteral("-")}));
    QList<PdfWord> words;
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            // Pages are numbered from 1, in the order their elements appear.
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const QXmlStreamAttributes a = xml.attributes();
            PdfWord word;
            word.page = page;
            word.xMin = a.value(QLatin1String("xMin")).toDouble();
            word.yMin = a.value(QLatin1String("yMin")).toDouble();
            word.xMax = a.value(QLatin1String("xMax")).toDouble();
            word.yMax = a.value(QLatin1String("yMax")).toDouble();
            word.text = xml.readElementText();
            words.append(word);
        }
    }
    return words;
}

// Returns the first word on that page with exactly this text. If there is none, it adds a failure
// and returns a default PdfWord, so the caller's later checks still run.
PdfWord FindWord(const QList<PdfWord>& words, int page, const QString& text)
{
    for (const PdfWord& word : words) {
        if (word.page == page && word.text == text)
            return word;
    }
    ADD_FAILURE() << "no word " << text.toStdString() << " on page " << page;
    return PdfWord();
}

namespace {

// One 150-character word with no break opportunity, shared by the text that is printed and the
// check that follows.
const QString LongWord(150, QLatin1Char('W'));

}  // namespace

QString WrapAnywhereText()
{
    return QStringLiteral("A ") + LongWord;
}

void ExpectWrappedAnywhere(const QList<PdfWord>& words, double left, double right)
{
    const PdfWord lead = FindWord(words, 1, QStringLiteral("A"));
    EXPECT_NEAR(lead.xMin, left, 1.5);
    QString printed;
    QList<PdfWord> lines;
    for (const PdfWord& word : words) {
        // Collects the pieces of the long word in document order. Their concatenation must give
        // back all 150 characters.
        if (word.page == 1 && word.text.startsWith(QStringLiteral("WW"))) {
            printed += word.text;
            lines.append(word);
        }
    }
    EXPECT_EQ(printed, LongWord);
    ASSERT_GT(lines.size(), 1);
    // The first piece must sit on the same line as "A" and to its right. Every later piece must
    // start at the box's left edge, and no piece may end more than a point past its right edge.
    EXPECT_NEAR(lines[0].yMin, lead.yMin, 0.5) << "the long word starts beside the short one";
    EXPECT_GT(lines[0].xMin, lead.xMax);
    for (const PdfWord& line : lines.mid(1))
        EXPECT_NEAR(line.xMin, left, 1.5);
    for (const PdfWord& line : lines)
        EXPECT_LT(line.xMax, right + 1);
}

QStringList RenderPdfPages(const QString& path, const QString& name, int resolution)
{
    const QString prefix = ScreensDir() + QLatin1Char('/') + name;
    // Removes the images of any earlier run under this name first, so that the returned list holds
    // only this render.
    for (const QFileInfo& old : QDir(ScreensDir()).entryInfoList({name + QStringLiteral("-[0-9]*.png")}, QDir::Files))
        QFile::remove(old.absoluteFilePath());
    QFile::remove(prefix + QStringLiteral(".pdf"));
    // A copy of the PDF is kept beside the images in the screens folder.
    QFile::copy(path, prefix + QStringLiteral(".pdf"));
    // pdftoppm writes one PNG per page, named prefix-N.png. The images are then listed in name
    // order.
    Run(QStringLiteral(PDFTOPPM_PROGRAM), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(resolution), path, prefix});
    QStringList rendered;
    for (const QFileInfo& file :
         QDir(ScreensDir()).entryInfoList({name + QStringLiteral("-[0-9]*.png")}, QDir::Files, QDir::Name))
        rendered.append(file.absoluteFilePath());
    return rendered;
}
