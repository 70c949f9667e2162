/*
 * Helpers the device dialogs share: reading a text export into a fixed buffer, and showing the
 * link state on a status label through ShowState.
 */
#include "device/DeviceLinkCalls.h"

#include <QCoreApplication>

#include <cstring>

namespace {

constexpr int TextBufferSize = 100;

} // namespace

QString DeviceText(GetDevNameFunc function)
{
    char buffer[TextBufferSize] = {};
    if (!CallBound(function, buffer))
        return QString();
    // strnlen stops at the buffer's end, so a text that fills all 100 bytes without a zero still
    // yields 100 characters.
    return QString::fromLatin1(buffer, int(strnlen(buffer, sizeof buffer)));
}

void ShowConnection(QLabel& label, bool connected)
{
    ShowState(label,
              connected ? QCoreApplication::translate("QObject", "Device connected")
                        : QCoreApplication::translate("QObject", "Check the communication line"),
              !connected);
}

void ShowDeviceStopping(QLabel& label)
{
    ShowState(label, QCoreApplication::translate("QObject", "Stopping the device..."), false);
}
