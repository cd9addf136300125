#pragma once
// What the desktop offers around the screensaver setting: announcing that the settings
// changed, and opening the screensaver settings. The real service does nothing for the
// first (a Linux desktop has nothing to broadcast) and starts the first of
// xscreensaver-settings, xscreensaver-demo found on PATH for the second; tests install a
// RecordingDesktop.
#include "platform/ReplaceableService.h"
#include <QString>

class Desktop : public ReplaceableService<Desktop> {
public:
    virtual ~Desktop() = default;
    virtual void broadcastSettingsChange() = 0;
    // Starts the screensaver settings without waiting; a failure is not reported.
    virtual void openScreensaverSettings() = 0;

    static Desktop &real(); // the implementation of this system
};

class SystemDesktop : public Desktop {
public:
    void broadcastSettingsChange() override;
    void openScreensaverSettings() override;
    // The settings program that openScreensaverSettings would start, or empty.
    static QString settingsProgram();
};
