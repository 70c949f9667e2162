#pragma once

#include <QString>

#include "Flowgate.h"
#include "app/StatusLine.h"

class QLabel;

// What the device dialogs share around the exports they bind from Flowgate.

// Calls an export bound by name; one that could not be bound counts as a
// call that returned 0.
template <typename Function, typename... Args>
int CallBound(Function function, Args... args)
{
    return function ? function(args...) : 0;
}

// A text the library writes into a buffer of 100 bytes: up to the first
// zero byte, as Latin-1; empty when the export is not bound or fails.
QString DeviceText(GetDevNameFunc function);

// "Device connected" in black or "Check the communication line" in red.
void ShowConnection(QLabel& label, bool connected);
// A run of the device is being stopped: the window waits for its end.
void ShowDeviceStopping(QLabel& label);
