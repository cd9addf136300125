#pragma once
// The screensaver switches of the runtime's command line: "/p <window>" previews, a first
// argument whose second character is c or C configures. Otherwise a screensaver daemon's
// window (-window-id ID, --window-id ID, or XSCREENSAVER_WINDOW in the environment) makes
// the show play inside that window; everything else shows full screen.
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

enum class RunMode { Preview, Configure, Show, Hosted };

struct ModeChoice {
    RunMode mode = RunMode::Show;
    QString previewHost; // the second argument in preview mode (may be empty)
    // Hosted mode: the daemon's window, and whether it was named on the command line (the
    // settings program's preview pane) rather than by XSCREENSAVER_WINDOW (a screen).
    quint32 hostWindow = 0;
    bool pane = false;
    // Hosted mode with a window id that is not one: what is wrong (the program says so
    // and ends).
    QString error;
};

// args: the arguments after the program name, as the process received them;
// daemonWindow: the value of XSCREENSAVER_WINDOW (empty when unset).
ModeChoice ChooseMode(const QStringList &args, const QString &daemonWindow = {});

// Whether a daemon's window is a settings preview rather than a screen: named on the
// command line (--window-id), or smaller than any screen (under 512 x 400; mate's preview,
// 480 x 300, comes through XSCREENSAVER_WINDOW like a screen). A preview plays no music.
bool IsPreviewPane(bool namedOnCommandLine, QSize hostSize);

// The Qt platform the runtime asks for, from the environment: what QT_QPA_PLATFORM says
// when set; Wayland in a Wayland session when Qt's Wayland platform is installed
// (qt6-wayland); X11 when there is a DISPLAY (XWayland too); otherwise none, and
// why in error.
struct PlatformChoice {
    QString platform; // empty: none usable
    QString error;
};
PlatformChoice ChooseQtPlatform(const QString &qpaPlatform, const QString &waylandDisplay, const QString &sessionType,
                                const QString &display, bool waylandPluginInstalled);
// Whether Qt's Wayland platform plugin is installed.
bool QtWaylandInstalled();

// An X11 window id, decimal or 0x hexadecimal, no larger than 32 bits.
std::optional<quint32> ParseWindowId(const QString &text);

// The preview host's window id: a decimal integer, optionally signed, nothing else.
std::optional<long long> ParsePreviewHost(const QString &text);

// Configure mode: the screensaver has nothing to set; says so and returns the exit code.
int RunConfigure();
