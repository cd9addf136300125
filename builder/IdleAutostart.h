#pragma once
// A saver for desktops whose own screensaver runs no third-party savers (GNOME, KDE
// Plasma, sway, X11 without xscreensaver): the nuvira-idle watcher runs it, started at
// each login by an XDG autostart entry, ~/.config/autostart/nuvira-idle.desktop
// ($XDG_CONFIG_HOME/autostart/), which GNOME, KDE, Xfce, MATE, LXQt and Cinnamon read.
// sway reads no autostart entries: its users add an "exec" line to their config.
#include <QString>
#include <QStringList>
#include <optional>

// The autostart entry's path.
QString IdleAutostartPath();

// The watcher program: beside the running program, in the build tree's idle/ folder
// next to it, else nuvira-idle on PATH; empty when there is none.
QString IdleWatcherProgram();

// The watcher's arguments for the saver's link: --delay SECONDS when given, then the link.
QStringList IdleWatcherArguments(const QString &link, std::optional<int> delay);

// The text of the entry that runs watcher with those arguments (quoted as desktop entries
// need); saver is the file the link points at, recorded so that uninstalling finds it.
QString IdleAutostartEntry(const QString &watcher, const QStringList &arguments, const QString &saver);

// The command line of the watcher, as a shell line (for sway's config).
QString IdleWatcherCommand(const QString &watcher, const QStringList &arguments);

// Makes the saver's link (see SaverLink.h), writes the autostart entry and starts the
// watcher now (replacing one already running) through the Process service. With sway,
// says which line to add to its config. Returns what changed, one line each. Throws
// std::runtime_error with the reason when the watcher is not there or a file cannot be
// written.
QStringList InstallIdleWatcher(const QString &saver, std::optional<int> delay, bool sway);

// When the autostart entry runs this saver: removes it and the link, and stops the
// running watcher. Returns what changed.
QStringList UninstallIdleWatcher(const QString &saver);
