/*
 * Turns nuvira-build's arguments into a BuildOptions value, turns effect lists into sorted effect
 * numbers, and holds the usage text that main prints with every argument error. ParseBuildOptions
 * walks the arguments once, lets each option take the following argument as its value, and calls
 * ParseEffectList for --effects. Both return an empty string on success, or else the first error
 * text, stopping there. The set of offered effects comes from the package format, so ranges are
 * checked, and "all" expanded, against it.
 */
#include "cli/BuildOptions.h"

#include "package/PackageFormat.h"

#include <QRegularExpression>

const char *const BuildUsage =
    "usage: nuvira-build [--flash] [--music FILE]... [--delay N] [--quit N] [--effects LIST]\n"
    "                    [--screen WxH] [--exe] -o OUTPUT FILE...\n"
    "       nuvira-build --inspect FILE\n"
    "       nuvira-build --install FILE [--idle-delay SECONDS] | --uninstall FILE\n"
    "\n"
    "Builds a NUVIRA screensaver from pictures (JPEG, BMP, GIF) or, with --flash, Flash movies.\n"
    "  FILE...          the pictures or movies, in showing order\n"
    "  --music FILE     background music (.mid, .mp3, .wav), repeatable, in playing order\n"
    "  --delay N        seconds between pictures (default 5)\n"
    "  --quit N         what closes it: 1 mouse moves, 2 click, 3 key, 4 any of those,\n"
    "                   5 only Alt+F4 (default 1 for pictures, 3 for Flash)\n"
    "  --effects LIST   effect numbers and ranges such as 1,8,52-60, or all (default all)\n"
    "  --screen WxH     size of the prepared pictures (default the screen, else 1920x1080)\n"
    "  --exe            make an .exe instead of an .scr\n"
    "  -o OUTPUT        the file to write; its extension becomes .scr or .exe\n"
    "  --inspect FILE   print a package's trailer and piece sizes\n"
    "  --install FILE   make a built screensaver your screensaver: the creator's record and,\n"
    "                   where xscreensaver runs, ~/.xscreensaver (an entry of its programs\n"
    "                   list, selected in \"one saver\" mode); elsewhere (GNOME, KDE, sway,\n"
    "                   X11 without xscreensaver) the idle watcher nuvira-idle, started now\n"
    "                   and at login (~/.config/autostart/nuvira-idle.desktop); says what\n"
    "                   it changed\n"
    "  --idle-delay SECONDS  with --install: the watcher's idle delay (default the\n"
    "                   desktop's, else 10 minutes)\n"
    "  --uninstall FILE take it out of ~/.xscreensaver and the watcher's entry again\n";

namespace {
// Copies the package format's offered effect numbers into a QList, the type BuildOptions keeps.
QList<int> offeredEffects()
{
    const std::vector<int> offered = package::OfferedEffects();
    return QList<int>(offered.begin(), offered.end());
}

// Leading and trailing blanks are ignored, so " 8" parses as 8; on text that is not a whole number
// in int range it returns false and out is 0.
bool toInt(const QString &s, int &out)
{
    bool ok = false;
    out = s.trimmed().toInt(&ok);
    return ok;
}
} // namespace

QString ParseEffectList(const QString &text, QList<int> &out)
{
    // Cleared first, so each call replaces the list rather than adding to it; a repeated --effects
    // keeps only the last one.
    out.clear();
    // "all" in any letter case, with surrounding blanks, selects every offered effect.
    if (text.trimmed().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
        out = offeredEffects();
        return {};
    }
    // Empty items are skipped, so "1,,8," reads as 1 and 8.
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        int from = 0, to = 0;
        // The dash is looked for from the second character on, so "-3" is read as one number, not
        // a range; "52-60" gives from 52 and to 60, while "60-52" and "3-" are refused as bad
        // ranges.
        const qsizetype dash = item.indexOf(QLatin1Char('-'), 1);
        if (dash > 0) {
            if (!toInt(item.left(dash), from) || !toInt(item.mid(dash + 1), to) || to < from)
                return QStringLiteral("bad effect range \"%1\"").arg(item);
        } else if (toInt(item, from)) {
            to = from;
        } else {
            return QStringLiteral("bad effect number \"%1\"").arg(item);
        }
        // Every number of a range must be offered, so "1-200" fails at its first number that is
        // not, and the error names the allowed span and the excluded numbers.
        for (int k = from; k <= to; ++k) {
            if (!package::IsOfferedEffect(k))
                return QStringLiteral("effect %1 is not offered (use 1 to %2 without %3)")
                    .arg(k)
                    .arg(package::MaxEffectNumber)
                    .arg(QString::fromStdString(package::ExcludedEffectsText()));
            // Overlapping items such as "1-5,3" keep each number once.
            if (!out.contains(k)) out << k;
        }
    }
    // Sorted ascending whatever order the items came in.
    std::sort(out.begin(), out.end());
    return {};
}

QString ParseBuildOptions(const QStringList &args, BuildOptions &o)
{
    bool effectsGiven = false;
    // Options may come in any order and repeat; a later value replaces an earlier one, except
    // --music and plain files, which collect in order.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Consumes the next argument as the option's value whatever it looks like, so "-o -x"
        // takes "-x" as the output; false when the option is the last argument.
        auto value = [&](QString &v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
        } else if (a == QLatin1String("--inspect")) {
            if (!value(o.inspect)) return QStringLiteral("--inspect needs a file");
        } else if (a == QLatin1String("--install")) {
            if (!value(o.install)) return QStringLiteral("--install needs a screensaver file");
        } else if (a == QLatin1String("--uninstall")) {
            if (!value(o.uninstall)) return QStringLiteral("--uninstall needs a screensaver file");
        } else if (a == QLatin1String("--idle-delay")) {
            int d = 0;
            if (!value(v) || !toInt(v, d) || d < 1 || d > 86400)
                return QStringLiteral("--idle-delay needs a number of seconds from 1 to 86400");
            o.idleDelay = d;
        } else if (a == QLatin1String("--flash")) {
            o.flash = true;
        } else if (a == QLatin1String("--exe")) {
            o.exe = true;
        } else if (a == QLatin1String("--music")) {
            if (!value(v)) return QStringLiteral("--music needs a file");
            o.music << v;
        } else if (a == QLatin1String("--delay")) {
            // Any whole number is taken as the delay; a missing or non-numeric value returns the
            // error.
            if (!value(v) || !toInt(v, o.delay)) return QStringLiteral("--delay needs a whole number");
        } else if (a == QLatin1String("--quit")) {
            int q = 0;
            if (!value(v) || !toInt(v, q) || q < 1 || q > 5) return QStringLiteral("--quit needs a number from 1 to 5");
            o.quit = q;
        } else if (a == QLatin1String("--effects")) {
            if (!value(v)) return QStringLiteral("--effects needs a list");
            if (QString e = ParseEffectList(v, o.effects); !e.isEmpty()) return e;
            effectsGiven = true;
        } else if (a == QLatin1String("--screen")) {
            // Static so the pattern is compiled once; at most five digits per side keep toInt in
            // range, and a zero side is refused: "1920x1080" passes, "0x600" and "1920X1080" do
            // not.
            static const QRegularExpression re(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
            // A missing value yields an empty match, so the same error text covers a missing and a
            // malformed size.
            const auto m = value(v) ? re.match(v) : QRegularExpressionMatch();
            if (!m.hasMatch() || m.captured(1).toInt() < 1 || m.captured(2).toInt() < 1)
                return QStringLiteral("--screen needs WIDTHxHEIGHT, for example 1920x1080");
            o.screen = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        } else if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            if (!value(o.output)) return QStringLiteral("-o needs an output path");
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return QStringLiteral("unknown option %1").arg(a);
        } else {
            o.files << a;
        }
    }
    // Applied after the loop, so only an explicit --effects replaces the default of every offered
    // effect.
    if (!effectsGiven) o.effects = offeredEffects();
    return {};
}
