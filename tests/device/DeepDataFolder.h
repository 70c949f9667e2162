#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>

// The device tests' data folder lies in the run's temporary folder. Run with
// DataFolderLengthArgument followed by a length, its path is made that long
// or longer, as a user's data folder may be, whatever the temporary folder,
// and the run says it on a line of DataFolderLine.
inline const char DataFolderLengthArgument[] = "--data-folder-length=";
inline const char DataFolderLine[] = "Data folder: ";

// The length the arguments ask for; 0 when they ask for none.
inline int AskedDataFolderLength(int argc, char** argv)
{
    const std::size_t prefix = std::strlen(DataFolderLengthArgument);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], DataFolderLengthArgument, prefix) == 0)
            return QString::fromLocal8Bit(argv[i] + prefix).toInt();
    }
    return 0;
}

// "app" in the run's folder, below folders until the path has the length:
// names of up to a hundred letters, which a line can break nowhere in.
inline QString DataFolderPath(const QString& runFolder, int length)
{
    const QString letters = QStringLiteral("deepfolder").repeated(10);
    QString folder = runFolder + QStringLiteral("/app");
    while (folder.size() < length)
        folder += QLatin1Char('/') + letters.left(qMax(1, length - folder.size() - 1));
    return folder;
}

// Runs the test (its full name) in a run of its own whose data folder's path
// has the length or more; a failure with what the run wrote unless it
// passed.
inline ::testing::AssertionResult PassesWithDataFolderOf(int length, const QString& test)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=") + test,
               QLatin1String(DataFolderLengthArgument) + QString::number(length)});
    if (!run.waitForFinished(120000)) {
        run.kill();
        run.waitForFinished();
        return ::testing::AssertionFailure() << "the run did not end within two minutes";
    }
    const QString output = QString::fromLocal8Bit(run.readAll());
    const int said = output.indexOf(QLatin1String(DataFolderLine));
    const QString folder = said < 0 ? QString() : output.mid(said).section(QLatin1Char('\n'), 0, 0);
    if (folder.size() - int(std::strlen(DataFolderLine)) < length)
        return ::testing::AssertionFailure() << "no data folder of " << length << " characters:\n"
                                             << output.toStdString();
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0
        || !output.contains(QLatin1String("[  PASSED  ] 1 test.")))
        return ::testing::AssertionFailure() << output.toStdString();
    return ::testing::AssertionSuccess();
}
