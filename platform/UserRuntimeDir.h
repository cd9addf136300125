#pragma once
// The user's runtime folder when the environment lacks it. Some screensaver daemons
// (mate-screensaver) start savers with a cleaned environment, without XDG_RUNTIME_DIR:
// the sound server's socket is then not found (no music) and private files fall back to
// /tmp. The folder the login manager made for the user, /run/user/<uid>, is used then.
#include <QString>

// The folder to use as XDG_RUNTIME_DIR when it is unset or not absolute: runUser
// (default /run/user/<uid>) when it is a directory, not a link, owned by uid, with no
// access for others; else empty.
QString MissingRuntimeDir(const QString &current, uint uid, const QString &runUser = {});

// Sets XDG_RUNTIME_DIR from MissingRuntimeDir for this process and its children, when it
// finds one. Returns the folder set, or empty.
QString AdoptUserRuntimeDir();
