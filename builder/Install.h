#pragma once
// Makes a built screensaver the current user's screensaver.
#include "platform/Desktop.h"

#include <QString>
#include <QStringList>
#include <optional>

// Who runs the saver: the xscreensaver daemon where it runs (and when there is no
// session to ask, as from a text console); otherwise, on GNOME, KDE Plasma, sway and X11
// without xscreensaver, our idle watcher nuvira-idle (see IdleAutostart.h).
enum class SaverHost { XScreenSaver, IdleWatcher };
SaverHost ChooseSaverHost(const DesktopSession &session);

// Records path as the value "SCRNSAVE.EXE" of the current user's Control Panel\Desktop
// key in the registry store, exactly as given, and announces the settings change; then
// hands it to the host that the desktop's session calls for: the saver of the
// xscreensaver daemon in ~/.xscreensaver (an entry of its programs list that runs the
// file's absolute path with --root, selected in "one saver" mode), or the idle watcher's
// autostart entry, with the watcher started at once. Does nothing when no file exists at
// path. Returns what changed, one line each. Throws ProfileWriteError when the store
// cannot be written, std::runtime_error when the path holds control characters (nothing
// is written then), a file cannot be read or written, or the watcher is missing.
// idleDelay: the watcher's delay in seconds (default: the desktop's).
QStringList InstallSaver(const QString &path, std::optional<int> idleDelay = std::nullopt);

// Takes the file out of ~/.xscreensaver and out of the idle watcher's autostart entry
// again. Returns what changed.
QStringList UninstallSaver(const QString &path);
