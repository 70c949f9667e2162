/*
 * Finds the data root and the shipped-files folder, and builds patient, visit and deleted-case
 * paths below the data root. A name that may not join a path yields an empty path, so callers make
 * or delete nothing relative to the working directory. The data root is worked out once, at the
 * first call, and stays fixed after that. A readdir walk (FindFileBelow) serves the suffix
 * listings and ListTestDates. FillTestDateCombo merges the dates of every selected kind and
 * medication folder, then counts result files per folder. The other helpers copy files, delete
 * trees while leaving kept or unreadable entries, block for a delay, check text widths and work
 * out ages.
 */
#include "app/AppPaths.h"

#include "app/Clock.h"
#include "app/DataFileWriter.h"
#include "app/DateText.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

QString CleanFolderPath(const QString& folder)
{
    // Makes the path absolute with "/" separators and no "." or ".." parts. It then drops trailing
    // slashes but keeps a lone "/", so "/data/x/" becomes "/data/x".
    QString clean = QDir::cleanPath(QDir(QDir::fromNativeSeparators(folder)).absolutePath());
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

// Makes the folder at path (mode as ::mkdir takes it) and every missing
// folder above it (0777 less the umask), from the top down. Each new folder's
// name lives in its parent, so the parent is synced right after it, and the
// new folders last a power loss. True when the folder exists afterwards.
bool MakeFolders(const QString& path, mode_t mode)
{
    // Walks up from the cleaned absolute path until it meets a folder that exists, prepending each
    // missing one. The list therefore runs top down: for /a/b/c with only /a present it holds
    // /a/b, then /a/b/c.
    QStringList missing;
    for (QString folder = QDir::cleanPath(QDir(path).absolutePath()); !QFileInfo::exists(folder);
         folder = QFileInfo(folder).path())
        missing.prepend(folder);
    for (const QString& folder : qAsConst(missing)) {
        // Compared by value; the list holds distinct paths, so only its final element is the
        // requested folder.
        const bool last = folder == missing.last();
        // EEXIST is let through because the folder may have appeared between the existence check
        // and mkdir; its parent is still synced.
        if (::mkdir(QFile::encodeName(folder).constData(), last ? mode : 0777) != 0 && errno != EEXIST)
            return false;
        if (!SyncFolder(QFileInfo(folder).path()))
            return false;
    }
    // Checked again rather than trusting the loop. A plain file already at path leaves the list
    // empty, and the loop alone would then report nothing wrong.
    return QFileInfo(path).isDir();
}

// Makes the data folder readable by its user alone (0700); its parents are
// made as usual. A folder that exists keeps its mode, but the log names it
// when other accounts may enter it.
void PrepareDataFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // A folder made here already has mode 0700, so nothing is left to check. If making it fails,
    // the stat below reports that.
    if (!QFileInfo::exists(folder) && MakeFolders(folder, S_IRWXU))
        return;
    struct stat status;
    // stat follows links, so a data folder that is a link to a folder passes this check.
    if (::stat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        qWarning().noquote() << "Cannot create the data folder" << folder;
        return;
    }
    // Any group or other permission bit triggers the warning. The mode is printed in octal, so
    // 0755 shows as 755.
    if (status.st_mode & (S_IRWXG | S_IRWXO))
        qWarning().noquote() << QStringLiteral("The data folder %1 is open to other accounts (mode %2); "
                                               "\"chmod 700 %1\" makes it private to its user")
                                    .arg(folder, QString::number(status.st_mode & 0777, 8));
}

// The data root: fixed and prepared at the first call.
const QString& DataRoot()
{
    // A function-local static is initialised once, thread-safely. The environment variable is
    // therefore read and the folder prepared only at the first call, and later changes to the
    // variable have no effect. An empty variable falls back to the standard location.
    static const QString root = [] {
        const QString overridden = qEnvironmentVariable("DIRUVIDARI_APP_DIR");
        const QString folder = CleanFolderPath(
            overridden.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : overridden);
        PrepareDataFolder(folder);
        return folder;
    }();
    return root;
}

QString& ShippedFilesOverride()
{
    // Empty means no override; only SetShippedFilesDir changes it.
    static QString folder;
    return folder;
}

bool IsPresent(const QString& path)
{
    const QFileInfo info(path);
    // A dangling symbolic link counts as present, because exists() follows links and would report
    // false for it. DeletedCaseFolderPath therefore never picks a name a broken link already
    // holds.
    return info.exists() || info.isSymLink();
}

bool EndsWithIgnoringCase(const std::string& name, std::string_view lowerSuffix)
{
    // Compares from the end, lowering only ASCII capitals of the name, so lowerSuffix must already
    // be lower case. "A.DT" matches ".dt"; other bytes must be equal as they are.
    return name.size() >= lowerSuffix.size()
        && std::equal(lowerSuffix.rbegin(), lowerSuffix.rend(), name.rbegin(),
                      [](char s, char n) { return s == (n >= 'A' && n <= 'Z' ? char(n - 'A' + 'a') : n); });
}

// Calls found with the path of every regular file below folder (any depth),
// reached without links or hidden entries as ListFilesRecursive finds them,
// and the length of its name; stops at the first call that returns true and
// returns true. The folders' entries alone tell the kinds, so no file is
// looked at on its own. path holds folder and is restored.
bool FindFileBelow(std::string& path, const std::function<bool(const std::string&, std::size_t)>& found)
{
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return false;
    // Length of the current folder's path. It is restored after each entry, so one buffer serves
    // every depth without copies.
    const std::size_t folderSize = path.size();
    bool stopped = false;
    while (!stopped) {
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        // Skips hidden entries, and with them "." and "..".
        if (entry->d_name[0] == '.')
            continue;
        unsigned char type = entry->d_type;
        // Some file systems report no type in the entry. Then fstatat decides without following
        // links, and anything that is neither a folder nor a regular file is treated as a link and
        // skipped.
        if (type == DT_UNKNOWN) {
            struct stat status;
            if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_LNK;
        }
        if (type != DT_DIR && type != DT_REG)
            continue;
        path.append(1, '/').append(entry->d_name);
        // nameSize is the entry's own name length. In folder /r/a (4 characters), the file
        // /r/a/b.dt (9 characters) gives 9 - 4 - 1 = 4, the length of "b.dt". A true result from a
        // subfolder stops this level too.
        stopped = type == DT_DIR ? FindFileBelow(path, found) : found(path, path.size() - folderSize - 1);
        // Restores the folder's path before the next entry, whether or not the walk stopped.
        path.resize(folderSize);
    }
    ::closedir(dir);
    return stopped;
}

// The path FindFileBelow walks for a folder given as the listing functions take it.
std::string WalkedPath(const QString& folder)
{
    // Absolute, cleaned and in the local 8-bit file-name encoding, since FindFileBelow hands it to
    // opendir.
    return QFile::encodeName(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())).toStdString();
}

// True when ListFilesRecursive would find a file named "*<lowerSuffix>" below
// folder, matched regardless of case. Walked directly, as it runs for every
// visit folder.
bool HasFileWithSuffixBelow(std::string folder, std::string_view lowerSuffix)
{
    return FindFileBelow(folder, [&](const std::string& path, std::size_t nameSize) {
        // The name-length test keeps the matched suffix inside the file name. Without it, a suffix
        // could match across a "/" together with the end of a folder name.
        return nameSize >= lowerSuffix.size() && EndsWithIgnoringCase(path, lowerSuffix);
    });
}

int CountFilesBelow(const QString& folder, const QStringList& patterns)
{
    QStringList files;
    ListFilesRecursive(folder, patterns, files);
    // Builds the full list only to count it.
    return files.size();
}

// A kind and medication pair of the test-kind mask.
struct KindFolder {
    // The kind's bit and its medication bit; IsSelected needs both set in the mask.
    int kindBit;
    int medicationBit;
    // Path of this pair's tests relative to a visit folder. format turns a count and a medication
    // word into the text appended to a combo item.
    const char* subfolder;
    const char* format;  // %1 count, %2 "Pre" or "After"
};

// Each kind appears twice, pre before after. This order sets the order of counts in a combo item,
// for example "  2FVC-Pre;  1FVC-After;" before translation of the words.
const KindFolder KindFolders[] = {
    {MaskFvc, MaskPre, "fvc/pre", "  %1FVC-%2;"},   {MaskFvc, MaskAfter, "fvc/after", "  %1FVC-%2;"},
    {MaskVc, MaskPre, "vc/pre", "  %1VC-%2;"},      {MaskVc, MaskAfter, "vc/after", "  %1VC-%2;"},
    {MaskMvv, MaskPre, "mvv/pre", "  %1MVV-%2;"},   {MaskMvv, MaskAfter, "mvv/after", "  %1MVV-%2;"},
    {MaskMv, MaskPre, "mv/pre", "  %1MV-%2;"},      {MaskMv, MaskAfter, "mv/after", "  %1MV-%2;"},
};

bool IsSelected(const KindFolder& kind, int mask)
{
    // Both bits must be set. A mask of MaskFvc | MaskPre (17) selects fvc/pre but not fvc/after,
    // and MaskFvc alone selects nothing.
    return (mask & kind.kindBit) && (mask & kind.medicationBit);
}

// Deletes what is inside folder, depth first. Links go as links; entries that
// are not both readable and writable stay, and so do the folders holding them;
// so do the entries kept.
void RemoveEntriesOf(const QString& folder, const QSet<QString>& kept)
{
    // Hidden and system entries are listed too, so they are removed along with the rest.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        // kept holds absolute paths, so each entry is compared by its absoluteFilePath.
        if (kept.contains(path)) {
            continue;
        } else if (entry.isSymLink()) {
            QFile::remove(path);
        } else if (!entry.isReadable() || !entry.isWritable()) {
            continue;
        } else if (entry.isDir()) {
            RemoveEntriesOf(path, kept);
            // rmdir fails, and the folder stays, whenever something inside it was kept or skipped.
            QDir().rmdir(path);
        } else if (entry.isFile()) {
            QFile::remove(path);
        }
    }
}

}  // namespace

QString GetAppPath()
{
    return DataRoot();
}

QString DataFolderRelativePath(const QString& path)
{
    // The appended slash stops a sibling such as "<root>x/..." from matching. The root itself
    // comes back unchanged.
    const QString root = GetAppPath() + QLatin1Char('/');
    return path.startsWith(root) ? path.mid(root.size()) : path;
}

QString ShippedFilesDir()
{
    if (!ShippedFilesOverride().isEmpty())
        return ShippedFilesOverride();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object the executable's folder is read from /proc/self/exe, which
    // exists on Linux.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

void SetShippedFilesDir(const QString& folder)
{
    // Cleaned the same way as the data root, so the path has no trailing separator.
    ShippedFilesOverride() = folder.isEmpty() ? QString() : CleanFolderPath(folder);
}

void SetApplicationNames()
{
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("Diruvidari"));
}

bool IsPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar::Null);
}

QString PathBelow(const QString& folder, const QString& relative)
{
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + relative;
}

QDate VisitDateOf(const QString& text)
{
    return ParseDate(text);
}

QString CaseRootPath()
{
    return GetAppPath() + QLatin1String("/case");
}

const char StagingFolderName[] = "devicedata";

bool IsReservedCaseName(const QString& name)
{
    // \z anchors at the very end, so "7_delete" and "7_delete12" are reserved but "7_delete_x" is
    // not.
    static const QRegularExpression deleted(QStringLiteral("_delete[0-9]*\\z"));
    return name == QLatin1String(StagingFolderName) || deleted.match(name).hasMatch();
}

QString PatientFolderPath(const QString& baseId)
{
    return IsPlainFileName(baseId) && !IsReservedCaseName(baseId) ? PathBelow(CaseRootPath(), baseId) : QString();
}

QString DateFolderPath(const QString& caseFolder, const QString& date)
{
    return VisitDateOf(date).isValid() ? PathBelow(caseFolder, date) : QString();
}

QString VisitFolderPath(const QString& baseId, const QString& date)
{
    return DateFolderPath(PatientFolderPath(baseId), date);
}

bool MakeDir(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Checked before anything is made, so a refused path leaves the tree as it was.
    if (IsLinkedBelowDataRoot(path)) {
        qWarning().noquote() << "Folder not made:" << path << "- it or a folder on the way is a symbolic link";
        return false;
    }
    // Every new folder gets 0777 less the umask, unlike the data folder's 0700.
    return MakeFolders(path, 0777);
}

bool CopyFileTo(const QString& source, QString& target, bool overwrite)
{
    target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (source == target)
        return true;
    if (!QFile::exists(source))
        return false;
    const QFileInfo targetInfo(target);
    // Canonical paths resolve links and "..", so two names of one file count as the same.
    // canonicalFilePath is empty for a missing file, which is why it is compared only once target
    // exists.
    if (targetInfo.exists() && QFileInfo(source).canonicalFilePath() == targetInfo.canonicalFilePath())
        return true;
    if (targetInfo.exists() && !overwrite)
        return false;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reads the whole file into memory. A read error returns false before target is touched.
    const QByteArray bytes = file.readAll();
    return file.error() == QFileDevice::NoError && WriteFileWhole(target, bytes);
}

void ListFilesRecursive(const QString& folder, const QStringList& patterns, QStringList& files)
{
    if (folder.isEmpty() || !QDir(folder).exists())
        return;
    // Without QDirIterator::FollowSymlinks, linked folders are not descended into.
    QDirIterator it(folder, patterns, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.append(it.fileInfo().absoluteFilePath());
    }
}

QVector<QStringList> ListFilesWithSuffixes(const QString& folder, const QStringList& suffixes)
{
    // One list per suffix even for an empty folder, so callers can index the result by suffix
    // position.
    QVector<QStringList> files(suffixes.size());
    if (folder.isEmpty())
        return files;
    std::vector<std::string> lowerSuffixes;
    for (const QString& suffix : suffixes)
        lowerSuffixes.push_back(suffix.toLower().toStdString());
    std::string path = WalkedPath(folder);
    // Returns false for every file, so the walk visits all of them. The break sends a file to the
    // first suffix it ends with: with ".dt" and ".t", "a.dt" goes to the first list only.
    FindFileBelow(path, [&](const std::string& file, std::size_t nameSize) {
        for (std::size_t i = 0; i < lowerSuffixes.size(); ++i) {
            if (nameSize >= lowerSuffixes[i].size() && EndsWithIgnoringCase(file, lowerSuffixes[i])) {
                files[int(i)].append(QFile::decodeName(file.c_str()));
                break;
            }
        }
        return false;
    });
    return files;
}

bool HasFileWithSuffix(const QString& folder, const QString& suffix)
{
    return !folder.isEmpty()
        && HasFileWithSuffixBelow(WalkedPath(folder), suffix.toLower().toStdString());
}

void ListFilesBySuffix(const QString& folder, QStringList& files, const QString& suffix)
{
    if (folder.isEmpty())
        return;
    // Only the folder's own entries, with links left out. suffix() is the text after the last dot,
    // so "x.tar.dt" has suffix "dt" and the suffix argument must carry no dot.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix().compare(suffix, Qt::CaseInsensitive) == 0)
            files.append(entry.absoluteFilePath());
    }
}

void SortStringList(QStringList& list)
{
    std::sort(list.begin(), list.end());
}

void ListTestDates(const QString& caseFolder, QStringList& dates, const QString& kindSubfolder)
{
    const QDir dir(caseFolder);
    if (caseFolder.isEmpty() || !dir.exists())
        return;
    // Seeded with the dates already in the list, so calls for several kinds add each date once.
    QSet<QString> known(dates.cbegin(), dates.cend());
    // The kind folder in the local encoding, to be joined to std::filesystem paths.
    const fs::path kind = QFile::encodeName(kindSubfolder).toStdString();
    std::error_code error;
    // Subfolders, hidden ones and links to folders included, that the user
    // may read and write; their order does not matter as the dates are sorted.
    for (fs::directory_iterator it(QFile::encodeName(dir.absolutePath()).toStdString(), error), end;
         !error && it != end; it.increment(error)) {
        std::error_code ignored;
        // is_directory follows links, so a link to a folder counts. access checks the rights of
        // the real user. Either check failing simply skips the entry.
        if (!it->is_directory(ignored) || access(it->path().c_str(), R_OK | W_OK) != 0)
            continue;
        const QString name = QFile::decodeName(it->path().filename().c_str());
        // The walk stops at the first "*.dt" file, so a visit with many tests costs no more than
        // finding one.
        if (!known.contains(name) && HasFileWithSuffixBelow((it->path() / kind).native(), ".dt")) {
            dates.append(name);
            known.insert(name);
        }
    }
    SortStringList(dates);
}

void FillTestDateCombo(int mask, bool refresh, const QString& caseFolder, QComboBox* combo)
{
    if (!refresh)
        return;
    combo->clear();
    QStringList dates;
    for (const KindFolder& kind : KindFolders) {
        if (IsSelected(kind, mask))
            ListTestDates(caseFolder, dates, QLatin1String(kind.subfolder));
    }
    // Dates merged over all kinds are sorted again, newest first. yyyy-MM-dd names sort by date
    // when sorted as text.
    std::sort(dates.begin(), dates.end(), std::greater<QString>());
    if (dates.isEmpty()) {
        combo->addItem(QStringLiteral("--"));
        return;
    }
    const QStringList resultFiles{QStringLiteral("*.xml")};
    QStringList items;
    for (const QString& date : qAsConst(dates)) {
        QString item = date;
        for (const KindFolder& kind : KindFolders) {
            if (!IsSelected(kind, mask))
                continue;
            // Counts "*.xml" result files per kind folder, while dates were chosen by "*.dt"
            // files. A date can therefore appear with no counts after it.
            const int count = CountFilesBelow(caseFolder + QLatin1Char('/') + date + QLatin1Char('/')
                                                  + QLatin1String(kind.subfolder),
                                              resultFiles);
            if (count > 0) {
                const QString medication = kind.medicationBit == MaskPre ? QObject::tr("Pre") : QObject::tr("After");
                item += QString::fromLatin1(kind.format).arg(count).arg(medication);
            }
        }
        items.append(item);
    }
    combo->addItems(items);
    combo->setCurrentIndex(0);
}

void RemoveDirContents(const QString& folder, const QSet<QString>& kept)
{
    const QFileInfo info(folder);
    // A link is removed as a link; its target is never walked.
    if (info.isSymLink()) {
        QFile::remove(folder);
        return;
    }
    if (!info.isDir())
        return;
    RemoveEntriesOf(folder, kept);
    // The folder stays when anything inside it was kept or could not be removed.
    QDir().rmdir(folder);
}

void Delay(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    // steady_clock is not moved by wall-clock changes. The loop sleeps again for the time left if
    // sleep_for returns early.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now())
        std::this_thread::sleep_for(end - now);
}

void LimitTextEditLength(QTextEdit* edit, int maxLength)
{
    QString text = edit->toPlainText();
    const int excess = text.size() - maxLength;
    if (excess <= 0)
        return;
    // Takes the extra characters to be the ones just inserted before the cursor. With maxLength
    // 10, 13 characters and the cursor at 8, characters 5 to 7 are removed and the cursor lands at
    // 5. The start never goes below 0.
    const int start = std::max(0, edit->textCursor().position() - excess);
    text.remove(start, excess);
    // setPlainText moves the cursor, so the cursor is placed again at the cut.
    edit->setPlainText(text);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(start);
    edit->setTextCursor(cursor);
}

namespace {

QFontMetrics DefaultFontMetrics(int pointSize)
{
    QFont font;
    // A size of zero or less keeps the default font's size.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return QFontMetrics(font);
}

}  // namespace

bool TextExceedsWidth(const QString& text, int pointSize, int count)
{
    const QFontMetrics metrics = DefaultFontMetrics(pointSize);
    // The width of "A" is the unit: count 10 means wider than ten "A"s side by side.
    return metrics.horizontalAdvance(text) > count * metrics.horizontalAdvance(QLatin1Char('A'));
}

bool EditExceedsWidth(const QString& before, const QString& after, int pointSize, int count)
{
    const QFontMetrics metrics = DefaultFontMetrics(pointSize);
    // The second test lets deletions through while the text is still too wide.
    return TextExceedsWidth(after, pointSize, count) && metrics.horizontalAdvance(after) > metrics.horizontalAdvance(before);
}

void SetButtonIcon(QPushButton* button, const QString& iconPath, const QSize& iconSize)
{
    button->setIcon(QIcon(iconPath));
    button->setIconSize(iconSize);
    button->setFlat(true);
}

std::optional<int> AgeFromBirthday(const QDate& birthday, const QDate& today)
{
    if (!birthday.isValid() || !today.isValid())
        return std::nullopt;
    // Starts from the difference in years and subtracts one when the anniversary has not come yet.
    // For a birthday on day 15 of month 6 and a year difference of 24, day 14 of month 6 gives 23
    // and day 15 gives 24.
    int age = today.year() - birthday.year();
    if (today.month() < birthday.month()
        || (today.month() == birthday.month() && today.day() < birthday.day()))
        --age;
    return age;
}

std::optional<int> AgeFromBirthday(const QDate& birthday)
{
    return AgeFromBirthday(birthday, Today());
}

QString AgeText(const QDate& birthday)
{
    const std::optional<int> age = AgeFromBirthday(birthday);
    return age ? QString::number(*age) : QString();
}

std::optional<int> AgeOnVisit(const QDate& birthday, const QDate& visitDay)
{
    const std::optional<int> age = AgeFromBirthday(birthday, visitDay.isValid() ? visitDay : Today());
    if (!age)
        return std::nullopt;
    // Clamped to 0 to 255 to fit an unsigned byte; a visit before the birth gives -1, which
    // becomes 0.
    return qBound(0, *age, int(std::numeric_limits<quint8>::max()));
}

void EscapeSqlQuotes(QString& text)
{
    text.replace(QLatin1String("'"), QLatin1String("''"));
}

QString DeletedCaseFolderPath(const QString& caseRoot, const QString& baseId)
{
    const QString base = caseRoot + QLatin1Char('/') + baseId + QLatin1String("_delete");
    if (!IsPresent(base))
        return base;
    // There is no upper bound on N; the loop ends at the first number no entry holds.
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        if (!IsPresent(candidate))
            return candidate;
    }
}
