#pragma once
// The links through which xscreensaver runs our savers. An entry of ~/.xscreensaver is a
// shell command; the daemon's settings program looks its first word up as a file and
// lists an entry whose first word is a quoted path ('…/Verano España.scr') as "Not
// Installed", without a preview. So each entry runs a link whose path needs no quoting,
// in a folder of ours, $XDG_DATA_HOME/nuvira/savers (~/.local/share/nuvira/savers),
// that points at the saver.
#include <QString>

// The folder of the links.
QString SaversFolder();

// The link of a saver: its name made of letters, digits, '.', '_' and '-' only, plus a
// short hash of the saver's absolute path, so that two savers never share a link and the
// same saver always gets the same one.
QString SaverLinkPath(const QString &saver);

// Makes link point at the saver's absolute path (creating the folder). Returns whether
// something changed. Throws std::runtime_error with the reason.
bool MakeSaverLink(const QString &saver, const QString &link);
// Removes link when it points at the saver. Returns whether it did.
bool RemoveSaverLink(const QString &saver, const QString &link);
