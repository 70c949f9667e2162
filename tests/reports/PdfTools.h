#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

// What the poppler tools read back from a PDF file.

struct PdfInfo {
    int pages = 0;
    QSizeF pageSize;  // points, of the first page
};
PdfInfo ReadPdfInfo(const QString& path);

// The text of each page as "pdftotext -layout" lays it out.
QStringList PdfPageTexts(const QString& path);

// One word with its box in points from the page's top left corner.
struct PdfWord {
    int page = 0;  // from 1
    QString text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
};
// Every word of the file as "pdftotext -bbox" finds it.
QList<PdfWord> PdfWords(const QString& path);
// The first word of that text on the page; a failure of the test when there is none.
PdfWord FindWord(const QList<PdfWord>& words, int page, const QString& text);

// The conclusion text WrapAnywhereText() (a short word, then a word longer
// than a line) as it should be laid out when wrapped at any character inside
// a box from left to right (points): the long word starts beside the short
// one and goes on in lines starting at left; no line reaches past right.
QString WrapAnywhereText();
void ExpectWrappedAnywhere(const QList<PdfWord>& words, double left, double right);

// Renders every page as "<name>-<page>.png" into the screens folder at the
// given resolution, beside a copy of the file as "<name>.pdf"; returns the
// paths of the pictures.
QStringList RenderPdfPages(const QString& path, const QString& name, int resolution = 60);
