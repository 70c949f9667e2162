/*
 * Builds the About dialog once in company mode and once in plain mode, and checks its title, its
 * fixed 450 by 100 size, its window flags and the logo, name-and-version and maker labels it finds
 * by object name. It then shows the dialog and checks that it fits the laptop work area, cuts off
 * no item and can be saved as a screen image.
 */
#include <QLabel>

#include <gtest/gtest.h>

#include "app/About.h"
#include "tests/support/LaptopScreen.h"
#include "tests/support/Screens.h"

namespace {

struct AboutMode {
    bool company;
    const char* title;
};

// Lets gtest name each parameter by its mode in failure messages instead of printing its raw
// bytes.
void PrintTo(const AboutMode& mode, std::ostream* os)
{
    *os << (mode.company ? "company mode" : "plain mode");
}

class AboutModeTest : public ::testing::TestWithParam<AboutMode> {};

TEST_P(AboutModeTest, ShowsLogoNameAndVersionAtFixedSize)
{
    const AboutMode mode = GetParam();
    // With no parent the dialog is a top-level window, so the size and flag checks apply to it
    // directly.
    About about(mode.company, nullptr);

    EXPECT_EQ(about.windowTitle(), mode.title);
    EXPECT_EQ(about.minimumSize(), QSize(450, 100));
    EXPECT_EQ(about.maximumSize(), QSize(450, 100));
    EXPECT_TRUE(about.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowContextHelpButtonHint);

    auto* text = about.findChild<QLabel*>("nameAndVersion");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Diruvidari V 3.2.0");

    auto* logo = about.findChild<QLabel*>("logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->minimumSize(), QSize(50, 50));
    EXPECT_EQ(logo->maximumSize(), QSize(50, 50));
    const QPixmap pixmap = logo->pixmap(Qt::ReturnByValue);
    EXPECT_FALSE(pixmap.isNull());
    EXPECT_LE(pixmap.width(), 50);
    EXPECT_LE(pixmap.height(), 50);

    auto* maker = about.findChild<QLabel*>("makerLine");
    ASSERT_NE(maker, nullptr);
    EXPECT_FALSE(maker->text().isEmpty());
    // The maker line has text in both modes, but it is visible only in company mode; isVisibleTo
    // answers relative to the dialog even before it is shown.
    EXPECT_EQ(maker->isVisibleTo(&about), mode.company);

    about.show();
    EXPECT_EQ(about.size(), QSize(450, 100));
    EXPECT_TRUE(laptop::FitsWorkArea(about));
    EXPECT_EQ(laptop::CutItems(about), QStringList());
    EXPECT_FALSE(SaveScreen(&about, mode.company ? "about-company" : "about-plain").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Modes, AboutModeTest,
                         ::testing::Values(AboutMode{true, "Diruvidari"}, AboutMode{false, "About"}),
                         [](const auto& info) { return info.param.company ? "Company" : "Plain"; });

}  // namespace
