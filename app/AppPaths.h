#pragma once

#include <QDate>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class QComboBox;
class QPushButton;
class QTextEdit;

// Bits of a test-kind mask: a kind is selected together with a medication state
// when both bits are set.
enum TestKindMask {
    MaskFvc = 1,
    MaskVc = 2,
    MaskMvv = 4,
    MaskMv = 8,
    MaskPre = 16,
    MaskAfter = 32,
    MaskAll = 63
};

// The user's data folder: the root of everything the program writes (Data.db,
// settings.ini, the case tree with its photos). QStandardPaths::AppDataLocation,
// ~/.local/share/Diruvidari on Linux, or the folder DIRUVIDARI_APP_DIR names
// when it is set at the first call. Absolute, "/" separators, no trailing
// separator; fixed and created at the first call. Shipped files never lie
// here: they are found with ShippedFilesDir().
QString GetAppPath();

// A path below the data folder as named from it ("case/..."); any other path
// as it is.
QString DataFolderRelativePath(const QString& path);

// The folder of the files the program ships and only reads: libFlowgate.so and
// the libraries beside it, translations, help pages, the style sheet. It is the
// program file's folder (the running executable's when there is no application
// object); DIRUVIDARI_APP_DIR does not move it.
QString ShippedFilesDir();

// Points ShippedFilesDir() at another folder; an empty path returns to the
// program file's folder. For tests.
void SetShippedFilesDir(const QString& folder);

// Names the application "Diruvidari" without an organisation, which makes the
// user's data folder <data home>/Diruvidari whatever the program file is called.
// main() calls it before anything asks for a path.
void SetApplicationNames();

// A name that may be joined to a folder as one element: not empty, not "."
// or "..", without "/", a backslash or NUL. Patient ids, device record numbers and
// the test names of ranking files take part in a path only when they pass.
bool IsPlainFileName(const QString& name);

// "<folder>/<relative>"; empty for an empty folder, so nothing is ever made,
// read or deleted relative to the working directory or the root.
QString PathBelow(const QString& folder, const QString& relative);

// The date a visit folder's name stands for: invalid unless the text is a
// real date written yyyy-MM-dd (so "--" and "2024-02-30" are invalid).
QDate VisitDateOf(const QString& text);

// GetAppPath() + "/case": the root of all case folders.
QString CaseRootPath();

// The folder below CaseRootPath() that holds the tests downloaded from a
// device until they are assigned to a patient.
extern const char StagingFolderName[];  // "devicedata"

// True when the case root keeps the name for a folder that is no patient's:
// the staging folder, or a deleted patient's folder, "<id>_delete" or
// "<id>_delete<N>" (DeletedCaseFolderPath).
bool IsReservedCaseName(const QString& name);

// CaseRootPath()/<baseId>: the folder of one patient. Empty when the id is not
// a plain file name or is a name the case root keeps (IsReservedCaseName).
QString PatientFolderPath(const QString& baseId);

// <caseFolder>/<date>, the visit folder of a patient's or a device record's
// folder. Empty for an empty caseFolder or a date VisitDateOf finds invalid.
QString DateFolderPath(const QString& caseFolder, const QString& date);

// The folder of one visit, CaseRootPath()/<baseId>/<date>, which holds the
// test folders fvc/pre, fvc/after, vc/pre, mvv/pre and mv/pre. Empty unless
// the id is a plain file name and the date a real yyyy-MM-dd date.
QString VisitFolderPath(const QString& baseId, const QString& date);

// True when the folder exists afterwards; creates every missing parent. Each
// new folder's parent is synced after it is made, so that what is saved in
// it lasts a power loss (false when that fails). Below the data root a path
// through a symbolic link is refused; an empty path names no folder.
bool MakeDir(const QString& path);

// Copies source to target. Backslashes of the target become "/" (the caller's
// text changes). Source and target naming the same existing file count as
// done and nothing is touched.
bool CopyFileTo(const QString& source, QString& target, bool overwrite);

// Appends the absolute path of every file below folder (any depth, symbolic
// links skipped) whose name matches one of the patterns, e.g. "*.dt". The
// listing functions find nothing in an empty folder path.
void ListFilesRecursive(const QString& folder, const QStringList& patterns, QStringList& files);

// The files ListFilesRecursive finds below folder for the patterns
// "*<suffix>", one list per suffix in the order of suffixes (a file goes to
// the first suffix its name ends with, ignoring case); the suffixes are ASCII.
// Read from the folders' entries alone, without a look at each file.
QVector<QStringList> ListFilesWithSuffixes(const QString& folder, const QStringList& suffixes);

// True when ListFilesRecursive would find a file "*<suffix>" below folder;
// stops at the first one. The suffix is ASCII.
bool HasFileWithSuffix(const QString& folder, const QString& suffix);

// Appends the files directly in folder whose suffix equals suffix, ignoring case.
void ListFilesBySuffix(const QString& folder, QStringList& files, const QString& suffix);

// Ascending order by UTF-16 code units.
void SortStringList(QStringList& list);

// Adds to dates the names of the subfolders of caseFolder that hold a "*.dt"
// file below <subfolder>/<kindSubfolder> (e.g. "fvc/pre"); sorts dates ascending.
void ListTestDates(const QString& caseFolder, QStringList& dates, const QString& kindSubfolder);

// Refills combo with the visit dates of caseFolder (a patient's folder or a
// device record's staging folder; newest first) that hold tests selected by
// mask, each item "yyyy-MM-dd" followed by the test counts; a single "--" when
// there are none (always for an empty caseFolder). Does nothing unless
// refresh is true.
void FillTestDateCombo(int mask, bool refresh, const QString& caseFolder, QComboBox* combo);

// Deletes the folder tree. Symbolic links are removed as links, never followed.
// Read-only entries, and the folders holding them, stay; so do the paths in
// kept (as QFileInfo::absoluteFilePath gives them below folder) and the
// folders holding them.
void RemoveDirContents(const QString& folder, const QSet<QString>& kept = {});

// Blocks the calling thread for at least milliseconds (no event processing).
void Delay(int milliseconds);

// Drops the characters typed or pasted beyond maxLength just before the cursor.
void LimitTextEditLength(QTextEdit* edit, int maxLength);

// True when text at pointSize in the default font family is wider than count
// times the width of "A".
bool TextExceedsWidth(const QString& text, int pointSize, int count);

// True when an edit from before to after leaves the text too wide in the
// sense of TextExceedsWidth and wider than it was: a text that is already too
// wide may still shrink.
bool EditExceedsWidth(const QString& before, const QString& after, int pointSize, int count);

// Sets the icon and icon size and makes the button flat.
void SetButtonIcon(QPushButton* button, const QString& iconPath, const QSize& iconSize);

// Whole years from birthday to today (negative for a future birthday; a
// 29 February birthday is reached on 1 March in other years). No value for an
// invalid birthday.
std::optional<int> AgeFromBirthday(const QDate& birthday, const QDate& today);
std::optional<int> AgeFromBirthday(const QDate& birthday);  // on Today()

// The age as shown in the windows: the number, or an empty text for an invalid birthday.
QString AgeText(const QDate& birthday);

// The age of a visit, the one every view, table, file and report of a visit
// uses: whole years from birthday to the visit's day (today when the day is
// invalid, as for a patient without tests), 0 before the birth, at most 255.
// No value for an invalid birthday.
std::optional<int> AgeOnVisit(const QDate& birthday, const QDate& visitDay);

// Doubles every single quote. Bound values never go through this.
void EscapeSqlQuotes(QString& text);

// Where the folder of a deleted patient goes: "<caseRoot>/<baseId>_delete", or
// the first free "<caseRoot>/<baseId>_delete<N>" (N = 1, 2, ...) when taken.
QString DeletedCaseFolderPath(const QString& caseRoot, const QString& baseId);
