#pragma once
// Hosted mode: the show plays inside a screensaver daemon's window (a screen, or the
// settings program's preview pane) as a native child window that fills it, follows its
// size, and ends the program when the window goes away. The daemon ends it with SIGTERM.
#include <QtGlobal>

// Runs until the host window is destroyed or the application is asked to end; returns
// the exit code. A window that does not exist, or a display that is not X11, is reported
// on standard error and ends the run with 1.
int RunHosted(quint32 hostWindow, bool pane);
