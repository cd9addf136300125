#include "platform/Application.h"
#include "platform/MessageService.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t forcedEndArmed = 0;

// Async-signal-safe: only writes the signal's number to the pipe. Should the event loop
// not take it in time (a long file operation on the GUI thread), the alarm ends the
// process anyway; the first request starts the count, later ones do not push it back.
extern "C" void onEndSignal(int signo)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    if (!forcedEndArmed) {
        forcedEndArmed = 1;
        ::alarm(Application::ForcedEndSeconds);
    }
    errno = saved;
}

// The forced end: the event loop never took the request. Only async-signal-safe calls;
// the copy's files stay, and the next copy that starts removes them.
extern "C" void onForcedEnd(int)
{
    static const char text[] = "NUVIRA: forced end, the program did not take the request to end in time\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text, sizeof text - 1);
    ::_exit(1);
}

// The requests to end are taken from the very start: a daemon may end a saver while Qt
// still connects to the display (slow on Wayland, or on a loaded machine), and the
// default action would kill it. The request waits in the pipe for the event loop.
void catchEndSignals()
{
    std::signal(SIGPIPE, SIG_IGN); // a closed pipe (a daemon closing our output first) must not kill us
    if (signalPipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
        ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    }
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &action, nullptr);
    struct sigaction forced {};
    forced.sa_handler = onForcedEnd;
    sigemptyset(&forced.sa_mask);
    ::sigaction(SIGALRM, &forced, nullptr);
}

// Runs catchEndSignals before the QApplication base is built.
int &afterCatchingEndSignals(int &argc)
{
    catchEndSignals();
    return argc;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(afterCatchingEndSignals(argc), argv)
{
    // Qt's own texts (dialog buttons, the file dialog) in Spanish like the rest of the
    // interface, whatever the user's locale; dates, sizes and file types follow.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    auto *qtTexts = new QTranslator(this);
    if (qtTexts->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTexts);
    endOnSignals();
}

Application::~Application()
{
    loopEnded();
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGALRM}) std::signal(s, SIG_DFL);
}

void Application::endOnSignals()
{
    catchEndSignals();
    if (signalPipe[0] < 0) return;
    m_signalNotifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, [] {
        unsigned char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
        // exit(), not quit(): quit() first asks every top-level window to close, and a
        // window may refuse (or, hosted in a foreign window, never answer).
        QCoreApplication::exit(0);
    });
}

void Application::loopEnded() { ::alarm(0); }

void Application::reportError(const std::exception_ptr &error, QWidget *owner)
{
    try {
        std::rethrow_exception(error);
    } catch (const ReportedError &e) {
        MessageService::message(e.text(), owner, e.details);
    } catch (const std::exception &e) {
        MessageService::message(QString::fromUtf8(e.what()), owner);
    } catch (...) {
        MessageService::message(QStringLiteral("Error"), owner);
    }
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportError(std::current_exception());
    }
    return false;
}
