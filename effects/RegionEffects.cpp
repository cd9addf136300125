// The effects that draw the new picture through a clip region (families Curved, Bars,
// Shred, Triangles, Speckle, Blinds and Sweep) and the pixel effects (Fade and the pivots).
//
// Each region effect takes the frame's measures, builds one region from them and draws the
// whole new picture through it. Frames whose measures give no grid or no pitch (a grain X
// of 0, a grid count of 0, Wp or Hp of 0) draw nothing of the part that needs them.
#include "effects/EffectList.h"
#include "effects/RegionBuilders.h"
#include "effects/RegionDraw.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

void draw(const EffectFrame &f, const EffectRegion &region) { ClipAndDraw(f.Screen, f.Picture, region); }

// The grid count of the grid effects: half the grain, or the grain itself below 2.
int gridCount(int x) { return x > 1 ? x / 2 : x; }

// A rounded rectangle; xor: everything outside it instead.
void curved(const EffectFrame &f, int x1, int y1, int x2, int y2, int ew, int eh, bool outside = false)
{
    if (f.empty()) return;
    const EffectRegion shape = RoundRectRegion(x1, y1, x2, y2, ew, eh, f.bounds());
    if (!outside) return draw(f, shape);
    RectUnion whole(f.bounds());
    whole.add(f.bounds());
    draw(f, whole.region().xored(shape));
}

void bars(const EffectFrame &f, int lr, int lc, int snap, int rowMode, int colMode)
{
    if (!f.empty()) draw(f, BarsRegion(lr, lc, f.W, f.H, snap, rowMode, colMode));
}

// Only where the bars of (1, 1) and (2, 2) overlap.
void crossedBars(const EffectFrame &f)
{
    if (f.empty()) return;
    const EffectRegion a = BarsRegion(2 * f.Wp, 2 * f.Hp, f.W, f.H, f.X, 1, 1);
    const EffectRegion b = BarsRegion(2 * f.Wp, 2 * f.Hp, f.W, f.H, f.X, 2, 2);
    draw(f, a.intersected(b));
}

void shred(const EffectFrame &f, int rowMode, int colMode)
{
    if (!f.empty())
        draw(f, ShredRegion(rowMode ? f.Wp : 0, colMode ? f.Hp : 0, f.W, f.H, rowMode, colMode, f.Screen.random()));
}

void speckle(const EffectFrame &f, int rowMode, int colMode)
{
    if (!f.empty()) draw(f, SpeckleRegion(f.Wp, f.Hp, f.W, f.H, rowMode, colMode, f.Screen.random()));
}

// Random squares on a grid: every frame draws from a generator of its own started from the
// picture's size, so the k-th draw is the same number in every frame and a square, once
// shown, stays while P grows. The frame's generator is left as it was.
void squares(const EffectFrame &f)
{
    EffectRandom random(uint32_t(f.W) * uint32_t(f.H));
    if (f.empty()) return;
    const int n = gridCount(f.X);
    if (n <= 0) return;
    RectUnion u(f.bounds());
    for (int x = 0; x < f.W; x += n)
        for (int y = 0; y < f.H; y += n)
            if (f.P > random.next(100)) u.add(x - n, y - n, x + n, y + n);
    draw(f, u.region());
}

void triangles(const EffectFrame &f, std::initializer_list<std::array<int, 6>> list)
{
    if (f.empty()) return;
    ShapeUnion u(f.bounds());
    for (const auto &t : list) {
        const QPoint points[3] = {{t[0], t[1]}, {t[2], t[3]}, {t[4], t[5]}};
        u.addPolygon(points, 3);
    }
    draw(f, u.region());
}

void triangleGrid(const EffectFrame &f)
{
    const int n = gridCount(f.X);
    if (f.empty() || n <= 0 || f.Wp <= 0 || f.Hp <= 0) return; // no grid, or triangles without size
    draw(f, TriangleGridRegion(n, f.W / n, f.H / n, f.Wp / n, f.Hp / n, f.bounds()));
}

void rectGrid(const EffectFrame &f)
{
    if (f.empty() || f.X <= 0) return;
    const int n = gridCount(f.X);
    draw(f, RectGridRegion(n, f.W / n, f.H / n, f.Wp / f.X, f.Hp / f.X, f.bounds()));
}

// ---- Blinds -------------------------------------------------------------------------------

enum class Side { None, Left, Right, Top, Bottom };

// Uneven blinds: slats at the pitch Wp (Hp), P per cent of it wide, from one side.
void addUnevenBlinds(RectUnion &u, const EffectFrame &f, Side side)
{
    const bool across = side == Side::Left || side == Side::Right;
    const int pitch = across ? f.Wp : f.Hp, size = across ? f.W : f.H;
    if (side == Side::None || pitch <= 0) return;
    const int open = f.P * pitch / 100;
    const bool fromStart = side == Side::Left || side == Side::Top;
    for (int k = 0; fromStart ? k * pitch < size : size - k * pitch >= 0; ++k) {
        const int from = fromStart ? k * pitch : size - open - k * pitch;
        const int to = fromStart ? k * pitch + open : size - k * pitch;
        if (across)
            u.add(from, 0, to, f.H);
        else
            u.add(0, from, f.W, to);
    }
}

// Bands of pitch n = H div X (W div X for columns) across the picture; centred: each 2e
// high about its centre line with e = P n div 200, else from the band's start P n div 100.
void addEvenBands(RectUnion &u, const EffectFrame &f, bool columns, bool centred)
{
    const int size = columns ? f.W : f.H;
    if (f.X <= 0 || size / f.X <= 0) return;
    const int n = size / f.X;
    const int from0 = centred ? n / 2 - f.P * n / 200 : 0;
    const int to0 = centred ? n / 2 + f.P * n / 200 : f.P * n / 100;
    for (int k = 0; (centred ? from0 : 0) + k * n < size; ++k) {
        if (columns)
            u.add(from0 + k * n, 0, to0 + k * n, f.H);
        else
            u.add(0, from0 + k * n, f.W, to0 + k * n);
    }
}

// Even slats (columns or rows), centred bands, or none; then uneven blinds from a side.
enum class Even { None, Columns, Rows, CentredColumns, CentredRows };

void blinds(const EffectFrame &f, Even even, Side side)
{
    if (f.empty()) return;
    RectUnion u(f.bounds());
    if (even != Even::None) {
        const bool columns = even == Even::Columns || even == Even::CentredColumns;
        addEvenBands(u, f, columns, even == Even::CentredColumns || even == Even::CentredRows);
    }
    addUnevenBlinds(u, f, side);
    draw(f, u.region());
}

// ---- Sweep --------------------------------------------------------------------------------

// A sector around the centre that starts at twelve o'clock and sweeps P * 3.6 degrees,
// one way for direction 1 and the other for -1, reaching the corners.
void sweep(const EffectFrame &f, int direction)
{
    if (f.empty()) return;
    const int cx = f.W / 2, cy = f.H / 2;
    // The distance from the centre to the corner, rounded up.
    const int radius = int(std::ceil(std::sqrt(double(cx) * cx + double(cy) * cy)));
    draw(f, SectorRegion(cx, cy, radius, -Pi / 2, direction * f.P * Pi / 50 - Pi / 2, f.P, f.bounds()));
}

// A polygon about the centre, turned by P * 3.6 degrees.
template <std::size_t N> void turned(const EffectFrame &f, std::array<QPoint, N> points)
{
    if (f.empty()) return;
    RotatePoints(points.data(), int(N) - 1, f.W / 2, f.H / 2, f.P * Pi / 50);
    draw(f, PolygonRegion(points.data(), int(N), f.bounds()));
}

std::array<QPoint, 4> rectangle(int cx, int cy, int a, int b)
{
    return {{{cx - a, cy - b}, {cx + a, cy - b}, {cx + a, cy + b}, {cx - a, cy + b}}};
}

std::array<QPoint, 8> star(int cx, int cy, int a, int b)
{
    return {{{cx - 2 * a, cy},
             {cx - a / 2, cy - b / 2},
             {cx, cy - 2 * b},
             {cx + a / 2, cy - b / 2},
             {cx + 2 * a, cy},
             {cx + a / 2, cy + b / 2},
             {cx, cy + 2 * b},
             {cx - a / 2, cy + b / 2}}};
}

// The pivots turn about a corner from nearly 90 degrees to nearly 0.
double pivotAngle(int p, int sign) { return sign * (100 - p) * Pi / 200; }

constexpr NumberedEffect List[] = {
    // ---- Curved -----------------------------------------------------------------------------
    NUVIRA_EFFECT(58, "Curved Reveal from left", curved(f, -2 * W, -5, 2 * Wp, H + 5, 2 * W, 2 * W)),
    NUVIRA_EFFECT(59, "Curved Reveal from right", curved(f, W - 2 * Wp, -5, 3 * W, H + 5, 2 * W, 2 * W)),
    NUVIRA_EFFECT(69, "Curved Reveal from top", curved(f, -5, -2 * H, W + 5, 2 * Hp, 2 * H, 2 * H)),
    NUVIRA_EFFECT(70, "Curved Reveal from bottom", curved(f, -5, H - 2 * Hp, W + 5, 3 * H, 2 * H, 2 * H)),
    NUVIRA_EFFECT(80, "Curved reveal from top left", curved(f, -2 * W, -2 * H, 2 * Wp, 2 * Hp, 2 * W, 2 * H)),
    NUVIRA_EFFECT(81, "Curved reveal from top right", curved(f, W - 2 * Wp, -2 * H, 3 * W, 2 * Hp, 2 * W, 2 * H)),
    NUVIRA_EFFECT(82, "Curved reveal from bottom left", curved(f, -2 * W, H - 2 * Hp, 2 * Wp, 3 * H, 2 * W, 2 * H)),
    // The corner of this one is 2H wide, not 2W as in its three siblings.
    NUVIRA_EFFECT(83, "Curved reveal from bottom right", curved(f, W - 2 * Wp, H - 2 * Hp, 3 * W, 3 * H, 2 * H, 2 * H)),
    NUVIRA_EFFECT(84, "Circular reveal from centre",
                  curved(f, W / 2 - Wp, H / 2 - Hp, W / 2 + Wp, H / 2 + Hp, Wp * 9 / 5, Hp * 9 / 5)),
    NUVIRA_EFFECT(
        85, "Circular reveal to centre",
        curved(f, Wp - W / 2, Hp - H / 2, 3 * W / 2 - Wp, 3 * H / 2 - Hp, (W - Wp) * 9 / 5, (H - Hp) * 9 / 5, true)),

    // ---- Bars -------------------------------------------------------------------------------
    NUVIRA_EFFECT(60, "Bars in from right", bars(f, 2 * Wp, 0, X, 1, 0)),
    NUVIRA_EFFECT(61, "Bars in from left", bars(f, 2 * Wp, 0, X, 2, 0)),
    NUVIRA_EFFECT(62, "Bars left then right", bars(f, 2 * Wp, 0, X, 4, 0)),
    NUVIRA_EFFECT(63, "Bars right then left", bars(f, 2 * Wp, 0, X, 5, 0)),
    NUVIRA_EFFECT(64, "Bars from both sides", bars(f, Wp, 0, 0, 3, 0)),
    NUVIRA_EFFECT(71, "Bars from bottom", bars(f, 0, 2 * Hp, X, 0, 1)),
    NUVIRA_EFFECT(72, "Bars from top", bars(f, 0, 2 * Hp, X, 0, 2)),
    NUVIRA_EFFECT(73, "Bars top then bottom", bars(f, 0, 2 * Hp, X, 0, 4)),
    NUVIRA_EFFECT(74, "Bars bottom then top", bars(f, 0, 2 * Hp, X, 0, 5)),
    NUVIRA_EFFECT(75, "Bars from top and bottom", bars(f, 0, Hp, 0, 0, 3)),
    NUVIRA_EFFECT(86, "Criss Cross reveal from bottom right", bars(f, 2 * Wp, 2 * Hp, X, 1, 1)),
    NUVIRA_EFFECT(87, "Criss Cross reveal from top right", bars(f, 2 * Wp, 2 * Hp, X, 1, 2)),
    NUVIRA_EFFECT(88, "Criss Cross reveal from bottom left", bars(f, 2 * Wp, 2 * Hp, X, 2, 1)),
    NUVIRA_EFFECT(89, "Criss Cross reveal from top left", bars(f, 2 * Wp, 2 * Hp, X, 2, 2)),
    NUVIRA_EFFECT(90, "Criss Cross reveal bounce from top left", bars(f, 2 * Wp, 2 * Hp, X, 4, 4)),
    NUVIRA_EFFECT(91, "Criss Cross reveal bounce from bottom left", bars(f, 2 * Wp, 2 * Hp, X, 4, 5)),
    NUVIRA_EFFECT(92, "Criss Cross reveal bounce from top right", bars(f, 2 * Wp, 2 * Hp, X, 5, 4)),
    NUVIRA_EFFECT(93, "Criss Cross reveal bounce from bottom right", bars(f, 2 * Wp, 2 * Hp, X, 5, 5)),
    NUVIRA_EFFECT(94, "Criss Cross reveal from right top and bottom", bars(f, Wp, Hp, X, 1, 3)),
    NUVIRA_EFFECT(95, "Criss Cross reveal from left top and bottom", bars(f, Wp, Hp, X, 2, 3)),
    NUVIRA_EFFECT(96, "Criss Cross reveal from left right and bottom", bars(f, Wp, Hp, X, 3, 1)),
    NUVIRA_EFFECT(97, "Criss Cross reveal from left right and top", bars(f, Wp, Hp, X, 3, 2)),
    NUVIRA_EFFECT(98, "Criss Cross reveal from top left right and bottom", bars(f, Wp, Hp, 0, 3, 3)),
    NUVIRA_EFFECT(99, "Criss Cross reveal from bottom left top right", crossedBars(f)),

    // ---- Shred ------------------------------------------------------------------------------
    NUVIRA_EFFECT(65, "Uneven shred from right", shred(f, 1, 0)),
    NUVIRA_EFFECT(66, "Uneven shred from left", shred(f, 2, 0)),
    NUVIRA_EFFECT(67, "Uneven shred out from middle (horiz)", shred(f, 3, 0)),
    NUVIRA_EFFECT(68, "Uneven shred in to middle (horiz)", shred(f, 4, 0)),
    NUVIRA_EFFECT(76, "Unven shred from bottom", shred(f, 0, 1)),
    NUVIRA_EFFECT(77, "Uneven shred from top", shred(f, 0, 2)),
    NUVIRA_EFFECT(78, "Uneven shred from horizon", shred(f, 0, 3)),
    NUVIRA_EFFECT(79, "Uneven shred in to horizon", shred(f, 0, 4)),
    NUVIRA_EFFECT(100, "Uneven shred from bottom and right", shred(f, 1, 1)),
    NUVIRA_EFFECT(101, "Uneven shred from top and right", shred(f, 1, 2)),
    NUVIRA_EFFECT(102, "Uneven shred from bottom and left", shred(f, 2, 1)),
    NUVIRA_EFFECT(103, "Uneven shred from top and left", shred(f, 2, 2)),
    NUVIRA_EFFECT(104, "Uneven shred from horiz and right", shred(f, 1, 3)),
    NUVIRA_EFFECT(105, "Uneven shred from horiz and left", shred(f, 2, 3)),
    NUVIRA_EFFECT(106, "Uneven shred from bottom and vert middle", shred(f, 3, 1)),
    NUVIRA_EFFECT(107, "Uneven shred from top and vert middle", shred(f, 3, 2)),
    NUVIRA_EFFECT(108, "Uneven shred from centre", shred(f, 3, 3)),
    NUVIRA_EFFECT(109, "Uneven shred to centre", shred(f, 4, 4)),

    // ---- Triangles (cx := W div 2, cy := H div 2) -------------------------------------------
    NUVIRA_EFFECT(110, "Reveal diagonal from top left", triangles(f, {{0, 0, 2 * Wp, 0, 0, 2 * Hp}})),
    NUVIRA_EFFECT(111, "Reveal diagonal from top right", triangles(f, {{W, 0, W - 2 * Wp, 0, W, 2 * Hp}})),
    NUVIRA_EFFECT(112, "Reveal diagonal from bottom left", triangles(f, {{0, H, 2 * Wp, H, 0, H - 2 * Hp}})),
    NUVIRA_EFFECT(113, "Reveal diagonal from bottom right", triangles(f, {{W, H, W - 2 * Wp, H, W, H - 2 * Hp}})),
    NUVIRA_EFFECT(114, "Diagonal sweep from top left bottom right anticlockwise",
                  triangles(f, {{0, H, 0, 0, Wp, H}, {W, H, W, 0, W - Wp, 0}})),
    NUVIRA_EFFECT(115, "Diagonal sweep from top left bottom right clockwise",
                  triangles(f, {{W, 0, 0, 0, W, Hp}, {W, H, 0, H, 0, H - Hp}})),
    NUVIRA_EFFECT(116, "Starburst clockwise from center",
                  triangles(f, {{W / 2, H / 2, 0, H, 0, H - Hp},
                                {0, 0, Wp, 0, W / 2, H / 2},
                                {W - Wp, H, W / 2, H / 2, W, H},
                                {W / 2, H / 2, W, 0, W, Hp}})),
    NUVIRA_EFFECT(117, "Triangular shred to top left", triangleGrid(f)),

    // ---- Pixel ------------------------------------------------------------------------------
    NUVIRA_EFFECT(118, "Fade", BlendBitmaps(Screen, Picture, P)),
    NUVIRA_EFFECT(119, "Pivot from top left", RotateBitmap(Screen, Picture, -1, -1, pivotAngle(P, 1))),
    NUVIRA_EFFECT(120, "Pivot from bottom left", RotateBitmap(Screen, Picture, -1, H, pivotAngle(P, -1))),
    NUVIRA_EFFECT(121, "Pivot from top right", RotateBitmap(Screen, Picture, W, -1, pivotAngle(P, -1))),
    NUVIRA_EFFECT(122, "Pivot from bottom right", RotateBitmap(Screen, Picture, W, H, pivotAngle(P, 1))),

    // ---- Speckle ----------------------------------------------------------------------------
    NUVIRA_EFFECT(123, "Speckle appear from right", speckle(f, 1, 0)),
    NUVIRA_EFFECT(124, "Speckle appear from left", speckle(f, 2, 0)),
    NUVIRA_EFFECT(125, "Speckle appear from bottom", speckle(f, 0, 1)),
    NUVIRA_EFFECT(126, "Speckle appear from top", speckle(f, 0, 2)),
    NUVIRA_EFFECT(127, "Random squares appear", squares(f)),

    // ---- Blinds -----------------------------------------------------------------------------
    NUVIRA_EFFECT(136, "Blind vertically", blinds(f, Even::Columns, Side::None)),
    NUVIRA_EFFECT(137, "Blind horizontally", blinds(f, Even::Rows, Side::None)),
    NUVIRA_EFFECT(138, "Uneven blind from left", blinds(f, Even::None, Side::Left)),
    NUVIRA_EFFECT(139, "Uneven blind from right", blinds(f, Even::None, Side::Right)),
    NUVIRA_EFFECT(140, "Uneven blind from top", blinds(f, Even::None, Side::Top)),
    NUVIRA_EFFECT(141, "Uneven blind from bottom", blinds(f, Even::None, Side::Bottom)),
    NUVIRA_EFFECT(142, "Rectangular shred", rectGrid(f)),
    NUVIRA_EFFECT(145, "Rectangles apear from left and disapear to right", blinds(f, Even::CentredRows, Side::Left)),
    NUVIRA_EFFECT(146, "Rectangles apear from right and disapear to left", blinds(f, Even::CentredRows, Side::Right)),
    NUVIRA_EFFECT(147, "Rectangles apear from up and disapear to bottom", blinds(f, Even::CentredColumns, Side::Top)),
    NUVIRA_EFFECT(148, "Rectangles apear from bottom and disapear to up",
                  blinds(f, Even::CentredColumns, Side::Bottom)),

    // ---- Sweep (cx := W div 2, cy := H div 2) -----------------------------------------------
    NUVIRA_EFFECT(143, "Sweep clockwise", sweep(f, 1)),
    NUVIRA_EFFECT(144, "Sweep anticlockwise", sweep(f, -1)),
    NUVIRA_EFFECT(149, "Rotational rectangle", turned(f, rectangle(W / 2, H / 2, Wp / 2, Hp / 2))),
    NUVIRA_EFFECT(150, "Rotational star", turned(f, star(W / 2, H / 2, Wp, Hp))),
};

} // namespace

std::span<const NumberedEffect> RegionEffects() { return List; }
