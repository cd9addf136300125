#pragma once
// Where the watcher learns that the user went idle and came back. Each desktop tells it
// its own way: GNOME through mutter's IdleMonitor on the session bus, KDE and wlroots
// compositors through a Wayland idle protocol, an X server through its own screen saver
// (MIT-SCREEN-SAVER). Each honours the desktop's inhibitors (a film playing keeps it
// from firing), since the desktop itself does.
#include <QObject>
#include <QString>

class IdleMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IdleMonitor() override = default;
    // The desktop's name for what this monitor listens to, for messages.
    virtual QString name() const = 0;
    // Starts watching for delaySeconds of idleness. Returns an empty string, or why it
    // cannot watch (the monitor is then unusable).
    virtual QString start(int delaySeconds) = 0;

signals:
    // The user has been idle for the delay.
    void idle();
    // The user is back after idle().
    void active();
    // The connection to the desktop is gone: the watcher can do nothing more.
    void lost(const QString &why);
};
