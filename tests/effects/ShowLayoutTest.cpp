// The geometry of the picture show control, function by function: the cases the control's
// own tests reach only through a window (frames larger than the control, frames at another
// pixel ratio, a window picture that does not cover the old screen).
#include "effects/ShowLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <optional>
#include <vector>

// Rectangles in failure messages, as gtest finds them next to QRect.
static void PrintTo(const QRect &r, std::ostream *os)
{
    *os << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
}

namespace {

TEST(ShowLayout, AlignPlacesTheControlAlongTheParentsEdges)
{
    const QSize parent(300, 200);
    const QRect current(7, 9, 40, 30);
    const struct {
        TAlign align;
        std::optional<QRect> want;
    } cases[] = {
        {alNone, std::nullopt},
        {alCustom, std::nullopt},
        {alTop, QRect(0, 0, 300, 30)},
        {alBottom, QRect(0, 170, 300, 30)}, // its own height above the parent's bottom
        {alLeft, QRect(0, 0, 40, 200)},
        {alRight, QRect(260, 0, 40, 200)}, // its own width left of the parent's right
        {alClient, QRect(0, 0, 300, 200)},
    };
    for (const auto &c : cases) EXPECT_EQ(AlignedGeometry(c.align, parent, current), c.want) << int(c.align);
}

TEST(ShowLayout, TheFrameSitsAtTheCornerOrInTheMiddleEvenWhenLargerThanTheControl)
{
    const struct {
        QSize frame, client;
        bool center;
        QRect want;
    } cases[] = {
        {{40, 30}, {100, 80}, false, {0, 0, 40, 30}},     {{40, 30}, {100, 80}, true, {30, 25, 40, 30}},
        {{40, 30}, {101, 81}, true, {30, 25, 40, 30}},    // an odd pixel left over goes right and down
        {{120, 90}, {100, 80}, true, {-10, -5, 120, 90}}, // overhangs both sides alike
        {{121, 91}, {100, 80}, true, {-10, -5, 121, 91}}, // halves toward zero
        {{120, 90}, {100, 80}, false, {0, 0, 120, 90}},   // cut at the right and bottom
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlaceFrame(c.frame, c.client, c.center), c.want)
            << c.frame.width() << "x" << c.frame.height() << (c.center ? " centred" : "");
}

TEST(ShowLayout, FrameRectanglesMapOntoTheWindow)
{
    const QRect client(0, 0, 100, 80), place(30, 25, 40, 30);
    const FrameLayout plain{client, place, 1.0, false, false};
    const FrameLayout doubled{client, place, 2.0, false, false}; // 80x60 pixels in 40x30
    const FrameLayout stretched{client, QRect(0, 0, 40, 30), 1.0, true, false};
    const FrameLayout fitted{client, QRect(0, 0, 40, 30), 1.0, true, true}; // 100x75 at (0, 2)
    const FrameLayout nowhere{client, QRect(), 1.0, true, false};
    const struct {
        const char *name;
        const FrameLayout &layout;
        QRect frame, want;
    } cases[] = {
        {"whole", plain, {0, 0, 40, 30}, {30, 25, 40, 30}},
        {"cut to the frame's place", plain, {35, 20, 10, 20}, {65, 45, 5, 10}},
        {"empty", plain, {5, 5, 0, 3}, {}},
        {"half pixels widen", doubled, {1, 1, 3, 3}, {30, 25, 2, 2}},
        {"whole at ratio 2", doubled, {0, 0, 80, 60}, {30, 25, 40, 30}},
        {"stretched", stretched, {0, 0, 40, 30}, {0, 0, 100, 80}},
        {"stretched edges rounded", stretched, {1, 1, 1, 1}, {3, 3, 2, 2}},
        {"fitted", fitted, {0, 0, 40, 30}, {0, 2, 100, 75}},
        {"stretched without a place", nowhere, {0, 0, 4, 4}, {}},
    };
    for (const auto &c : cases) EXPECT_EQ(MapFrameRect(c.layout, c.frame), c.want) << c.name;

    // Neighbouring pixels of a stretched frame map onto neighbouring boxes: no gap, no
    // overlap, whatever the rounding.
    for (const FrameLayout *layout : {&stretched, &fitted})
        for (int x = 0; x + 1 < 40; ++x) {
            const QRect a = MapFrameRect(*layout, QRect(x, 7, 1, 1)), b = MapFrameRect(*layout, QRect(x + 1, 7, 1, 1));
            ASSERT_EQ(a.left() + a.width(), b.left()) << x;
        }
}

TEST(ShowLayout, TheFrameTargetTakesTheFramesOwnSizeUnlessStretched)
{
    const QRect client(0, 0, 100, 80), place(30, 25, 40, 30);
    EXPECT_EQ(FrameTarget({client, place, 2.0, false, false}, QSize(40, 30)), place);
    // A frame that has not the place's size (the place was set for another) keeps its own.
    EXPECT_EQ(FrameTarget({client, place, 1.0, false, false}, QSize(20, 10)), QRect(30, 25, 20, 10));
    EXPECT_EQ(FrameTarget({client, place, 1.0, true, false}, QSize(20, 10)), client);
    EXPECT_EQ(FrameTarget({client, place, 1.0, true, true}, QSize(20, 10)), QRect(0, 2, 100, 75));
}

TEST(ShowLayout, BackgroundPictureAreas)
{
    const struct {
        TBackgroundMode mode;
        QRect r;
        QSize picture;
        QRect want;
    } cases[] = {
        {bmTiled, {5, 6, 10, 7}, {4, 3}, {5, 6, 12, 9}},
        {bmTiled, {0, 0, 8, 6}, {4, 3}, {0, 0, 12, 9}}, // one more row and column even when they fit
        {bmStretched, {5, 6, 10, 7}, {4, 3}, {5, 6, 10, 7}},
        {bmCentered, {5, 6, 10, 7}, {4, 3}, {3, 2, 4, 3}},
        {bmCentered, {0, 0, 10, 7}, {20, 9}, {-5, -1, 20, 9}}, // larger than R: cut on all sides
        {bmNone, {0, 0, 10, 7}, {4, 3}, {}},
        {bmTiled, {0, 0, 10, 7}, {0, 0}, {}},
    };
    for (const auto &c : cases) EXPECT_EQ(BackgroundArea(c.mode, c.r, c.picture), c.want) << int(c.mode);
}

// A window picture whose every 2x2 block has a colour of its own: (block x, block y, 7).
QImage blocks(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x / 2, y / 2, 7));
    return image;
}

TEST(ShowLayout, TheOldScreenComesFromTheWindowPictureWhereItLiesOnIt)
{
    const QImage window = blocks(20, 10);
    const QColor color(200, 0, 0);
    const QRgb fill = color.rgb();
    const QRgb stale = qRgb(1, 2, 3);
    const struct {
        const char *name;
        bool withWindow;
        QRect source;
        QSize size;
        // Expected pixels: (x, y) -> the window's pixel at (wx, wy), or the colour (wx < 0).
        std::vector<std::array<int, 4>> pixels;
    } cases[] = {
        {"inside", true, {5, 2, 6, 4}, {6, 4}, {{0, 0, 5, 2}, {5, 3, 10, 5}}},
        {"partly off", true, {17, -1, 6, 4}, {6, 4}, {{0, 1, 17, 0}, {2, 3, 19, 2}, {3, 1, -1, 0}, {0, 0, -1, 0}}},
        {"wholly off", true, {30, 30, 6, 4}, {6, 4}, {{0, 0, -1, 0}, {5, 3, -1, 0}}},
        {"no window", false, {0, 0, 6, 4}, {6, 4}, {{0, 0, -1, 0}, {5, 3, -1, 0}}},
        // Twice the frame's pixels: each 2x2 block becomes one pixel.
        {"scaled", true, {4, 2, 12, 8}, {6, 4}, {{0, 0, 4, 2}, {5, 3, 14, 8}, {2, 1, 8, 4}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A bitmap of an earlier transition: every pixel of it is to be written.
        QImage old(c.size, QImage::Format_RGB32);
        old.fill(stale);
        DrawOldScreen(old, c.withWindow ? &window : nullptr, c.source, color);
        for (int y = 0; y < old.height(); ++y)
            for (int x = 0; x < old.width(); ++x) ASSERT_NE(old.pixel(x, y), stale) << x << "," << y;
        for (const auto &[x, y, wx, wy] : c.pixels)
            EXPECT_EQ(old.pixel(x, y), wx < 0 ? fill : window.pixel(wx, wy)) << x << "," << y;
    }
}

} // namespace
