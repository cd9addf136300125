// What the idle watcher's end-to-end runs need of a desktop's other programs:
//   idle-helper x11-suspend: suspends the X server's screen saver (XScreenSaverSuspend, as a
//     film player does through SDL) until SIGTERM; then ends with status 0.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace {

volatile sig_atomic_t ending = 0;
void onTerm(int) { ending = 1; }

void waitForSignal()
{
    std::signal(SIGTERM, onTerm);
    std::signal(SIGINT, onTerm);
    std::puts("ready");
    std::fflush(stdout);
    while (!ending) pause();
}

int x11Suspend()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "idle-helper: no X server\n");
        return 1;
    }
    xcb_generic_error_t *e = xcb_request_check(c, xcb_screensaver_suspend_checked(c, 1));
    if (e) {
        std::fprintf(stderr, "idle-helper: XScreenSaverSuspend refused\n");
        return 1;
    }
    waitForSignal();
    xcb_screensaver_suspend(c, 0);
    xcb_flush(c);
    xcb_disconnect(c);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "x11-suspend") == 0) return x11Suspend();
    std::fprintf(stderr, "usage: idle-helper x11-suspend\n");
    return 2;
}
