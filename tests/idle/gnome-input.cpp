// Input for the idle tests under mutter, through its RemoteDesktop D-Bus API (a headless
// mutter has no input devices). A session lives as long as the bus connection that made
// it, so one run does it all:
//   gnome-input move DX DY | key KEYCODE ...   (evdev key codes; each key pressed and released)
// Prints "done" and ends with status 0; says what failed and ends with 1.
//   gnome-input inhibit: what a film player does: asks org.gnome.SessionManager to inhibit
//     idleness (flag 8) and holds it until SIGTERM; prints "ready", ends with status 0.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

bool call(const QString &path, const QString &interface, const QString &method, const QVariantList &args,
          QDBusMessage *reply = nullptr)
{
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
    m.setArguments(args);
    const QDBusMessage r = QDBusConnection::sessionBus().call(m);
    if (r.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "gnome-input: %s: %s\n", qPrintable(method), qPrintable(r.errorMessage()));
        return false;
    }
    if (reply) *reply = r;
    return true;
}

volatile std::sig_atomic_t ending = 0;
void onTerm(int) { ending = 1; }

int inhibit(QCoreApplication &app)
{
    QDBusMessage m = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.SessionManager"), QStringLiteral("/org/gnome/SessionManager"),
        QStringLiteral("org.gnome.SessionManager"), QStringLiteral("Inhibit"));
    m.setArguments({QStringLiteral("film"), 0u, QStringLiteral("playing a film"), 8u});
    const QDBusMessage r = QDBusConnection::sessionBus().call(m);
    if (r.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "gnome-input: Inhibit: %s\n", qPrintable(r.errorMessage()));
        return 1;
    }
    std::signal(SIGTERM, onTerm);
    std::puts("ready");
    std::fflush(stdout);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [] {
        if (ending) QCoreApplication::exit(0);
    });
    poll.start(100);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("inhibit")) return inhibit(app);
    QDBusMessage created;
    if (!call(QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), service, QStringLiteral("CreateSession"), {},
              &created))
        return 1;
    const QString session = created.arguments().value(0).value<QDBusObjectPath>().path();
    const QString iface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
    if (!call(session, iface, QStringLiteral("Start"), {})) return 1;
    for (qsizetype i = 0; i < args.size();) {
        QThread::msleep(100);
        if (args[i] == QLatin1String("move") && i + 2 < args.size()) {
            if (!call(session, iface, QStringLiteral("NotifyPointerMotionRelative"),
                      {args[i + 1].toDouble(), args[i + 2].toDouble()}))
                return 1;
            i += 3;
        } else if (args[i] == QLatin1String("key") && i + 1 < args.size()) {
            for (bool down : {true, false})
                if (!call(session, iface, QStringLiteral("NotifyKeyboardKeycode"), {args[i + 1].toUInt(), down}))
                    return 1;
            i += 2;
        } else {
            std::fprintf(stderr, "usage: gnome-input move DX DY | key KEYCODE ...\n");
            return 2;
        }
    }
    call(session, iface, QStringLiteral("Stop"), {});
    std::puts("done");
    return 0;
}
