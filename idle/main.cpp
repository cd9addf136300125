// nuvira-idle: a per-user watcher that starts a NUVIRA screensaver in show mode after the
// user's idle delay, and ends it with SIGTERM when the user is back, on desktops whose own
// screensaver runs no third-party savers (GNOME, KDE Plasma, sway, X11 without a daemon).
#include "idle/GnomeIdle.h"
#include "idle/IdleOptions.h"
#include "idle/SaverProcess.h"
#include "idle/WaylandIdle.h"
#include "idle/X11Idle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int sig)
{
    const char c = char(sig);
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &c, 1);
}

void say(const QString &text) { std::fprintf(stderr, "nuvira-idle: %s\n", qPrintable(text)); }

// The folder of the lock: the user's runtime folder, else /run/user/<uid> when it is the
// user's, else /tmp.
QString lockPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime + QStringLiteral("/nuvira-idle.lock");
    const QString run = QStringLiteral("/run/user/%1").arg(getuid());
    struct stat st {};
    if (stat(QFile::encodeName(run).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
        return run + QStringLiteral("/nuvira-idle.lock");
    return QStringLiteral("/tmp/nuvira-idle-%1.lock").arg(getuid());
}

pid_t lockHolder(int fd)
{
    char buf[32] = {};
    const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    return n > 0 ? pid_t(std::atol(buf)) : 0;
}

// One watcher per user: holds an exclusive lock on the file, whose text is our pid. With
// replace, a running copy is asked to end (SIGTERM) and the lock taken over. Returns the
// descriptor, or -1 having said why.
int takeLock(bool replace)
{
    const QString path = lockPath();
    const int fd = open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        say(QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const pid_t other = lockHolder(fd);
        if (!replace) {
            say(QStringLiteral("already running (pid %1); --replace takes over from it").arg(other));
            close(fd);
            return -1;
        }
        if (other > 0) kill(other, SIGTERM);
        bool locked = false;
        for (int i = 0; i < 100 && !locked; ++i) {
            usleep(100 * 1000);
            locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
        }
        if (!locked) {
            say(QStringLiteral("the running copy (pid %1) did not end").arg(other));
            close(fd);
            return -1;
        }
    }
    const QByteArray pid = QByteArray::number(qint64(getpid())) + '\n';
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.constData(), size_t(pid.size()), 0) != pid.size())
        say(QStringLiteral("cannot write %1").arg(path));
    return fd;
}

// GNOME's org.gnome.desktop.session idle-delay in seconds, when GNOME's settings are there.
std::optional<int> gnomeIdleDelay()
{
    QProcess p;
    p.start(QStringLiteral("gsettings"),
            {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.session"), QStringLiteral("idle-delay")});
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    // "uint32 300"
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    bool ok = false;
    const int v = out.section(QLatin1Char(' '), -1).toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// The desktop's way of telling idleness: GNOME's IdleMonitor, a Wayland idle protocol, the
// X server's screen saver, in that order. Sets why when there is none.
std::unique_ptr<IdleMonitor> chooseMonitor(QString &why, std::optional<int> &xTimeout, bool &gnome)
{
    QStringList reasons;
    if (GnomeIdle::available()) {
        gnome = true;
        return std::make_unique<GnomeIdle>();
    }
    reasons << QStringLiteral("GNOME's IdleMonitor is not on the session bus");
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        auto w = std::make_unique<WaylandIdle>();
        const QString error = w->connectToCompositor();
        if (error.isEmpty()) return w;
        reasons << error;
    }
    auto x = std::make_unique<X11Idle>();
    const QString error = x->connectToServer();
    if (error.isEmpty()) {
        xTimeout = x->serverTimeout();
        return x;
    }
    reasons << error;
    why = reasons.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    IdleOptions o;
    if (const QString error = ParseIdleOptions(app.arguments().mid(1), o); !error.isEmpty()) {
        say(error);
        std::fputs(IdleUsage, stderr);
        return 2;
    }
    if (o.help) {
        std::fputs(IdleUsage, stdout);
        return 0;
    }
    if (o.stop) {
        // Takes the lock over from a running copy, and lets it go.
        const int lock = takeLock(true);
        if (lock < 0) return 1;
        close(lock);
        return 0;
    }
    const QFileInfo saver(o.saver);
    if (!saver.isFile() || !saver.isExecutable()) {
        say(QStringLiteral("%1 is not a screensaver that can run").arg(o.saver));
        return 1;
    }

    if (pipe2(signalPipe, O_CLOEXEC) != 0) return 1;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
        char c;
        [[maybe_unused]] const ssize_t n = read(signalPipe[0], &c, 1);
        QCoreApplication::exit(0);
    });

    const int lock = takeLock(o.replace);
    if (lock < 0) return 1;

    QString why;
    std::optional<int> xTimeout;
    bool gnome = false;
    std::unique_ptr<IdleMonitor> monitor = chooseMonitor(why, xTimeout, gnome);
    if (!monitor) {
        say(QStringLiteral("cannot tell when the user is idle here: %1").arg(why));
        return 1;
    }
    const std::optional<int> idleDelay = gnome ? gnomeIdleDelay() : std::nullopt;
    const int delay = o.delaySeconds.value_or(DefaultDelaySeconds(xTimeout, idleDelay));
    if (const QString warning = GnomeDelayWarning(delay, idleDelay); !warning.isEmpty())
        say(QStringLiteral("warning: ") + warning);

    SaverProcess saverProcess(saver.absoluteFilePath());
    QObject::connect(monitor.get(), &IdleMonitor::idle, &saverProcess, [&] {
        say(QStringLiteral("idle: starting %1").arg(saver.absoluteFilePath()));
        saverProcess.start();
    });
    QObject::connect(monitor.get(), &IdleMonitor::active, &saverProcess, [&] {
        if (saverProcess.running()) say(QStringLiteral("active: ending the saver"));
        saverProcess.stop();
    });
    int status = 0;
    QObject::connect(monitor.get(), &IdleMonitor::lost, &app, [&](const QString &text) {
        say(text);
        status = 1;
        QCoreApplication::exit(1);
    });
    if (const QString error = monitor->start(delay); !error.isEmpty()) {
        say(error);
        return 1;
    }
    say(QStringLiteral("watching %1: the saver starts after %2 s idle").arg(monitor->name()).arg(delay));
    const int code = app.exec();
    saverProcess.stopAndWait(5000);
    monitor.reset();
    close(lock);
    return code != 0 ? code : status;
}
