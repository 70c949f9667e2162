#pragma once

// The device dialogs against simulated spirometers: the program binds the
// built Flowgate by file name, as it does beside the program, and the
// simulators sit on a fake HID bus below it.

#include "tests/support/QtPrinters.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPalette>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "FakeHidNode.h"
#include "SimMxkn.h"
#include "SimOnDeviceModels.h"
#include "Flowgate.h"
#include "app/FlowgateLoader.h"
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
