#pragma once
// The application object of both programs.
// - Qt's own texts are in Spanish, like the whole interface, whatever the user's locale.
// - An exception that leaves an event handler or a handler connected to a signal is shown
//   as a message box with its text (the default error report), and the program goes on.
// - SIGTERM, SIGINT and SIGHUP end the program through its event loop, so a screensaver
//   daemon (or a terminal) can always stop it; SIGPIPE is ignored. Should the event loop
//   not take the request within ForcedEndSeconds (a long file operation on the GUI
//   thread), the program is ended by force with status 1; once the loop has quit, the
//   program calls loopEnded() and its own orderly end takes as long as it needs.
#include <QApplication>

#include <exception>
#include <utility>

class QSocketNotifier;

class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    ~Application() override;
    bool notify(QObject *receiver, QEvent *event) override;

    // The time a signal's request to end leaves the event loop. Measured from the signal
    // to the loop's end (the copy's files removed): at most 2.8 s over 110 SIGTERMs to a
    // saver at nice 10 against two busy loops per core, 7.6 s at nice 19; well above both.
    static constexpr unsigned ForcedEndSeconds = 20;
    // The event loop has quit: no forced end any more.
    static void loopEnded();

    // The default error report: a message box with the error's text (and the details of
    // a ReportedError), owned by owner.
    static void reportError(const std::exception_ptr &error, QWidget *owner = nullptr);

private:
    void endOnSignals();
    QSocketNotifier *m_signalNotifier = nullptr;
};

// Runs a handler connected to a signal. Qt leaves an exception thrown out of a slot
// undefined, so it is caught here and goes to the default error report.
template <class F> void RunGuarded(F &&handler, QWidget *owner = nullptr)
{
    try {
        std::forward<F>(handler)();
    } catch (...) {
        Application::reportError(std::current_exception(), owner);
    }
}
