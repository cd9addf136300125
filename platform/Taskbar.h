#pragma once
// The desktop's taskbar, hidden while a screensaver shows and shown again when it ends.
// On Linux there is no single taskbar window to hide: the full-screen window stays on top
// of the panels, so the real implementation does nothing. A test installs a
// RecordingTaskbar to see the calls.
#include "platform/ReplaceableService.h"
#include <QStringList>

class Taskbar : public ReplaceableService<Taskbar> {
public:
    virtual ~Taskbar() = default;
    virtual void hideBar() = 0;
    virtual void showBar() = 0;

    static Taskbar &real(); // the implementation of this system

    static void hide() { current().hideBar(); }
    static void show() { current().showBar(); }
};

class DesktopTaskbar : public Taskbar {
public:
    void hideBar() override {}
    void showBar() override {}
};
