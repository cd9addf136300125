/*
 * Turns nuvira-idle's arguments into an IdleOptions, and picks and checks the idle delay.
 * ParseIdleOptions walks the arguments once and returns at the first error. DefaultDelaySeconds
 * gives the delay when --delay is absent. GnomeDelayWarning compares the chosen delay with GNOME's
 * idle-delay. None of them asks the desktop anything: the caller passes in the X server's and
 * GNOME's values.
 */
#include "idle/IdleOptions.h"

#include <algorithm>

const char *const IdleUsage =
    "usage: nuvira-idle [--delay SECONDS] [--replace] SAVER\n"
    "       nuvira-idle --stop\n"
    "  starts SAVER (a NUVIRA screensaver) full screen after SECONDS of idleness and ends it\n"
    "  when the user is back; --replace ends a copy of nuvira-idle already running;\n"
    "  --stop ends it and starts nothing.\n";

namespace {
// The fallback delay in seconds, used when neither GNOME nor the X server gives one.
constexpr int TenMinutes = 600;
// The largest accepted --delay, 86400 s, so delaySeconds * 1000 (86400000 at most) fits the
// unsigned 32-bit milliseconds WaylandIdle passes on.
constexpr int LongestDelay = 24 * 3600;
} // namespace

QString ParseIdleOptions(const QStringList &args, IdleOptions &o)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
        } else if (a == QLatin1String("--stop")) {
            o.stop = true;
        } else if (a == QLatin1String("--replace")) {
            o.replace = true;
        } else if (a == QLatin1String("--delay") || a.startsWith(QLatin1String("--delay="))) {
            QString value;
            // Both --delay 90 and --delay=90 give the value "90". A --delay that is the last
            // argument has no value and is an error.
            if (a.contains(QLatin1Char('='))) {
                value = a.mid(a.indexOf(QLatin1Char('=')) + 1);
            } else {
                if (i + 1 >= args.size()) return QStringLiteral("--delay needs a number of seconds");
                value = args[++i];
            }
            bool ok = false;
            const int s = value.toInt(&ok);
            // toInt fails on text such as "5m" or "1.5", so those are refused along with 0,
            // negatives and anything above a day.
            if (!ok || s < 1 || s > LongestDelay)
                return QStringLiteral("--delay: \"%1\" is not a number of seconds from 1 to %2")
                    .arg(value)
                    .arg(LongestDelay);
            o.delaySeconds = s;
        } else if (a == QLatin1String("--")) {
            // After -- the next argument is the saver even when it starts with a dash, and nothing
            // may follow it.
            if (i + 1 < args.size()) o.saver = args[++i];
            if (i + 1 < args.size()) return QStringLiteral("one saver only");
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return QStringLiteral("unknown option %1").arg(a);
        } else if (o.saver.isEmpty()) {
            o.saver = a;
        } else {
            return QStringLiteral("one saver only");
        }
    }
    // These checks come after the loop, so the order of --stop and the saver does not matter.
    // --help alone needs no saver.
    if (o.stop && !o.saver.isEmpty()) return QStringLiteral("--stop takes no saver");
    if (o.saver.isEmpty() && !o.help && !o.stop) return QStringLiteral("no saver given");
    return {};
}

int DefaultDelaySeconds(std::optional<int> xServerTimeout, std::optional<int> gnomeIdleDelay)
{
    // GNOME's value comes before the X timeout. An idle-delay of 300 gives max(30, 240) = 240 s,
    // and 60 gives max(30, 0) = 30 s. An idle-delay of 0 is skipped, as is an X timeout of 0, and
    // both skipped leaves 600 s.
    if (gnomeIdleDelay && *gnomeIdleDelay > 0) return std::max(30, *gnomeIdleDelay - 60);
    if (xServerTimeout && *xServerTimeout > 0) return *xServerTimeout;
    return TenMinutes;
}

QString GnomeDelayWarning(int delaySeconds, std::optional<int> gnomeIdleDelay)
{
    // There is no warning without GNOME's value, when it is 0, or when the delay is strictly
    // shorter. A delay of 300 with an idle-delay of 300 warns; 299 does not.
    if (!gnomeIdleDelay || *gnomeIdleDelay <= 0 || delaySeconds < *gnomeIdleDelay) return {};
    return QStringLiteral("the delay (%1 s) is not shorter than GNOME's idle-delay (%2 s, Settings > Power > "
                          "Screen Blank): GNOME blanks and locks the screen before the saver shows")
        .arg(delaySeconds)
        .arg(*gnomeIdleDelay);
}
