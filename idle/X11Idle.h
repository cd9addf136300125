#pragma once
// Idleness from an X server without a screensaver daemon: the server's own screen saver
// (MIT-SCREEN-SAVER). The watcher follows the server's saver state rather than the raw
// idle time, since a film player that suspends the screen saver (XScreenSaverSuspend, as
// SDL does while a film plays) holds the state off but not the idle time. The delay is the
// server's saver timeout (what `xset s SECONDS` sets); the watcher registers itself as the
// server's external saver, so the server draws nothing of its own when it activates, and
// puts the server's settings back when it ends.
#include "idle/IdleMonitor.h"

#include <optional>

struct xcb_connection_t;
class QSocketNotifier;

class X11Idle : public IdleMonitor {
    Q_OBJECT
public:
    explicit X11Idle(QObject *parent = nullptr);
    ~X11Idle() override;
    QString name() const override { return QStringLiteral("the X server's screen saver"); }
    // Connects to DISPLAY; returns why it cannot, or empty.
    QString connectToServer();
    // The server's saver timeout in seconds (0: off), once connected.
    std::optional<int> serverTimeout() const;
    QString start(int delaySeconds) override;

private:
    void readEvents();

    xcb_connection_t *m_c = nullptr;
    unsigned m_root = 0;
    unsigned m_saverWindow = 0;
    int m_firstEvent = 0;
    QSocketNotifier *m_notifier = nullptr;
    bool m_on = false;
    // The server's settings before ours, put back at the end.
    bool m_changedSettings = false;
    int m_oldTimeout = 0, m_oldInterval = 0, m_oldBlanking = 0, m_oldExposures = 0;
};
