/*
 * Detects idleness through GNOME's Mutter IdleMonitor over a private session-bus connection. start
 * adds an idle watch for the delay and listens for WatchFired. When that watch fires, a one-shot
 * active watch is added and idle is emitted, and its firing then emits active. The idle watch
 * stays registered for the next round. If the service leaves the bus or refuses a watch, lost is
 * emitted; the destructor removes the idle watch and closes the named connection.
 */
#include "idle/GnomeIdle.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QFileInfo>

namespace {
const QString service = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString path = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString interface = QStringLiteral("org.gnome.Mutter.IdleMonitor");

QDBusMessage call(const QString &method, const QVariantList &args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
    m.setArguments(args);
    return m;
}
} // namespace

// A named connection of its own rather than the shared session bus; the destructor disconnects it
// by the same name.
GnomeIdle::GnomeIdle(QObject *parent)
    : IdleMonitor(parent),
      m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("nuvira-idle")))
{
}

GnomeIdle::~GnomeIdle()
{
    // NoBlock, so destruction never waits on the service's reply.
    if (m_idleWatch) m_bus.call(call(QStringLiteral("RemoveWatch"), {m_idleWatch}), QDBus::NoBlock);
    QDBusConnection::disconnectFromBus(QStringLiteral("nuvira-idle"));
}

bool GnomeIdle::available()
{
    // No session bus is started for the question (libdbus would launch one on X11).
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Returns false without touching the bus when there is neither a bus address nor a socket at
    // XDG_RUNTIME_DIR/bus.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        (runtime.isEmpty() || !QFileInfo(runtime + QStringLiteral("/bus")).exists()))
        return false;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(service).value();
}

QString GnomeIdle::start(int delaySeconds)
{
    if (!m_bus.isConnected()) return QStringLiteral("cannot connect to the session bus");
    m_bus.connect(service, path, interface, QStringLiteral("WatchFired"), this, SLOT(watchFired(uint)));
    auto *owner = new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(owner, &QDBusServiceWatcher::serviceUnregistered, this, &GnomeIdle::busLost);
    // Milliseconds are computed in quint64, so a delay of 3000000 s gives 3000000000 ms without
    // overflowing int.
    const QDBusReply<uint> r = m_bus.call(call(QStringLiteral("AddIdleWatch"), {quint64(delaySeconds) * 1000u}));
    if (!r.isValid()) return QStringLiteral("GNOME's IdleMonitor refused the watch: %1").arg(r.error().message());
    m_idleWatch = r.value();
    return {};
}

void GnomeIdle::watchFired(uint id)
{
    if (id == m_idleWatch) {
        // Back again: a watch that fires once, at the next input.
        const QDBusReply<uint> r = m_bus.call(call(QStringLiteral("AddUserActiveWatch")));
        if (!r.isValid()) {
            emit lost(QStringLiteral("GNOME's IdleMonitor refused the watch: %1").arg(r.error().message()));
            return;
        }
        m_activeWatch = r.value();
        emit idle();
    } else if (m_activeWatch && id == m_activeWatch) {
        m_activeWatch = 0;
        emit active();
    }
}

void GnomeIdle::busLost() { emit lost(QStringLiteral("GNOME's IdleMonitor went away")); }
