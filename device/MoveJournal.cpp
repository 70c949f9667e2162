#include "device/MoveJournal.h"

#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include "app/AppPaths.h"
#include "app/IniFile.h"

namespace {

const QString Files = QStringLiteral("files");
const QString Source = QStringLiteral("source");
const QString Target = QStringLiteral("target");
const QString Replaces = QStringLiteral("replaces");

} // namespace

QString SetAsidePath(const QString& target)
{
    return target + QStringLiteral(".replaced");
}

QString MoveJournalPath()
{
    return GetAppPath() + QStringLiteral("/~move.ini");
}

bool MoveJournalExists()
{
    return QFileInfo(MoveJournalPath()).isFile();
}

bool WriteMoveJournal(const QVector<MovingFile>& moves)
{
    QList<QVariantMap> entries;
    for (const MovingFile& move : moves)
        entries.append({{Source, move.source}, {Target, move.target}, {Replaces, move.replaces}});
    IniFile journal(MoveJournalPath(), IniFile::WriteOnly{});
    journal.writeArray(Files, entries);
    return journal.sync();
}

QVector<MovingFile> ReadMoveJournal()
{
    QVector<MovingFile> moves;
    const IniFile journal(MoveJournalPath());
    for (int i : journal.arrayIndexes(Files)) {
        MovingFile move;
        move.source = journal.arrayValue(Files, i, Source).toString();
        move.target = journal.arrayValue(Files, i, Target).toString();
        if (move.source.isEmpty() || move.target.isEmpty())
            break;
        move.replaces = journal.arrayValue(Files, i, Replaces).toBool();
        moves.append(move);
    }
    return moves;
}

bool RemoveMoveJournal()
{
    return QFile::remove(MoveJournalPath()) || !QFileInfo::exists(MoveJournalPath());
}
