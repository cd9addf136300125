#pragma once
// The command line of nuvira-idle: [--delay SECONDS] [--replace] SAVER, or --stop.
#include <QString>
#include <QStringList>
#include <optional>

struct IdleOptions {
    std::optional<int> delaySeconds; // --delay, when given
    bool replace = false;            // --replace: take over from a running copy
    bool stop = false;               // --stop: end the running copy, and nothing else
    bool help = false;
    QString saver;
};

extern const char *const IdleUsage;

// Fills o from the arguments after the program name; returns an error message or empty.
QString ParseIdleOptions(const QStringList &args, IdleOptions &o);

// The delay when none is given: the X server's screen saver timeout (what `xset s`
// and the X desktops' settings set) when it is set, otherwise ten minutes. On GNOME,
// a minute less than its idle-delay (at least 30 s), since GNOME blanks and locks there.
int DefaultDelaySeconds(std::optional<int> xServerTimeout, std::optional<int> gnomeIdleDelay);

// What the watcher says when the delay will not show a saver before GNOME blanks and
// locks (idle-delay 0 means GNOME never does); empty when all is well.
QString GnomeDelayWarning(int delaySeconds, std::optional<int> gnomeIdleDelay);
