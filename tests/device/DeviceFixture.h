#pragma once

// The device dialogs against simulated spirometers: the program binds the
// built Flowgate by file name, as it does beside the program, and the
// simulators sit on a fake HID bus below it.

#include "tests/support/QtPrinters.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "FakeHidNode.h"
#include "SimMxkn.h"
#include "SimOnDeviceModels.h"
#include "ShortTimeouts.h"
#include "Flowgate.h"
#include "app/DeviceEvents.h"
#include "app/FlowgateLoader.h"
#include "tests/support/GuiThreadPauses.h"
#include "tests/support/Screens.h"
#include "tests/support/Widgets.h"

// Waits for the condition while the event loop runs; false when it did not
// come true within the time.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

template <typename Widget>
Widget* Child(const QObject& parent, const char* name)
{
    auto* child = parent.findChild<Widget*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Saves the picture of the widget once its pending layout and paint work is done.
inline bool SavePicture(QWidget* widget, const QString& name)
{
    QCoreApplication::processEvents();
    return !SaveScreen(widget, name).isEmpty();
}

inline bool IsRed(const QLabel& label)
{
    return label.palette().color(QPalette::WindowText) == QColor(Qt::red);
}

// A stop that waits on a device going on past it waits the stop's bound, two
// read time-outs and half a second: 2.5 s at this read time-out. A window
// that never waits on the device pauses far less than this.
constexpr int kStopTestReadTimeoutMs = 1000;
constexpr qint64 kLongestGuiPauseMs = 500;

// The device answers the start of a run (command, its second byte 0) and
// sends packet(1), packet(2), ... one report each from then on, whatever it
// is told: it takes no stop.
inline void GoesOnPastItsStop(spirosim::SimSpirometer& device, std::uint8_t command,
                              std::function<spirosim::Bytes(int number)> packet)
{
    device.setHandler(command, [packet](spirosim::SimSpirometer& d, const spirosim::Bytes& request) {
        if (request[1] != 0)
            return;
        d.answer(spirosim::MakePacket(0xD0, {0}));
        d.beginRun([](const spirosim::Bytes&) { return true; }, packet);
    });
}

// A status code posted to the target as the library's callback does, and handled.
inline void HandleStatus(PostTarget target, int code)
{
    PostStatus(target, code, 0);
    QCoreApplication::sendPostedEvents(nullptr, StatusEventType);
}

// The export of that name, for what the library says of its runs.
template <typename Function>
Function Export(const char* name)
{
    const auto function = FlowgateLoader::Resolve<Function>(name);
    EXPECT_NE(function, nullptr) << name;
    return function;
}

class DeviceDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FlowgateLoader::Load()); }

    void TearDown() override
    {
        // Ends whatever a test left running before its devices go.
        CloseLink();
        QCoreApplication::processEvents();
    }

    // The library's CloseDevice: ends and joins every run.
    static void CloseLink()
    {
        if (auto close = FlowgateLoader::Resolve<CloseDeviceFunc>("CloseDevice"))
            close();
    }

    spirosim::SimOnDeviceSpirometer& PlugOnDevice(const spirosim::SimOnDeviceModel& model)
    {
        onDevice = std::make_unique<spirosim::SimOnDeviceSpirometer>(bus, model);
        return *onDevice;
    }

    spirosim::SimMxkn& PlugMxkn()
    {
        rawStream = std::make_unique<spirosim::SimSpirometer>(bus, spirosim::kSimMxkn);
        mxkn = std::make_unique<spirosim::SimMxkn>(*rawStream);
        return *mxkn;
    }

    // Escape on a window whose run goes on past its stop: another code it
    // still takes keeps it open, the run's end code closes it. The stopping
    // window is pictured when picture is given.
    void ExpectClosedByEndCode(std::unique_ptr<QDialog> dialog, PostTarget target, int otherCode, int endCode,
                               const QString& picture = QString())
    {
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        HandleStatus(target, otherCode);
        EXPECT_TRUE(dialog->isVisible());
        if (!picture.isEmpty()) {
            EXPECT_TRUE(SavePicture(dialog.get(), picture));
        }
        HandleStatus(target, endCode);
        EXPECT_FALSE(dialog->isVisible());
        if (onDevice)
            onDevice->device().unplug();
        dialog.reset();
        CloseLink();
    }

    // A HID device of another maker.
    std::unique_ptr<spirosim::FakeHidNode> PlugForeignDevice()
    {
        spirosim::FakeHidConfig config;
        config.vendorId = 0x046D;
        config.productId = 0xC52B;
        return std::make_unique<spirosim::FakeHidNode>(bus, config);
    }

    // Created first, gone last: the dialogs' monitors watch its folder.
    spirosim::FakeHidBus bus;
    std::unique_ptr<spirosim::SimOnDeviceSpirometer> onDevice;
    std::unique_ptr<spirosim::SimSpirometer> rawStream;
    std::unique_ptr<spirosim::SimMxkn> mxkn;
};
