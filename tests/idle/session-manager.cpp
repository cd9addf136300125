// A stand-in for gnome-session on a test's private session bus: the part of
// org.gnome.SessionManager that mutter follows for idleness. An application's Inhibit
// call with the idle flag (8) sets that flag in the InhibitedActions property (announced
// with PropertiesChanged, as gnome-session does); Uninhibit, or the application leaving
// the bus, clears it. gnome-session itself cannot run headless here.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QMap>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

// Emulates the idle-inhibit part of the session manager for a test harness. main registers
// SessionManager as a virtual object and owns the service name. handleMessage then answers
// property reads and the Inhibit, Uninhibit and IsInhibited calls. Every inhibitor lives in
// m_inhibitors under its cookie, and actions() ORs their flags. Each change, including a watched
// sender leaving the bus, goes through announce, which signals the new value and prints it to
// stdout.
const QString path = QStringLiteral("/org/gnome/SessionManager");
const QString iface = QStringLiteral("org.gnome.SessionManager");
const QString props = QStringLiteral("org.freedesktop.DBus.Properties");

class SessionManager : public QDBusVirtualObject {
public:
    SessionManager()
    {
        m_watcher.setConnection(QDBusConnection::sessionBus());
        m_watcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        // Erases every entry held by the departed name, then announces even if nothing was
        // removed.
        QObject::connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, [this](const QString &name) {
            for (auto it = m_inhibitors.begin(); it != m_inhibitors.end();)
                it = it.value().first == name ? m_inhibitors.erase(it) : std::next(it);
            announce();
        });
    }

    QString introspect(const QString &) const override
    {
        return QStringLiteral(
            "<interface name=\"org.gnome.SessionManager\">"
            "<method name=\"Inhibit\"><arg type=\"s\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/><arg type=\"u\" "
            "direction=\"out\"/></method>"
            "<method name=\"Uninhibit\"><arg type=\"u\" direction=\"in\"/></method>"
            "<method name=\"IsInhibited\"><arg type=\"u\" direction=\"in\"/><arg type=\"b\" "
            "direction=\"out\"/></method>"
            "<property name=\"InhibitedActions\" type=\"u\" access=\"read\"/>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage &m, const QDBusConnection &bus) override
    {
        const QString member = m.member();
        // Get ignores which property was named and always returns InhibitedActions; GetAll returns
        // a one-entry map.
        if (m.interface() == props && (member == QLatin1String("Get") || member == QLatin1String("GetAll"))) {
            const QVariant value = QVariant::fromValue(QDBusVariant(actions()));
            if (member == QLatin1String("Get"))
                bus.send(m.createReply(QVariantList{value}));
            else
                bus.send(m.createReply(
                    QVariantList{QVariant::fromValue(QVariantMap{{QStringLiteral("InhibitedActions"), actions()}})}));
            return true;
        }
        // Method calls are matched by member name and argument count only; anything else falls
        // through to false.
        if (member == QLatin1String("Inhibit") && m.arguments().size() == 4) {
            // Pre-increment makes the first cookie 1, so 0 is never handed out.
            const uint cookie = ++m_lastCookie;
            m_inhibitors.insert(cookie, {m.service(), m.arguments()[3].toUInt()});
            // Watching the caller lets the watcher lambda drop its entries if it disconnects
            // without calling Uninhibit.
            m_watcher.addWatchedService(m.service());
            bus.send(m.createReply(QVariantList{cookie}));
            announce();
            return true;
        }
        if (member == QLatin1String("Uninhibit") && m.arguments().size() == 1) {
            // An unknown cookie removes nothing but still gets a reply and an announcement.
            m_inhibitors.remove(m.arguments()[0].toUInt());
            bus.send(m.createReply());
            announce();
            return true;
        }
        if (member == QLatin1String("IsInhibited") && m.arguments().size() == 1) {
            // True if any requested bit is held: with 8 held, asking 12 gives 8 & 12 = 8, so true.
            bus.send(m.createReply(QVariantList{(actions() & m.arguments()[0].toUInt()) != 0}));
            return true;
        }
        return false;
    }

private:
    // ORs the flags of all inhibitors: entries with 8 and 4 give 12, and an empty map gives 0.
    uint actions() const
    {
        uint a = 0;
        for (const auto &i : m_inhibitors) a |= i.second;
        return a;
    }
    void announce()
    {
        QDBusMessage s = QDBusMessage::createSignal(path, props, QStringLiteral("PropertiesChanged"));
        s.setArguments({iface, QVariantMap{{QStringLiteral("InhibitedActions"), actions()}}, QStringList{}});
        QDBusConnection::sessionBus().send(s);
        // Flushing makes each change visible at once to a test reading this process's stdout
        // through a pipe.
        std::printf("inhibited actions: %u\n", actions());
        std::fflush(stdout);
    }

    // Maps cookie to the caller's bus name and its flags.
    QMap<uint, std::pair<QString, uint>> m_inhibitors;
    uint m_lastCookie = 0;
    QDBusServiceWatcher m_watcher;
};

// The handler only sets this flag, which the timer in main polls.
volatile std::sig_atomic_t ending = 0;
void onTerm(int) { ending = 1; }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SessionManager manager;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // If either registration fails, the process exits with status 1 before printing "ready".
    if (!bus.registerVirtualObject(path, &manager) || !bus.registerService(iface)) {
        std::fprintf(stderr, "session-manager: cannot own %s on the session bus\n", qPrintable(iface));
        return 1;
    }
    // Ends with status 0 on SIGTERM.
    std::signal(SIGTERM, onTerm);
    // Checks the flag every 100 ms, so SIGTERM ends the event loop within about that long.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [] {
        if (ending) QCoreApplication::exit(0);
    });
    poll.start(100);
    // Printed only after registration succeeds, so a test can wait for this line before calling.
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
