/*
 * Checks, writes, reads and sets aside the journal of one test's move from the staging folder into
 * a patient's test folder. WriteMoveJournal and ReadMoveJournal both pass the moves through
 * AreJournaledMoves, so a journal is written only for moves the checks accept, and a read journal
 * counts only when its entries pass the same checks. The checks combine path tests against the
 * staging and case roots, lstat calls that do not follow links, and the pair test of one ".dt" and
 * one ".xml" file. A journal that fails them can be renamed aside, and StagedPathsNamedBy lists
 * the staged paths it names so they can be left untouched.
 */
#include "device/MoveJournal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

#include "app/AppPaths.h"
#include "app/DataFileReader.h"
#include "app/DataFileWriter.h"
#include "app/IniFile.h"
#include "device/StagingFolder.h"

namespace {

// Keys of the journal: the array "files" holds one entry per moving file, with its two paths,
// whether it replaces a file, the size and hex SHA-256 of the moving file and, only when it
// replaces one, the same two values for the replaced file.
const QString Files = QStringLiteral("files");
const QString Source = QStringLiteral("source");
const QString Target = QStringLiteral("target");
const QString Replaces = QStringLiteral("replaces");
const QString Bytes = QStringLiteral("bytes");
const QString Sha256 = QStringLiteral("sha256");
const QString ReplacedBytes = QStringLiteral("replacedBytes");
const QString ReplacedSha256 = QStringLiteral("replacedSha256");

// A journal is a few hundred bytes.
constexpr qint64 MaxJournalBytes = 64 * 1024;
// A journal moves the curve and the result of one test.
constexpr int FilesOfATest = 2;

// Stores the reason only when a caller asked for one and always returns false, so each check can
// end with "return Refuse(...)".
bool Refuse(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return false;
}

// The parts of path below folder; none when it does not lie below it.
QStringList PartsBelow(const QString& folder, const QString& path)
{
    // The trailing slash keeps a sibling folder from matching: with folder "/d/case",
    // "/d/case/a/b.dt" gives ["a", "b.dt"], while "/d/caseX/a" and "/d/case" itself give an empty
    // list.
    const QString prefix = folder + QLatin1Char('/');
    return path.startsWith(prefix) ? path.mid(prefix.size()).split(QLatin1Char('/')) : QStringList();
}

bool AllPlain(const QStringList& parts)
{
    // An empty list fails, so a path outside the folder never counts as plain.
    return !parts.isEmpty() && std::all_of(parts.cbegin(), parts.cend(), IsPlainFileName);
}

bool IsCurveName(const QString& name)
{
    return name.endsWith(QLatin1String(".dt"), Qt::CaseInsensitive);
}

bool IsTestFileName(const QString& name)
{
    return IsCurveName(name) || name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive);
}

// A staged file: case/devicedata/<record>/... .
bool IsStagedFile(const QString& path)
{
    // At least two parts: the record folder and a file name below it.
    const QStringList parts = PartsBelow(StagingRootPath(), path);
    return parts.size() >= 2 && AllPlain(parts);
}

// A file directly in a test folder: case/<id>/<date>/<kind>/<pre|after>/<name>.
bool IsPatientTestFile(const QString& path)
{
    // Five parts: patient id, visit date, test kind, pre or after, file name; the kind and
    // pre/after must together name a staged test folder, such as "fvc/pre".
    const QStringList parts = PartsBelow(CaseRootPath(), path);
    return parts.size() == 5 && AllPlain(parts) && !PatientFolderPath(parts[0]).isEmpty()
        && VisitDateOf(parts[1]).isValid() && StagedTestFolders().contains(parts[2] + QLatin1Char('/') + parts[3]);
}

bool IsPresent(const QString& path)
{
    struct stat status;
    // lstat does not follow a link, so a dangling link still counts as present.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

bool IsRegularFile(const QString& path)
{
    struct stat status;
    // A symbolic link is reported by lstat as a link, not a regular file, so it fails here even
    // when it points at one.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

bool CheckMove(const MovingFile& move, QString* reason)
{
    // The checks run in order, and the first one that fails gives the reason.
    const QString name = QFileInfo(move.source).fileName();
    if (!IsStagedFile(move.source))
        return Refuse(reason, QStringLiteral("%1 is not a file of the staging folder").arg(move.source));
    if (!IsPatientTestFile(move.target))
        return Refuse(reason, QStringLiteral("%1 is not a file of a patient's test folder").arg(move.target));
    if (QFileInfo(move.target).fileName() != name)
        return Refuse(reason, QStringLiteral("%1 would be renamed to %2").arg(move.source, move.target));
    if (!IsTestFileName(name))
        return Refuse(reason, QStringLiteral("%1 is no test file").arg(move.source));
    // The set-aside path is checked too, because a replaced file is moved there during the move.
    for (const QString& path : {move.source, move.target, SetAsidePath(move.target)}) {
        if (IsLinkedBelowDataRoot(path))
            return Refuse(reason, QStringLiteral("%1 passes through a symbolic link").arg(path));
        // Missing paths pass, since the target and its set-aside name need not exist yet; anything
        // present must be a regular file.
        if (IsPresent(path) && !IsRegularFile(path))
            return Refuse(reason, QStringLiteral("%1 is not a regular file").arg(path));
    }
    return true;
}

bool CheckOneTest(const QVector<MovingFile>& moves, QString* reason)
{
    // Indexes 0 and 1 are only valid because AreJournaledMoves has already refused any count other
    // than two.
    const MovingFile& one = moves[0];
    const MovingFile& other = moves[1];
    if (!IsTestPair(one.source, other.source))
        return Refuse(reason, QStringLiteral("%1 and %2 are not the files of one test").arg(one.source, other.source));
    if (QFileInfo(one.target).path() != QFileInfo(other.target).path())
        return Refuse(reason, QStringLiteral("%1 and %2 are not in one test folder").arg(one.target, other.target));
    return true;
}

QString DigestText(const FileDigest& digest)
{
    return QString::fromLatin1(digest.sha256.toHex());
}

// A digest as the journal holds it; empty unless both its size and its
// digest are there and well formed.
FileDigest ReadDigest(const QVariant& size, const QVariant& text)
{
    // Both lengths are checked: 64 hex characters and 32 decoded bytes. For example size "120"
    // with a 64-character hex text is kept, while a negative or non-numeric size, or a shorter
    // text, gives an empty digest.
    bool isNumber = false;
    FileDigest digest;
    digest.size = size.toString().toLongLong(&isNumber);
    digest.sha256 = QByteArray::fromHex(text.toString().toLatin1());
    const bool wellFormed = isNumber && digest.size >= 0 && text.toString().size() == 64
        && digest.sha256.size() == QCryptographicHash::hashLength(QCryptographicHash::Sha256);
    return wellFormed ? digest : FileDigest();
}

// The journal at path, read when it is a regular file of a few kB; none,
// with the reason in *reason, otherwise.
std::unique_ptr<IniFile> OpenJournal(const QString& path, QString* reason)
{
    // Checked with lstat before anything is read, so a link or a folder at the path is refused
    // without being opened.
    if (!IsRegularFile(path)) {
        Refuse(reason, QStringLiteral("it is not a regular file"));
        return nullptr;
    }
    const qint64 bytes = QFileInfo(path).size();
    if (bytes > MaxJournalBytes) {
        Refuse(reason, QStringLiteral("it holds %1 bytes").arg(bytes));
        return nullptr;
    }
    return std::make_unique<IniFile>(path);
}

// The names SetMoveJournalAside gives, first to last.
QString SetAsideJournalName(int copy)
{
    // Copy 1 has no number suffix; copy 3 is "~move.ini.rejected.3".
    const QString first = MoveJournalPath() + QStringLiteral(".rejected");
    return copy == 1 ? first : QStringLiteral("%1.%2").arg(first).arg(copy);
}
constexpr int SetAsideJournalNames = 99;

QString Absolute(const QString& journaled)
{
    // Relative journal paths are resolved against the data root given by GetAppPath, the same base
    // that WriteMoveJournal's relative paths are taken from.
    return QDir::isAbsolutePath(journaled) ? journaled : GetAppPath() + QLatin1Char('/') + journaled;
}

} // namespace

FileDigest DigestOf(const QString& path)
{
    // The file kind is picked from the extension, so a ".dt" file goes through the curve reader
    // and anything else through the result reader.
    const DataFileRead file =
        ReadDataFile(path, IsCurveName(path) ? DataFileKind::CurveFile : DataFileKind::ResultFile);
    if (!file.ok())
        return {};
    return {file.bytes.size(), QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256)};
}

QString SetAsidePath(const QString& target)
{
    return target + QStringLiteral(".replaced");
}

bool IsTestPair(const QString& file, const QString& other)
{
    const QFileInfo one(file);
    const QFileInfo two(other);
    // One file must be a curve and the other a result: "a/b.dt" with "a/b.xml" passes, while
    // "a/b.dt" with itself, or with "a/c.xml", fails.
    return one.path() == two.path() && one.completeBaseName() == two.completeBaseName()
        && IsTestFileName(file) && IsTestFileName(other) && IsCurveName(file) != IsCurveName(other);
}

QString MoveJournalPath()
{
    return GetAppPath() + QStringLiteral("/~move.ini");
}

bool MoveJournalExists()
{
    return IsPresent(MoveJournalPath());
}

bool AreJournaledMoves(const QVector<MovingFile>& moves, QString* reason)
{
    if (moves.size() != FilesOfATest)
        return Refuse(reason, QStringLiteral("it moves %1 files, not the two of one test").arg(moves.size()));
    // all_of stops at the first failing move, so *reason holds that move's reason; the pair check
    // runs only once every move has passed.
    return std::all_of(moves.cbegin(), moves.cend(), [reason](const MovingFile& move) { return CheckMove(move, reason); })
        && CheckOneTest(moves, reason);
}

bool IsRecorded(const MovingFile& move)
{
    // replaces must be the opposite of replaced.isEmpty(): a replacing move needs a replaced
    // digest, and a non-replacing move must not have one.
    return !move.moving.isEmpty() && move.replaces != move.replaced.isEmpty();
}

bool WriteMoveJournal(const QVector<MovingFile>& moves)
{
    // Nothing is written unless every check passes, so an existing journal is never overwritten
    // with moves it could not hold.
    if (!AreJournaledMoves(moves) || !std::all_of(moves.cbegin(), moves.cend(), IsRecorded))
        return false;
    QList<QVariantMap> entries;
    for (const MovingFile& move : moves) {
        // Paths are stored relative to the data folder; ReadMoveJournal turns them back into
        // absolute paths with Absolute.
        QVariantMap entry{{Source, DataFolderRelativePath(move.source)},
                          {Target, DataFolderRelativePath(move.target)},
                          {Replaces, move.replaces},
                          {Bytes, move.moving.size},
                          {Sha256, DigestText(move.moving)}};
        if (move.replaces) {
            entry.insert(ReplacedBytes, move.replaced.size);
            entry.insert(ReplacedSha256, DigestText(move.replaced));
        }
        entries.append(entry);
    }
    IniFile journal(MoveJournalPath(), IniFile::WriteOnly{});
    journal.writeArray(Files, entries);
    return journal.sync();
}

std::optional<QVector<MovingFile>> ReadMoveJournal(QString* reason)
{
    const std::unique_ptr<IniFile> read = OpenJournal(MoveJournalPath(), reason);
    if (!read)
        return std::nullopt;
    const IniFile& journal = *read;
    // One entry past the most a journal holds is enough to refuse it.
    const int size = qMin(journal.readInt(Files + QStringLiteral("/size"), 0), FilesOfATest + 1);
    QVector<MovingFile> moves;
    // A missing or negative size gives no entries, which AreJournaledMoves then refuses as zero
    // files.
    for (int i = 1; i <= size; ++i) {
        // An entry without a path names the data root itself, which no check passes.
        MovingFile move;
        move.source = Absolute(journal.arrayValue(Files, i, Source).toString());
        move.target = Absolute(journal.arrayValue(Files, i, Target).toString());
        move.replaces = journal.arrayValue(Files, i, Replaces).toBool();
        move.moving = ReadDigest(journal.arrayValue(Files, i, Bytes), journal.arrayValue(Files, i, Sha256));
        move.replaced =
            ReadDigest(journal.arrayValue(Files, i, ReplacedBytes), journal.arrayValue(Files, i, ReplacedSha256));
        moves.append(move);
    }
    if (!AreJournaledMoves(moves, reason))
        return std::nullopt;
    return moves;
}

bool RemoveMoveJournal()
{
    // QFile::remove fails when nothing is there, so a missing journal still counts as removed; a
    // folder left at the path makes the result false.
    return QFile::remove(MoveJournalPath()) || !MoveJournalExists();
}

QString SetMoveJournalAside()
{
    // Names that are taken are skipped; when all 99 are taken, an empty text is returned.
    for (int copy = 1; copy <= SetAsideJournalNames; ++copy) {
        const QString aside = SetAsideJournalName(copy);
        if (IsPresent(aside))
            continue;
        // std::rename moves whatever lies at the path, a link or a folder included, without
        // opening it.
        return std::rename(QFile::encodeName(MoveJournalPath()).constData(), QFile::encodeName(aside).constData()) == 0
            ? aside
            : QString();
    }
    return QString();
}

QStringList SetAsideJournalPaths()
{
    QStringList paths;
    // Each name is probed on its own, so a gap in the numbering does not end the list.
    for (int copy = 1; copy <= SetAsideJournalNames; ++copy) {
        if (IsPresent(SetAsideJournalName(copy)))
            paths.append(SetAsideJournalName(copy));
    }
    return paths;
}

QStringList StagedPathsNamedBy(const QString& journal)
{
    // No reason is needed here: an unreadable journal just names no paths.
    const std::unique_ptr<IniFile> read = OpenJournal(journal, nullptr);
    if (!read)
        return {};
    QStringList staged;
    // Every index present in the array is read, not just up to its recorded size, and the entries
    // are not checked, so a journal that was refused still names its paths.
    for (const int entry : read->arrayIndexes(Files)) {
        for (const QString& field : {Source, Target}) {
            // cleanPath resolves "." and ".." before the prefix test, so a path that leaves the
            // staging folder through ".." is not listed.
            const QString path = QDir::cleanPath(Absolute(read->arrayValue(Files, entry, field).toString()));
            if (!PartsBelow(StagingRootPath(), path).isEmpty())
                staged.append(path);
        }
    }
    return staged;
}
