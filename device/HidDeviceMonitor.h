#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class QFileSystemWatcher;
class QSocketNotifier;
struct udev;
struct udev_monitor;

// Tells a device dialog that a HID device arrived or left. It listens to
// udev's announcements of hidraw nodes (made once udev's rules gave a node its
// group and access), or, when CORDLET_DEV_DIR names the folder of the nodes,
// watches that folder's hidraw* entries. A burst of changes gives one
// SendDeviceChange() 250 ms after its first change. When neither can start it
// logs a debug line and stays silent.
class HidDeviceMonitor : public QObject
{
    Q_OBJECT

public:
    enum class Source { None, Udev, Folder };

    explicit HidDeviceMonitor(QObject* parent = nullptr);
    ~HidDeviceMonitor() override;

    Source WatchedSource() const { return source; }

    // Milliseconds from the first change of a burst to the notification.
    static constexpr int BurstMs = 250;

    // True for a udev announcement that a hidraw node was added or removed.
    static bool IsHidrawPlug(const char* subsystem, const char* action);
    // The names of the hidraw* entries of the folder, sorted.
    static QStringList HidrawNodes(const QString& folder);

signals:
    void SendDeviceChange();

private:
    bool StartUdev();
    bool StartFolder(const QString& folder);
    void ReadUdev();
    void FolderChanged(const QString& folder);
    void Changed();

    Source source = Source::None;
    QTimer burst;
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    QSocketNotifier* notifier = nullptr;
    QFileSystemWatcher* watcher = nullptr;
    QStringList nodes;
};
