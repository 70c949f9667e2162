/*
 * Watches for hidraw devices being plugged in or removed and emits SendDeviceChange. Without
 * CORDLET_DEV_DIR it reads the udev netlink monitor through a socket notifier. With it, it watches
 * that folder and compares its hidraw* entries. Both paths end in Changed, whose single-shot timer
 * turns a burst of events into one signal.
 */
#include "device/HidDeviceMonitor.h"

#include <QDebug>
#include <QDir>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <libudev.h>

#include <cstring>

HidDeviceMonitor::HidDeviceMonitor(QObject* parent) : QObject(parent)
{
    // Single shot, so one signal follows BurstMs after the first event of a burst, however many
    // events come within it.
    burst.setSingleShot(true);
    burst.setInterval(BurstMs);
    connect(&burst, &QTimer::timeout, this, &HidDeviceMonitor::SendDeviceChange);

    const QString folder = qEnvironmentVariable("CORDLET_DEV_DIR");
    const bool started = folder.isEmpty() ? StartUdev() : StartFolder(folder);
    if (!started)
        qDebug().noquote() << "No device notifications:"
                           << (folder.isEmpty() ? QStringLiteral("the udev monitor cannot start")
                                                : QStringLiteral("cannot watch ") + folder);
}

HidDeviceMonitor::~HidDeviceMonitor()
{
    // The notifier goes before the monitor is released, since it watches the monitor's descriptor.
    delete notifier;
    if (monitor)
        udev_monitor_unref(monitor);
    if (context)
        udev_unref(context);
}

bool HidDeviceMonitor::IsHidrawPlug(const char* subsystem, const char* action)
{
    // A missing subsystem or action counts as no plug; actions other than add and remove, such as
    // change, are ignored.
    if (!subsystem || !action || std::strcmp(subsystem, "hidraw") != 0)
        return false;
    return std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0;
}

QStringList HidDeviceMonitor::HidrawNodes(const QString& folder)
{
    // System lets device nodes be listed, and sorting by name means two listings compare equal
    // whatever order the directory gives.
    return QDir(folder).entryList({QStringLiteral("hidraw*")}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

bool HidDeviceMonitor::StartUdev()
{
    context = udev_new();
    if (context)
        monitor = udev_monitor_new_from_netlink(context, "udev");
    // If udev_new failed, monitor is still null, so this one check covers both failures.
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0
        || udev_monitor_enable_receiving(monitor) < 0)
        return false;
    const int descriptor = udev_monitor_get_fd(monitor);
    if (descriptor < 0)
        return false;
    notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read);
    connect(notifier, &QSocketNotifier::activated, this, &HidDeviceMonitor::ReadUdev);
    source = Source::Udev;
    return true;
}

bool HidDeviceMonitor::StartFolder(const QString& folder)
{
    watcher = new QFileSystemWatcher(this);
    if (!watcher->addPath(folder))
        return false;
    nodes = HidrawNodes(folder);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &HidDeviceMonitor::FolderChanged);
    source = Source::Folder;
    return true;
}

void HidDeviceMonitor::ReadUdev()
{
    // Each readable turn holds one announcement.
    udev_device* device = udev_monitor_receive_device(monitor);
    if (!device)
        return;
    if (IsHidrawPlug(udev_device_get_subsystem(device), udev_device_get_action(device)))
        Changed();
    udev_device_unref(device);
}

void HidDeviceMonitor::FolderChanged(const QString& folder)
{
    const QStringList now = HidrawNodes(folder);
    // directoryChanged fires on any change in the folder; only a different hidraw list counts.
    if (now == nodes)
        return;
    nodes = now;
    Changed();
}

void HidDeviceMonitor::Changed()
{
    // An active timer is not restarted, so later events in the burst do not push the signal back.
    if (!burst.isActive())
        burst.start();
}
