// What the idle watcher's end-to-end runs need of a desktop's other programs:
//   idle-helper x11-suspend: suspends the X server's screen saver (XScreenSaverSuspend, as a
//     film player does through SDL) until SIGTERM.
//   idle-helper wayland-inhibit: a small window holding a zwp_idle_inhibitor (what a film
//     player's window holds on Wayland) until SIGTERM.
//   idle-helper wayland-pointer [DX DY]...: a virtual pointer (wlroots' protocol; a headless
//     compositor has no pointer device) that moves by each DX DY in turn, 100 ms apart; or
//     with "move-to X Y W H", to that absolute place; or "press BUTTON" (a click); with
//     "hold" last, the pointer stays (and shows) until SIGTERM.
//   idle-helper kde-activity: tells KWin the user is active (org_kde_kwin_idle's
//     simulate_user_activity, what KWin's own tools send; KWin offers no virtual input
//     device to ordinary clients).
// Each prints "ready" once in place and ends with status 0.
#include "idle-client-protocol.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "virtual-pointer-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace {

volatile sig_atomic_t ending = 0;
void onTerm(int) { ending = 1; }

void ready()
{
    std::puts("ready");
    std::fflush(stdout);
}

void installTerm()
{
    struct sigaction sa {};
    sa.sa_handler = onTerm;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

int x11Suspend()
{
    installTerm();
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "idle-helper: no X server\n");
        return 1;
    }
    if (xcb_generic_error_t *e = xcb_request_check(c, xcb_screensaver_suspend_checked(c, 1))) {
        std::free(e);
        std::fprintf(stderr, "idle-helper: XScreenSaverSuspend refused\n");
        return 1;
    }
    ready();
    while (!ending) pause();
    xcb_screensaver_suspend(c, 0);
    xcb_flush(c);
    xcb_disconnect(c);
    return 0;
}

struct Globals {
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    wl_seat *seat = nullptr;
    xdg_wm_base *wmBase = nullptr;
    zwp_idle_inhibit_manager_v1 *inhibitManager = nullptr;
    zwlr_virtual_pointer_manager_v1 *pointerManager = nullptr;
    org_kde_kwin_idle *kdeIdle = nullptr;
};

void global(void *data, wl_registry *r, uint32_t id, const char *name, uint32_t)
{
    auto *g = static_cast<Globals *>(data);
    auto bind = [&](const wl_interface *i, uint32_t v) { return wl_registry_bind(r, id, i, v); };
    if (!std::strcmp(name, wl_compositor_interface.name))
        g->compositor = static_cast<wl_compositor *>(bind(&wl_compositor_interface, 4));
    else if (!std::strcmp(name, wl_shm_interface.name))
        g->shm = static_cast<wl_shm *>(bind(&wl_shm_interface, 1));
    else if (!std::strcmp(name, wl_seat_interface.name) && !g->seat)
        g->seat = static_cast<wl_seat *>(bind(&wl_seat_interface, 1));
    else if (!std::strcmp(name, xdg_wm_base_interface.name))
        g->wmBase = static_cast<xdg_wm_base *>(bind(&xdg_wm_base_interface, 1));
    else if (!std::strcmp(name, zwp_idle_inhibit_manager_v1_interface.name))
        g->inhibitManager = static_cast<zwp_idle_inhibit_manager_v1 *>(bind(&zwp_idle_inhibit_manager_v1_interface, 1));
    else if (!std::strcmp(name, zwlr_virtual_pointer_manager_v1_interface.name))
        g->pointerManager =
            static_cast<zwlr_virtual_pointer_manager_v1 *>(bind(&zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (!std::strcmp(name, org_kde_kwin_idle_interface.name))
        g->kdeIdle = static_cast<org_kde_kwin_idle *>(bind(&org_kde_kwin_idle_interface, 1));
}
void globalRemove(void *, wl_registry *, uint32_t) {}
const wl_registry_listener registryListener{global, globalRemove};

void ping(void *, xdg_wm_base *b, uint32_t serial) { xdg_wm_base_pong(b, serial); }
const xdg_wm_base_listener wmBaseListener{ping};

struct Window {
    wl_surface *surface = nullptr;
    wl_buffer *buffer = nullptr;
    bool configured = false;
};
void surfaceConfigure(void *data, xdg_surface *s, uint32_t serial)
{
    xdg_surface_ack_configure(s, serial);
    auto *w = static_cast<Window *>(data);
    wl_surface_attach(w->surface, w->buffer, 0, 0);
    wl_surface_damage(w->surface, 0, 0, 64, 64);
    wl_surface_commit(w->surface);
    w->configured = true;
}
const xdg_surface_listener surfaceListener{surfaceConfigure};
void toplevelConfigure(void *, xdg_toplevel *, int32_t, int32_t, wl_array *) {}
void toplevelClose(void *, xdg_toplevel *) { ending = 1; }
void toplevelBounds(void *, xdg_toplevel *, int32_t, int32_t) {}
void toplevelCapabilities(void *, xdg_toplevel *, wl_array *) {}
const xdg_toplevel_listener toplevelListener{toplevelConfigure, toplevelClose, toplevelBounds, toplevelCapabilities};

wl_display *connectWayland(Globals &g)
{
    wl_display *d = wl_display_connect(nullptr);
    if (!d) {
        std::fprintf(stderr, "idle-helper: no Wayland compositor\n");
        return nullptr;
    }
    wl_registry_add_listener(wl_display_get_registry(d), &registryListener, &g);
    wl_display_roundtrip(d);
    return d;
}

int waylandInhibit()
{
    installTerm();
    Globals g;
    wl_display *d = connectWayland(g);
    if (!d) return 1;
    if (!g.compositor || !g.shm || !g.wmBase || !g.inhibitManager) {
        std::fprintf(stderr, "idle-helper: the compositor offers no idle inhibitor or windows\n");
        return 1;
    }
    xdg_wm_base_add_listener(g.wmBase, &wmBaseListener, nullptr);
    // A 64x64 grey window drawn from shared memory.
    const int size = 64 * 64 * 4;
    const int fd = memfd_create("idle-helper", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return 1;
    void *pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    std::memset(pixels, 0x80, size);
    wl_shm_pool *pool = wl_shm_create_pool(g.shm, fd, size);
    Window w;
    w.buffer = wl_shm_pool_create_buffer(pool, 0, 64, 64, 64 * 4, WL_SHM_FORMAT_XRGB8888);
    w.surface = wl_compositor_create_surface(g.compositor);
    xdg_surface *xs = xdg_wm_base_get_xdg_surface(g.wmBase, w.surface);
    xdg_surface_add_listener(xs, &surfaceListener, &w);
    xdg_toplevel *top = xdg_surface_get_toplevel(xs);
    xdg_toplevel_add_listener(top, &toplevelListener, nullptr);
    xdg_toplevel_set_title(top, "film");
    zwp_idle_inhibitor_v1 *inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(g.inhibitManager, w.surface);
    wl_surface_commit(w.surface);
    while (!w.configured && !ending && wl_display_dispatch(d) >= 0) {
    }
    wl_display_roundtrip(d);
    ready();
    pollfd p{wl_display_get_fd(d), POLLIN, 0};
    while (!ending) {
        wl_display_flush(d);
        if (poll(&p, 1, 200) > 0 && wl_display_dispatch(d) < 0) break;
    }
    zwp_idle_inhibitor_v1_destroy(inhibitor);
    wl_display_roundtrip(d);
    wl_display_disconnect(d);
    return 0;
}

int waylandPointer(int argc, char **argv)
{
    Globals g;
    wl_display *d = connectWayland(g);
    if (!d) return 1;
    if (!g.pointerManager) {
        std::fprintf(stderr, "idle-helper: the compositor offers no virtual pointer\n");
        return 1;
    }
    zwlr_virtual_pointer_v1 *p = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.pointerManager, g.seat);
    wl_display_roundtrip(d);
    uint32_t t = 1;
    const bool hold = argc > 0 && !std::strcmp(argv[argc - 1], "hold");
    if (hold) --argc;
    for (int i = 0; i < argc;) {
        usleep(100 * 1000);
        if (!std::strcmp(argv[i], "move-to") && i + 4 < argc) {
            zwlr_virtual_pointer_v1_motion_absolute(p, t++, uint32_t(std::atoi(argv[i + 1])),
                                                    uint32_t(std::atoi(argv[i + 2])), uint32_t(std::atoi(argv[i + 3])),
                                                    uint32_t(std::atoi(argv[i + 4])));
            i += 5;
        } else if (!std::strcmp(argv[i], "press") && i + 1 < argc) {
            const uint32_t button = BTN_LEFT + uint32_t(std::atoi(argv[i + 1])) - 1;
            zwlr_virtual_pointer_v1_button(p, t++, button, WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(p);
            zwlr_virtual_pointer_v1_button(p, t++, button, WL_POINTER_BUTTON_STATE_RELEASED);
            i += 2;
        } else if (i + 1 < argc) {
            zwlr_virtual_pointer_v1_motion(p, t++, wl_fixed_from_int(std::atoi(argv[i])),
                                           wl_fixed_from_int(std::atoi(argv[i + 1])));
            i += 2;
        } else {
            std::fprintf(stderr, "idle-helper: wayland-pointer takes DX DY pairs, move-to X Y W H, press BUTTON\n");
            return 2;
        }
        zwlr_virtual_pointer_v1_frame(p);
        wl_display_roundtrip(d);
    }
    ready();
    if (hold) {
        installTerm();
        pollfd pfd{wl_display_get_fd(d), POLLIN, 0};
        while (!ending) {
            wl_display_flush(d);
            if (poll(&pfd, 1, 200) > 0 && wl_display_dispatch(d) < 0) break;
        }
    }
    wl_display_disconnect(d);
    return 0;
}

int kdeActivity()
{
    Globals g;
    wl_display *d = connectWayland(g);
    if (!d) return 1;
    if (!g.kdeIdle || !g.seat) {
        std::fprintf(stderr, "idle-helper: the compositor offers no org_kde_kwin_idle\n");
        return 1;
    }
    org_kde_kwin_idle_timeout *t = org_kde_kwin_idle_get_idle_timeout(g.kdeIdle, g.seat, 60 * 1000);
    org_kde_kwin_idle_timeout_simulate_user_activity(t);
    org_kde_kwin_idle_timeout_release(t);
    wl_display_roundtrip(d);
    ready();
    wl_display_disconnect(d);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "x11-suspend") == 0) return x11Suspend();
    if (argc >= 2 && std::strcmp(argv[1], "wayland-inhibit") == 0) return waylandInhibit();
    if (argc >= 2 && std::strcmp(argv[1], "wayland-pointer") == 0) return waylandPointer(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "kde-activity") == 0) return kdeActivity();
    std::fprintf(stderr, "usage: idle-helper x11-suspend | wayland-inhibit | kde-activity | wayland-pointer [DX DY | "
                         "move-to X Y W H | press B]...\n");
    return 2;
}
