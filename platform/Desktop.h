#pragma once
// What the desktop offers around the screensaver setting: announcing that the settings
// changed, and opening the screensaver settings. The real service does nothing for the
// first (a Linux desktop has nothing to broadcast) and starts the first of
// xscreensaver-settings, xscreensaver-demo found on PATH for the second; tests install a
// RecordingDesktop.
#include "platform/ReplaceableService.h"
#include <QString>

// The session the programs run in, as far as the screensaver is concerned.
struct DesktopSession {
    enum class Display { None, X11, Wayland };
    Display display = Display::None;
    // The xscreensaver daemon runs on the X display (it marks the root window).
    bool xscreensaverRunning = false;
    // $XDG_CURRENT_DESKTOP, e.g. "GNOME", "KDE", "sway", "XFCE".
    QString desktop;
};

class Desktop : public ReplaceableService<Desktop> {
public:
    virtual ~Desktop() = default;
    virtual DesktopSession session() = 0;
    virtual void broadcastSettingsChange() = 0;
    // Starts the screensaver settings without waiting; a failure is not reported.
    virtual void openScreensaverSettings() = 0;

    static Desktop &real(); // the implementation of this system
};

class SystemDesktop : public Desktop {
public:
    // Wayland when WAYLAND_DISPLAY or XDG_SESSION_TYPE says so, X11 when an X server
    // answers at DISPLAY, else none (a text console, ssh).
    DesktopSession session() override;
    void broadcastSettingsChange() override;
    void openScreensaverSettings() override;
    // The settings program that openScreensaverSettings would start, or empty.
    static QString settingsProgram();
};
