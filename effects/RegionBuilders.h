#pragma once
// The builders of the effects' clip regions: unions of rectangles and of shapes, polygons,
// rounded rectangles, grids, and the bars, shreds and speckles families. Every builder cuts
// its shapes to a bounds rectangle (the screen), exactly as the clip would; membership
// inside the bounds is exact for rectangles, and polygons and rounded rectangles take the
// pixels whose centres lie inside (winding rule).
#include "effects/EffectMath.h"
#include "effects/EffectRegion.h"

#include <QPoint>

// Union of rectangles (left, top, right, bottom; right and bottom exclusive). Rectangles
// with right <= left or bottom <= top add nothing; the rest are cut to the bounds.
class RectUnion {
public:
    explicit RectUnion(const QRect &bounds);
    void add(int left, int top, int right, int bottom);
    void add(const QRect &r) { add(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }
    bool isEmpty() const { return m_rects.empty(); }
    EffectRegion region() const;

private:
    struct Box {
        int left, top, right, bottom;
    };
    int m_bl, m_bt, m_br, m_bb;
    std::vector<Box> m_rects;
};

// Union of shapes given row by row: polygons (each filled on its own with the winding
// rule), rounded rectangles and plain rectangles, cut to the bounds.
class ShapeUnion {
public:
    explicit ShapeUnion(const QRect &bounds);
    void addPolygon(const QPoint *points, int count);
    void addPolygon(const std::vector<QPoint> &points) { addPolygon(points.data(), int(points.size())); }
    void addRoundRect(int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight);
    void addRect(int left, int top, int right, int bottom);
    EffectRegion region() const;

private:
    struct RowSpan {
        int y, left, right;
    };
    void addSpan(int y, double left, double right);
    int m_bl, m_bt, m_br, m_bb;
    std::vector<RowSpan> m_spans;
};

// The region of one rectangle (empty for an empty one).
EffectRegion RectRegion(const QRect &r);

// Region of one polygon, winding fill.
EffectRegion PolygonRegion(const QPoint *points, int count, const QRect &bounds);
inline EffectRegion PolygonRegion(const std::vector<QPoint> &points, const QRect &bounds)
{
    return PolygonRegion(points.data(), int(points.size()), bounds);
}

// The triangle (X1, Y1), (X2, Y2), (X3, Y3), winding fill.
EffectRegion TriangleRegion(int x1, int y1, int x2, int y2, int x3, int y3, const QRect &bounds);

// The union, for c and d from 0 to n, of the right triangles (d w - a, c h - b),
// (d w + a, c h - b), (d w - a, c h + b): a grid of triangles whose right angles point to
// the top left. Built row by row from the fact that all triangles of the grid share their
// left edges and their slope, so a row needs only the longest run that any of them has.
EffectRegion TriangleGridRegion(int n, int w, int h, int a, int b, const QRect &bounds);

// The union, for c and d from 0 to n, of the rectangles (d w - a, c h - b, d w + a, c h + b).
EffectRegion RectGridRegion(int n, int w, int h, int a, int b, const QRect &bounds);

// The polygon of the centre (cx, cy) and count points on the circle of radius r, the i-th
// (i = 1..count) at angle start + (i - 1) * (end - start) / count; the last point lies one
// angular step short of end. count <= 0 gives an empty region.
EffectRegion SectorRegion(int cx, int cy, int r, double startAngle, double endAngle, int count, const QRect &bounds);

// The rectangle (x1, y1, x2, y2) with its corners rounded by quarter ellipses ellipseWidth
// wide and ellipseHeight high (each cut to the rectangle's own width and height). A
// rectangle given with its corners swapped is taken in order.
EffectRegion RoundRectRegion(int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight, const QRect &bounds);

// Bars 5 pixels thick on a 10-pixel pitch growing over (0, 0, W, H): rows of length lr in
// rowMode 0..5, then columns of length lc in colMode 0..5 (0 adds none). snap completes a
// bar that is closer to the far edge than snap.
EffectRegion BarsRegion(int lr, int lc, int w, int h, int snap, int rowMode, int colMode);

// Ragged bands every 5 pixels, their ends moved by numbers drawn from Random.
// rowMode/colMode: 0 none, 1 from the right (bottom), 2 from the left (top), 3 out from the
// centre line, 4 in from both sides.
EffectRegion ShredRegion(int lr, int lc, int w, int h, int rowMode, int colMode, EffectRandom &Random);

// A solid part of length lr (lc) and, beyond its edge, a fringe of square cells present at
// random (drawn from Random). rowMode/colMode: 0 none, 1 from the right (bottom), 2 from the
// left (top).
EffectRegion SpeckleRegion(int lr, int lc, int w, int h, int rowMode, int colMode, EffectRandom &Random);
