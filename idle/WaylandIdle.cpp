/*
 * Watches idleness through a Wayland compositor with libwayland-client. connectToCompositor binds
 * the seat and the idle globals the compositor advertises. start asks for one idle timeout on that
 * seat and hands the display's socket to a QSocketNotifier. dispatch then runs the protocol
 * listeners, which turn the compositor's idle and resumed events into the idle() and active()
 * signals. connectToCompositor must have succeeded before start is called.
 */
#include "idle/WaylandIdle.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

#include <QSocketNotifier>

#include <cstring>
#include <wayland-client.h>

namespace {

// The C listeners get the WaylandIdle back through the data pointer given to each add_listener
// call, and forward to its members.
void global(void *data, wl_registry *registry, uint32_t id, const char *interface, uint32_t version)
{
    static_cast<WaylandIdle *>(data)->onGlobal(registry, id, interface, version);
}
// Removed globals are ignored; the objects already bound stay in use.
void globalRemove(void *, wl_registry *, uint32_t) {}
const wl_registry_listener registryListener{global, globalRemove};

void extIdled(void *data, ext_idle_notification_v1 *) { static_cast<WaylandIdle *>(data)->onIdle(); }
void extResumed(void *data, ext_idle_notification_v1 *) { static_cast<WaylandIdle *>(data)->onResumed(); }
const ext_idle_notification_v1_listener extListener{extIdled, extResumed};

void kdeIdle(void *data, org_kde_kwin_idle_timeout *) { static_cast<WaylandIdle *>(data)->onIdle(); }
void kdeResumed(void *data, org_kde_kwin_idle_timeout *) { static_cast<WaylandIdle *>(data)->onResumed(); }
const org_kde_kwin_idle_timeout_listener kdeListener{kdeIdle, kdeResumed};

} // namespace

WaylandIdle::WaylandIdle(QObject *parent) : IdleMonitor(parent) {}

WaylandIdle::~WaylandIdle()
{
    // The socket notifier goes first, so the socket is no longer watched once the display closes.
    // Each protocol object is destroyed before the global it came from, and the display goes last.
    delete m_socket;
    if (m_notification) ext_idle_notification_v1_destroy(m_notification);
    if (m_notifier) ext_idle_notifier_v1_destroy(m_notifier);
    if (m_kdeTimeout) org_kde_kwin_idle_timeout_release(m_kdeTimeout);
    if (m_kdeIdle) org_kde_kwin_idle_destroy(m_kdeIdle);
    if (m_seat) wl_seat_destroy(m_seat);
    if (m_registry) wl_registry_destroy(m_registry);
    if (m_display) {
        // Flushing sends the destroy and release requests before the connection closes.
        wl_display_flush(m_display);
        wl_display_disconnect(m_display);
    }
}

QString WaylandIdle::name() const
{
    // When both protocols are offered, start uses the ext one, so m_notifier decides the name.
    return m_notifier ? QStringLiteral("the compositor's ext_idle_notifier_v1")
                      : QStringLiteral("the compositor's org_kde_kwin_idle");
}

void WaylandIdle::onGlobal(wl_registry *registry, uint32_t id, const char *interface, uint32_t version)
{
    (void)version;
    // Only the first global of each kind is bound, each at version 1.
    if (!m_seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        m_seat = static_cast<wl_seat *>(wl_registry_bind(registry, id, &wl_seat_interface, 1));
    else if (!m_notifier && std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
        m_notifier =
            static_cast<ext_idle_notifier_v1 *>(wl_registry_bind(registry, id, &ext_idle_notifier_v1_interface, 1));
    else if (!m_kdeIdle && std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
        m_kdeIdle = static_cast<org_kde_kwin_idle *>(wl_registry_bind(registry, id, &org_kde_kwin_idle_interface, 1));
}

QString WaylandIdle::connectToCompositor()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("no Wayland display (WAYLAND_DISPLAY is not set)");
    // With nullptr, libwayland takes the socket from WAYLAND_DISPLAY, which was checked just
    // above.
    m_display = wl_display_connect(nullptr);
    if (!m_display)
        return QStringLiteral("cannot connect to the Wayland compositor %1")
            .arg(qEnvironmentVariable("WAYLAND_DISPLAY"));
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &registryListener, this);
    // The round trip returns only after the compositor has sent every global, so onGlobal has run
    // for each of them before the checks below.
    if (wl_display_roundtrip(m_display) < 0) return QStringLiteral("the Wayland compositor does not answer");
    if (!m_seat) return QStringLiteral("the Wayland compositor offers no seat");
    if (!m_notifier && !m_kdeIdle)
        return QStringLiteral(
            "the Wayland compositor offers no idle protocol (ext_idle_notifier_v1 or org_kde_kwin_idle)");
    return {};
}

QString WaylandIdle::start(int delaySeconds)
{
    if (!m_display || !m_seat) return QStringLiteral("not connected to a Wayland compositor");
    // The compositor takes milliseconds: 600 s becomes 600000 ms, and the largest accepted delay,
    // 86400 s, gives 86400000, which fits in uint32_t.
    const uint32_t ms = uint32_t(delaySeconds) * 1000u;
    if (m_notifier) {
        // ext_idle_notifier_v1 is used when both protocols are there, matching name().
        m_notification = ext_idle_notifier_v1_get_idle_notification(m_notifier, ms, m_seat);
        ext_idle_notification_v1_add_listener(m_notification, &extListener, this);
    } else {
        m_kdeTimeout = org_kde_kwin_idle_get_idle_timeout(m_kdeIdle, m_seat, ms);
        org_kde_kwin_idle_timeout_add_listener(m_kdeTimeout, &kdeListener, this);
    }
    // The request must reach the compositor now, since nothing else flushes it before the first
    // event arrives.
    wl_display_flush(m_display);
    // The notifier calls dispatch whenever the compositor has written to the display's socket.
    m_socket = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    connect(m_socket, &QSocketNotifier::activated, this, &WaylandIdle::dispatch);
    return {};
}

void WaylandIdle::dispatch()
{
    // wl_display_dispatch reads the socket and runs the listeners, which may emit idle() or
    // active(). A negative result means the connection has failed.
    if (wl_display_dispatch(m_display) < 0) {
        // Disabled so that a closed socket, which stays readable, does not call dispatch over and
        // over.
        m_socket->setEnabled(false);
        emit lost(QStringLiteral("the connection to the Wayland compositor was lost"));
        return;
    }
    // Sends any requests the listeners queued while they ran.
    wl_display_flush(m_display);
}
