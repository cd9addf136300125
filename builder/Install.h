#pragma once
// Makes a built screensaver the current user's screensaver.
#include <QString>
#include <QStringList>

// Records path as the value "SCRNSAVE.EXE" of the current user's Control Panel\Desktop
// key in the registry store, exactly as given, and announces the settings change; then
// makes it the saver of the xscreensaver daemon in ~/.xscreensaver (an entry of its
// programs list that runs the file's absolute path with --root, selected in "one saver"
// mode). Does nothing when no file exists at path. Returns what changed, one line each.
// Throws ProfileWriteError when the store cannot be written, std::runtime_error when the
// path holds control characters (nothing is written then) or ~/.xscreensaver cannot be
// read or written.
QStringList InstallSaver(const QString &path);

// Takes the file's entry out of ~/.xscreensaver again. Returns what changed.
QStringList UninstallSaver(const QString &path);
