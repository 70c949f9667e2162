#include "device/TestFileMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QVector>

namespace {

// One file of a test on its way.
struct FileMove {
    QString source;
    QString target;
    QString replaced; // where the file it replaces waits until the test has moved
    bool moved = false;
    bool replacing = false;
};

bool MoveFile(const QString& from, const QString& to)
{
    if (QFile::rename(from, to))
        return true;
    // Another file system: copy, then remove the source.
    if (!QFile::copy(from, to))
        return false;
    if (QFile::remove(from))
        return true;
    QFile::remove(to);
    return false;
}

// Moves the files of one test, or none of them.
bool MoveTest(const QStringList& files, const QDir& target, QStringList& failedPaths)
{
    QVector<FileMove> moves;
    for (const QString& file : files) {
        FileMove move;
        move.source = file;
        move.target = target.filePath(QFileInfo(file).fileName());
        move.replaced = move.target + QStringLiteral(".replaced");
        moves.append(move);
    }
    for (FileMove& move : moves) {
        if (QFile::exists(move.target)) {
            QFile::remove(move.replaced);
            move.replacing = QFile::rename(move.target, move.replaced);
        }
        move.moved = (!QFile::exists(move.target) || move.replacing) && MoveFile(move.source, move.target);
        if (move.moved)
            continue;
        failedPaths.append(move.source);
        for (auto back = moves.rbegin(); back != moves.rend(); ++back) {
            if (back->moved)
                MoveFile(back->target, back->source);
            if (back->replacing)
                QFile::rename(back->replaced, back->target);
        }
        return false;
    }
    for (const FileMove& move : qAsConst(moves)) {
        if (move.replacing)
            QFile::remove(move.replaced);
    }
    return true;
}

} // namespace

bool MoveTestFiles(const QStringList& files, const QString& targetFolder, QStringList& failedPaths)
{
    // The tests in the order of their first file.
    QStringList order;
    QMap<QString, QStringList> tests;
    for (const QString& file : files) {
        const QFileInfo info(file);
        const QString key = info.path() + QLatin1Char('/') + info.completeBaseName();
        if (!tests.contains(key))
            order.append(key);
        tests[key].append(file);
    }
    const QDir target(targetFolder);
    bool allMoved = true;
    for (const QString& key : qAsConst(order))
        allMoved = MoveTest(tests.value(key), target, failedPaths) && allMoved;
    return allMoved;
}
