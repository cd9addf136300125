// Watches points of the X screen for a while, reading them as fast as the server
// answers, and prints a line each time one of them changes colour:
// "MILLISECONDS R,G,B R,G,B ..." (time since the start, then each point's colour).
// Fast enough to see a colour that shows for a single frame, which taking screenshots
// with ImageMagick is not.
// usage: pixel-watch SECONDS X Y [X Y]...
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: pixel-watch SECONDS X Y [X Y]...\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    std::vector<std::pair<int, int>> points;
    for (int i = 2; i + 1 < argc; i += 2) points.emplace_back(std::atoi(argv[i]), std::atoi(argv[i + 1]));
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "pixel-watch: cannot connect to the X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto start = std::chrono::steady_clock::now();
    std::string last;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(now - start).count();
        if (elapsed > seconds) break;
        std::vector<xcb_get_image_cookie_t> cookies;
        for (const auto &[x, y] : points)
            cookies.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x), int16_t(y), 1, 1, ~0u));
        std::string line;
        for (const xcb_get_image_cookie_t cookie : cookies) {
            xcb_get_image_reply_t *r = xcb_get_image_reply(c, cookie, nullptr);
            if (!r) return 1;
            const uint8_t *p = xcb_get_image_data(r); // 24-bit depth: B, G, R, pad
            char colour[16];
            std::snprintf(colour, sizeof colour, " %u,%u,%u", p[2], p[1], p[0]);
            line += colour;
            std::free(r);
        }
        if (line != last) {
            std::printf("%d%s\n", int(elapsed * 1000), line.c_str());
            std::fflush(stdout);
            last = line;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    xcb_disconnect(c);
    return 0;
}
