// The runtime's entry point: the screensaver switches choose the preview, the configure
// message or the full-screen show.
#include <QApplication>

#include <cstdio>

#include "platform/Application.h"
#include "platform/MessageService.h"
#include "platform/UserRuntimeDir.h"
#include "runtime/HostedShow.h"
#include "runtime/ModeChoice.h"
#include "runtime/Unitprewin.h"
#include "runtime/unithead.h"

int main(int argc, char **argv)
{
    // The switches as the process received them, before Qt takes out the options it
    // knows (a screensaver switch must never be mistaken for one of those).
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const ModeChoice choice = ChooseMode(args, qEnvironmentVariable("XSCREENSAVER_WINDOW"));
    // A daemon that cleaned the environment (mate-screensaver) leaves no XDG_RUNTIME_DIR:
    // the user's own runtime folder then, for the sound server and our private files.
    AdoptUserRuntimeDir();
    // Wayland in a Wayland session, X11 otherwise; a clear message rather than Qt's abort
    // when neither can work.
    const PlatformChoice platform = ChooseQtPlatform(
        qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("WAYLAND_DISPLAY"),
        qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("DISPLAY"), QtWaylandInstalled());
    if (platform.platform.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", argc > 0 ? argv[0] : "VuvivEvid", qPrintable(platform.error));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", platform.platform.toUtf8());
    Application app(argc, argv);

    // Once a mode's event loop has quit, nothing may end the program by force any more
    // (a signal's request to end has been taken); the modes with extracted files remove
    // them before that, as the first thing after their loop.
    switch (choice.mode) {
    case RunMode::Preview: {
        const int code = RunPreview(choice.previewHost);
        Application::loopEnded();
        return code;
    }
    case RunMode::Configure: {
        const int code = RunConfigure();
        Application::loopEnded();
        return code;
    }
    case RunMode::Hosted: {
        // No window of our own may appear over the daemon's: messages go to standard error.
        StderrMessageService messages(TForm1::title().trimmed());
        MessageService::install(&messages);
        QCoreApplication::setApplicationName(TForm1::title());
        if (!choice.error.isEmpty()) {
            MessageService::message(choice.error);
            return 2;
        }
        const int code = RunHosted(choice.hostWindow, choice.pane);
        MessageService::install(nullptr);
        return code;
    }
    case RunMode::Show: break;
    }

    QCoreApplication::setApplicationName(TForm1::title());
    TForm1 form;
    int code = form.endCode();
    if (!form.endRequested()) { // a package that cannot be shown has said so already
        form.showCoveringScreen();
        code = app.exec();
    }
    form.removeFiles();
    Application::loopEnded();
    return code;
}
