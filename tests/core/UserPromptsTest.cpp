#include "app/UserPrompts.h"
#include "tests/core/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Qt's file dialog keeps its state in the user's settings store
// ("QtProject.conf" in the configuration folder): in the given folder while
// this lives, then where it was.
class ConfigFolderIn {
public:
    explicit ConfigFolderIn(const QString& folder)
        : previous(qgetenv("XDG_CONFIG_HOME"))
        , wasSet(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    }
    ~ConfigFolderIn()
    {
        if (wasSet)
            qputenv("XDG_CONFIG_HOME", previous);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    ConfigFolderIn(const ConfigFolderIn&) = delete;
    ConfigFolderIn& operator=(const ConfigFolderIn&) = delete;

private:
    QByteArray previous;
    bool wasSet;
};

TEST(UserPrompts, ResponderAnswersAndRecords)
{
    ScopedPromptResponder prompts;
    ShowMessage(QStringLiteral("Please choose item in list"));
    prompts.queue({false, QString()});
    prompts.queue({true, QStringLiteral("/tmp/report.pdf")});
    EXPECT_FALSE(AskConfirmation(QStringLiteral("Are you sure delete the patient's info?")));
    EXPECT_EQ(AskSaveFileName(nullptr, QStringLiteral("Save"), QStringLiteral("/tmp"), QStringLiteral("PDF (*.pdf)")),
              QStringLiteral("/tmp/report.pdf"));
    EXPECT_TRUE(AskConfirmation(QStringLiteral("again")));
    ShowUntitledMessage(QStringLiteral("Open dt file error"));

    ASSERT_EQ(prompts.asked().size(), 5);
    EXPECT_EQ(prompts.askedTexts().at(0), QStringLiteral("Please choose item in list"));
    EXPECT_EQ(prompts.asked().at(0).title, QStringLiteral("Diruvidari"));
    EXPECT_EQ(prompts.asked().at(1).kind, Prompt::Kind::Confirmation);
    EXPECT_EQ(prompts.asked().at(2).filter, QStringLiteral("PDF (*.pdf)"));
    EXPECT_TRUE(prompts.asked().at(4).title.isEmpty());
}

// The save dialog itself, a file that exists chosen in it: a dialog for a
// file written at its end takes it without a question; one for a file that
// will be replaced asks first, and "No" keeps the dialog open.
TEST(UserPrompts, OnlyAFileToBeReplacedIsAskedAbout)
{
    QTemporaryDir folder;
    const ConfigFolderIn config(folder.filePath(QStringLiteral("config")));
    const QString path = folder.filePath(QStringLiteral("table.csv"));
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    QStringList questions;
    // Chooses the file; the first question is answered "No", a second "Yes".
    const auto choose = [&](const auto& ask) {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "a save dialog of Qt's own";
            dialog->selectFile(path);
            for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
                QTimer::singleShot(0, [&questions, answer] {
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                        questions << box->text();
                        box->button(answer)->click();
                    }
                });
                static_cast<QDialog*>(dialog)->accept();
                if (!dialog->isVisible())
                    break;
            }
        });
        const QString chosen = ask(nullptr, QStringLiteral("Save"), folder.path(), QStringLiteral("*.csv"));
        QCoreApplication::processEvents();
        return chosen;
    };
    EXPECT_EQ(choose(AskAppendFileName), path);
    EXPECT_EQ(questions, QStringList());
    EXPECT_EQ(choose(AskSaveFileName), path);
    EXPECT_EQ(questions.size(), 2) << "asked again after No";
    EXPECT_TRUE(questions.value(0).startsWith(QStringLiteral("table.csv already exists.")))
        << questions.value(0).toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("config/QtProject.conf"))));
}

}  // namespace
