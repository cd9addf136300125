#pragma once
// Idleness from a Wayland compositor: the ext_idle_notifier_v1 protocol (KWin 5.27,
// newer wlroots compositors), else KDE's older org_kde_kwin_idle (sway 1.7, KWin). The
// compositor honours the idle inhibitors of its clients (zwp_idle_inhibitor: a film
// player's window) by itself.
#include "idle/IdleMonitor.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;
class QSocketNotifier;

class WaylandIdle : public IdleMonitor {
    Q_OBJECT
public:
    explicit WaylandIdle(QObject *parent = nullptr);
    ~WaylandIdle() override;
    QString name() const override;
    // Connects to WAYLAND_DISPLAY and looks for an idle protocol; returns why it cannot
    // watch, or empty.
    QString connectToCompositor();
    QString start(int delaySeconds) override;

    // For the protocol listeners.
    void onGlobal(wl_registry *registry, uint32_t id, const char *interface, uint32_t version);
    void onIdle() { emit idle(); }
    void onResumed() { emit active(); }

private:
    void dispatch();

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    ext_idle_notifier_v1 *m_notifier = nullptr;
    ext_idle_notification_v1 *m_notification = nullptr;
    org_kde_kwin_idle *m_kdeIdle = nullptr;
    org_kde_kwin_idle_timeout *m_kdeTimeout = nullptr;
    QSocketNotifier *m_socket = nullptr;
};
