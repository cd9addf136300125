/*
 * Picks how the runtime starts from its arguments and environment. ChooseMode checks for preview
 * or configure first and otherwise falls to chooseHosted, which checks window ids with
 * ParseWindowId. ChooseQtPlatform picks the Qt platform plugin from environment values that the
 * caller passes in. The two parsers check every character themselves before converting.
 */
#include "runtime/ModeChoice.h"

#include "platform/MessageService.h"

#include <QFileInfo>
#include <QLibraryInfo>

namespace {

// Hosted mode when the command line or the environment names a window; -root and
// --root are accepted beside it and change nothing.
ModeChoice chooseHosted(const QStringList &args, const QString &daemonWindow)
{
    ModeChoice m;
    QString id;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // The id is the next argument; when the switch comes last, args.value gives an empty id,
        // which then fails to parse. The ++i keeps the id from being read as a switch, and a later
        // switch replaces an earlier id.
        if (args[i] == QLatin1String("-window-id") || args[i] == QLatin1String("--window-id")) {
            m.mode = RunMode::Hosted;
            m.pane = true;
            id = args.value(i + 1);
            ++i;
        }
    }
    // A window named on the command line wins over XSCREENSAVER_WINDOW, and a window from the
    // environment leaves pane false.
    if (m.mode != RunMode::Hosted && !daemonWindow.isEmpty()) {
        m.mode = RunMode::Hosted;
        id = daemonWindow;
    }
    if (m.mode != RunMode::Hosted) return m;
    // Zero is refused like unparsable text, so "0x0" or "0" sets error rather than hostWindow.
    if (const auto w = ParseWindowId(id); w && *w != 0)
        m.hostWindow = *w;
    else
        m.error = QStringLiteral("\"%1\" is not a window id (a decimal or 0x hexadecimal number)").arg(id);
    return m;
}

} // namespace

PlatformChoice ChooseQtPlatform(const QString &qpaPlatform, const QString &waylandDisplay, const QString &sessionType,
                                const QString &display, bool waylandPluginInstalled)
{
    // A QT_QPA_PLATFORM value is passed on as it is, without checking that the plugin exists.
    if (!qpaPlatform.isEmpty()) return {qpaPlatform, {}};
    const bool wayland = !waylandDisplay.isEmpty() || sessionType == QLatin1String("wayland");
    // Wayland needs both the plugin and a WAYLAND_DISPLAY; a session type of wayland alone falls
    // through to xcb when DISPLAY is set.
    if (wayland && waylandPluginInstalled && !waylandDisplay.isEmpty()) return {QStringLiteral("wayland"), {}};
    if (!display.isEmpty()) return {QStringLiteral("xcb"), {}};
    if (wayland)
        return {{},
                QStringLiteral("this Wayland session needs Qt's Wayland platform (Debian package qt6-wayland), or "
                               "XWayland for an X11 display")};
    return {{}, QStringLiteral("no display to show on (neither WAYLAND_DISPLAY nor DISPLAY is set)")};
}

bool QtWaylandInstalled()
{
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                             QStringLiteral("/platforms/libqwayland-generic.so"));
}

bool IsPreviewPane(bool namedOnCommandLine, QSize hostSize)
{
    // Example: 640 x 350 counts as a pane because its height is under 400.
    return namedOnCommandLine || hostSize.width() < 512 || hostSize.height() < 400;
}

std::optional<quint32> ParseWindowId(const QString &text)
{
    const QString t = text.trimmed();
    // The prefix is matched case-insensitively, so "0X1f" is hexadecimal; without it, letters are
    // refused.
    const bool hex = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const QString digits = hex ? t.mid(2) : t;
    if (digits.isEmpty()) return std::nullopt;
    // Every character is checked first, so signs and spaces never reach toULongLong.
    for (const QChar c : digits) {
        const bool dec = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hexLetter =
            (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!dec && !(hex && hexLetter)) return std::nullopt;
    }
    bool ok = false;
    const qulonglong v = digits.toULongLong(&ok, hex ? 16 : 10);
    // Example: "0x100000000" parses but exceeds 32 bits and is refused.
    if (!ok || v > 0xffffffffull) return std::nullopt;
    return quint32(v);
}

ModeChoice ChooseMode(const QStringList &args, const QString &daemonWindow)
{
    const QString first = args.value(0);
    // The "/p" switch matches exactly and is case-sensitive, and args.value gives an empty host
    // when none follows.
    if (first == QLatin1String("/p")) return {RunMode::Preview, args.value(1), 0, false, {}};
    // Any first character works, so "/c", "-C" and "/c:1234" all configure.
    if (first.size() >= 2) {
        QChar c = first.at(1);
        // Only A to Z are folded, so other letters never turn into 'c'.
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
        if (c == QLatin1Char('c')) return {RunMode::Configure, {}, 0, false, {}};
    }
    return chooseHosted(args, daemonWindow);
}

std::optional<long long> ParsePreviewHost(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    int i = 0;
    // At most one leading sign is allowed, and a sign alone is refused by the next check.
    if (t.at(0) == QLatin1Char('+') || t.at(0) == QLatin1Char('-')) i = 1;
    if (i == t.size()) return std::nullopt;
    for (int k = i; k < t.size(); ++k)
        if (t.at(k) < QLatin1Char('0') || t.at(k) > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const long long v = t.toLongLong(&ok, 10);
    // Digits that overflow long long leave ok false.
    if (!ok) return std::nullopt;
    return v;
}

int RunConfigure()
{
    MessageService::box(QStringLiteral("No tiene ninguna configuración el screensaver ."),
                        QStringLiteral("Información"), MsgIcon::None, MsgButtons::Ok);
    return 0;
}
