/*
 * Reports the session a screensaver runs in and opens the xscreensaver settings program. session
 * reads environment variables and, only when DISPLAY is set, asks the X server whether an
 * xscreensaver daemon has marked a window; that same connection attempt decides whether X11 counts
 * as reachable. Wayland wins over X11 when both are present.
 */
#include "platform/Desktop.h"

#include "platform/Process.h"

#include <QStandardPaths>

#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Whether xscreensaver runs on the display: its daemon marks a window of its own, a child
// of the root window, with _SCREENSAVER_VERSION (where xscreensaver-command looks for it).
// False when no X server answers.
bool xscreensaverOn(bool *reachable)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    *reachable = c && xcb_connection_has_error(c) == 0;
    bool on = false;
    if (*reachable) {
        const char name[] = "_SCREENSAVER_VERSION";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::strlen(name), name), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        if (atom && atom->atom != XCB_ATOM_NONE && tree) {
            std::vector<xcb_window_t> windows{root};
            const xcb_window_t *children = xcb_query_tree_children(tree);
            windows.insert(windows.end(), children, children + xcb_query_tree_children_length(tree));
            // Every question first, then the answers: one round trip.
            std::vector<xcb_get_property_cookie_t> asked;
            for (const xcb_window_t w : windows)
                asked.push_back(xcb_get_property(c, 0, w, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64));
            for (const xcb_get_property_cookie_t &cookie : asked) {
                xcb_get_property_reply_t *p = xcb_get_property_reply(c, cookie, nullptr);
                // A window without the property answers with type NONE; any single window that has
                // it makes the result true.
                on |= p && p->type != XCB_ATOM_NONE;
                std::free(p);
            }
        }
        std::free(tree);
        std::free(atom);
    }
    if (c) xcb_disconnect(c);
    return on;
}

} // namespace

DesktopSession SystemDesktop::session()
{
    DesktopSession s;
    s.desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    // sway names itself to its clients by its socket only.
    if (s.desktop.isEmpty() && !qEnvironmentVariableIsEmpty("SWAYSOCK")) s.desktop = QStringLiteral("sway");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                         qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    bool reachable = false;
    // With DISPLAY unset, reachable stays false, so the display is Wayland or None.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) s.xscreensaverRunning = xscreensaverOn(&reachable);
    if (wayland)
        s.display = DesktopSession::Display::Wayland;
    else if (reachable)
        s.display = DesktopSession::Display::X11;
    return s;
}

Desktop &Desktop::real()
{
    static SystemDesktop real;
    return real;
}

void SystemDesktop::broadcastSettingsChange() {}

QString SystemDesktop::settingsProgram()
{
    for (const char *name : {"xscreensaver-settings", "xscreensaver-demo"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    return {};
}

void SystemDesktop::openScreensaverSettings()
{
    const QString program = settingsProgram();
    // Nothing is started when neither program was found.
    if (!program.isEmpty()) Process::current().startDetached(program, {});
}
