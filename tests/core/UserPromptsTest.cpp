#include "app/UserPrompts.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
