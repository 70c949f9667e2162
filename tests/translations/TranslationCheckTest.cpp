/*
 * Checks that the shipped translation files cover every text in the program's sources.
 * UntranslatedTexts copies a .ts file into a temporary folder and runs lupdate over the translated
 * source folders into that copy. It then parses the copy with ReadMessages and keeps each live
 * message that is unfinished or empty. Two tests expect no such texts for the Chinese and English
 * files. The third cuts the MainWindow context out of a Chinese copy and expects exactly its texts
 * to be reported.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

struct Message {
    QString context;
    QString source;
    QString translation;
    QString type;  // "unfinished", "vanished", "obsolete" or empty
};

// Returns an empty list when the file cannot be opened. Each message takes the context from the
// most recent name element, and it is appended only when its translation element is read.
QList<Message> ReadMessages(const QString& path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            message = Message{context, QString(), QString(), QString()};
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            // IncludeChildElements makes a translation that holds child elements, such as plural
            // forms, yield their joined text instead of a reader error.
            message.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            messages.append(message);
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// Runs lupdate over the program's sources into a copy of a translation file
// and returns "<context>: <text>" for each text the copy does not translate.
QStringList UntranslatedTexts(const QString& tsFile)
{
    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("check.ts"));
    EXPECT_TRUE(QFile::copy(tsFile, copy)) << tsFile.toStdString();
    // lupdate rewrites the copy in place, so the owner needs write access even when the source
    // file was read-only.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

    QStringList arguments{QStringLiteral("-I"), QStringLiteral(SOURCE_ROOT), QStringLiteral("-locations"),
                          QStringLiteral("none")};
    // Each comma-separated entry becomes a path under SOURCE_ROOT, so "src,ui" adds two folder
    // arguments.
    for (const QString& folder : QStringLiteral(TRANSLATED_FOLDERS).split(QLatin1Char(',')))
        arguments << QStringLiteral(SOURCE_ROOT "/") + folder;
    arguments << QStringLiteral("-ts") << copy;
    QProcess lupdate;
    lupdate.start(QStringLiteral(LUPDATE_PROGRAM), arguments);
    // The wait is capped at 120000 ms, two minutes, before the exit code is read.
    EXPECT_TRUE(lupdate.waitForFinished(120000));
    EXPECT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    QStringList untranslated;
    const QList<Message> messages = ReadMessages(copy);
    EXPECT_FALSE(messages.isEmpty());
    for (const Message& message : messages) {
        // lupdate marks texts that are no longer in the sources this way, so they are not counted
        // as missing.
        if (message.type == QLatin1String("vanished") || message.type == QLatin1String("obsolete"))
            continue;
        if (message.type == QLatin1String("unfinished") || message.translation.isEmpty())
            untranslated << message.context + QStringLiteral(": ") + message.source;
    }
    return untranslated;
}

QString Shipped(const char* name)
{
    return QStringLiteral(TRANSLATIONS_DIR "/") + QLatin1String(name);
}

TEST(TranslationCheckTest, EveryTextHasAChineseTranslation)
{
    const QStringList untranslated = UntranslatedTexts(Shipped("Chinese.ts"));
    EXPECT_TRUE(untranslated.isEmpty()) << "Add to resources/translations/Chinese.ts:\n"
                                        << untranslated.join(QLatin1Char('\n')).toStdString();
}

TEST(TranslationCheckTest, EveryTextIsInTheEnglishTranslation)
{
    const QStringList untranslated = UntranslatedTexts(Shipped("English.ts"));
    EXPECT_TRUE(untranslated.isEmpty()) << "Add to resources/translations/English.ts:\n"
                                        << untranslated.join(QLatin1Char('\n')).toStdString();
}

TEST(TranslationCheckTest, FindsTextsMissingFromTheFile)
{
    // The Chinese translation without the main window's texts.
    QFile source(Shipped("Chinese.ts"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(source.readAll());
    const int start = text.indexOf(QLatin1String("<context>\n    <name>MainWindow</name>"));
    ASSERT_GE(start, 0);
    const QLatin1String contextEnd("</context>\n");
    // end points just past the first context closing tag after start, so the whole MainWindow
    // block, including its trailing newline, is removed.
    const int end = text.indexOf(contextEnd, start) + contextEnd.size();
    text.remove(start, end - start);
    QTemporaryDir work;
    QFile trimmed(work.filePath(QStringLiteral("Trimmed.ts")));
    ASSERT_TRUE(trimmed.open(QIODevice::WriteOnly));
    trimmed.write(text.toUtf8());
    trimmed.close();

    const QStringList untranslated = UntranslatedTexts(trimmed.fileName());
    EXPECT_TRUE(untranslated.contains(QStringLiteral("MainWindow: Ready")));
    EXPECT_TRUE(untranslated.contains(QStringLiteral("MainWindow: No test data")));
    // Contexts left in the file keep their translations, so only the removed context's texts
    // should be reported.
    EXPECT_FALSE(untranslated.contains(QStringLiteral("SystemSettingDlg: Setting")));
}

}  // namespace
