/*
 * Builds effect regions (sorted spans per band of rows, handed to a RegionWriter) from rectangles,
 * polygons, rounded rectangles, grids of triangles or rectangles, sectors, bars, shreds and
 * speckles. RectUnion collects clipped rectangles and sweeps their distinct top and bottom edges
 * into bands. ShapeUnion collects one-row spans from the rasterizers and buckets them by row. The
 * polygon and rounded-rectangle rasterizers report real-valued run ends per row, sampled at pixel
 * centres, which pixelEdge turns into columns. Every builder here hands its bands to the writer in
 * increasing row order, and the random builders draw from EffectRandom in a fixed order, so the
 * draws decide the shape.
 */
#include "effects/RegionBuilders.h"

#include "effects/EffectMath.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Pixel columns whose centres lie in [left, right): from ceil(left - 0.5) to
// ceil(right - 0.5), exclusive.
inline int pixelEdge(double x)
{
    // ceil(x - 0.5) is the first column whose centre x + 0.5 is at least x: 2.5 gives 2 (centre
    // 2.5 included), 2.6 gives 3. Clamping to half the int range keeps the conversion in range for
    // very large values.
    const double v = std::ceil(x - 0.5);
    if (v < double(INT_MIN / 2)) return INT_MIN / 2;
    if (v > double(INT_MAX / 2)) return INT_MAX / 2;
    return int(v);
}

// The union of the intervals [k * pitch - half, k * pitch + half) for k = 0..n, cut to
std::vector<RegionSpan> periodicSpans(int n, int pitch, int half, int lo, int hi)
{
    std::vector<RegionSpan> out;
    // Intervals are cut to [lo, hi), and empty ones are skipped. With pitch never negative
    // (RectGridRegion rejects negatives), they arrive in left order. Example: n 2, pitch 10, half
    // 3, lo 0, hi 100 gives [0,3), [7,13), [17,23).
    for (int k = 0; k <= n; ++k) {
        const int l = std::max(k * pitch - half, lo);
        const int r = std::min(k * pitch + half, hi);
        if (l >= r) continue;
        AppendSpan(out, l, r);
        // With pitch 0 every interval is the same, so one pass is enough.
        if (pitch == 0) break;
    }
    return out;
}

// Merges spans sorted by left into disjoint, non-touching spans.
void mergeSorted(std::vector<RegionSpan> &spans)
{
    if (spans.empty()) return;
    // spans must be sorted by left. out is the last kept span; each next span either extends it or
    // starts a new one. The <= joins touching spans: [0,3), [3,5), [7,9) become [0,5), [7,9).
    std::size_t out = 0;
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].left <= spans[out].right) {
            spans[out].right = std::max(spans[out].right, spans[i].right);
        } else {
            spans[++out] = spans[i];
        }
    }
    spans.resize(out + 1);
}

// One non-horizontal polygon side, stored top to bottom. dir is +1 when the side runs down (first
// point higher) and -1 when it runs up, giving the winding contribution. top and bottom are
// already clipped to the requested rows.
struct Edge {
    double x0, y0, x1, y1; // y0 < y1
    int top, bottom;       // pixel rows [top, bottom) whose centres the edge crosses
    int dir;
};

// Where an active edge meets the current row's centre line, with that edge's winding direction.
struct Crossing {
    double x;
    int dir;
};

// Calls sink(y, left, right) for every row of the polygon within [rowFrom, rowTo), with the
// real-valued ends of each inside run (winding number not zero).
template <typename Sink> void rasterizePolygon(const QPoint *points, int count, int rowFrom, int rowTo, Sink sink)
{
    // Fewer than three points enclose nothing.
    if (count < 3 || rowFrom >= rowTo) return;
    std::vector<Edge> edges;
    edges.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QPoint p = points[i];
        const QPoint q = points[(i + 1) % count];
        // A horizontal side never satisfies y0 <= y + 0.5 < y1, so it meets no row centre.
        if (p.y() == q.y()) continue;
        Edge e;
        if (p.y() < q.y()) {
            e = {double(p.x()), double(p.y()), double(q.x()), double(q.y()), 0, 0, 1};
        } else {
            e = {double(q.x()), double(q.y()), double(p.x()), double(p.y()), 0, 0, -1};
        }
        // Row y is crossed when y0 <= y + 0.5 < y1; with integer ends: y0 <= y < y1.
        e.top = std::max(int(e.y0), rowFrom);
        e.bottom = std::min(int(e.y1), rowTo);
        if (e.top < e.bottom) edges.push_back(e);
    }
    if (edges.empty()) return;
    // Sorting by top lets the sweep add edges in order through `next` rather than scanning them
    // all each row.
    std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.top < b.top; });
    const int first = edges.front().top;
    int last = first;
    for (const Edge &e : edges) last = std::max(last, e.bottom);

    std::vector<const Edge *> active;
    std::vector<Crossing> crossings;
    std::size_t next = 0;
    for (int y = first; y < last; ++y) {
        // Edges whose last crossed row lies above y leave the active list before those starting at
        // y join it.
        active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge *e) { return e->bottom <= y; }),
                     active.end());
        while (next < edges.size() && edges[next].top <= y) active.push_back(&edges[next++]);
        if (active.empty()) continue;
        const double yc = y + 0.5;
        crossings.clear();
        for (const Edge *e : active) {
            // Linear interpolation at the row centre: edge (0,0)-(10,10) on row 4 (yc 4.5) crosses
            // at x 4.5.
            const double x = e->x0 + (yc - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0);
            crossings.push_back({x, e->dir});
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing &a, const Crossing &b) { return a.x < b.x; });
        // Nonzero winding: a run opens when the count leaves zero and closes when it returns.
        // Crossings are sorted, so each row's runs come left to right and do not overlap, though
        // they may touch.
        int winding = 0;
        double start = 0;
        for (const Crossing &c : crossings) {
            const int before = winding;
            winding += c.dir;
            if (before == 0 && winding != 0)
                start = c.x;
            else if (before != 0 && winding == 0)
                sink(y, start, c.x);
        }
    }
}

// Row extents of a rounded rectangle; calls sink(y, left, right) for the rows in
// [rowFrom, rowTo).
template <typename Sink>
void rasterizeRoundRect(int x1, int y1, int x2, int y2, int ew, int eh, int rowFrom, int rowTo, Sink sink)
{
    // Corners may come in either order; they are normalised before the empty check.
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2) return;
    const double w = double(x2) - x1;
    const double h = double(y2) - y1;
    // Corner ellipse sizes are taken as absolute values, capped at the rectangle's side and halved
    // into radii.
    const double rx = std::clamp(double(std::abs(ew)), 0.0, w) / 2;
    const double ry = std::clamp(double(std::abs(eh)), 0.0, h) / 2;
    const int from = std::max(y1, rowFrom);
    const int to = std::min(y2, rowTo);
    for (int y = from; y < to; ++y) {
        double dx = 0;
        if (rx > 0 && ry > 0) {
            const double yc = y + 0.5;
            double dy = 0;
            // dy is how far the row centre lies into the top or bottom corner band, as a fraction
            // of ry. The inset dx follows the ellipse. Example: 0..20 square with ew = eh = 10: rx
            // = ry = 5; row 0 has yc 0.5, dy 0.9, dx = 5(1 - sqrt 0.19) ≈ 2.82, so ends
            // 2.82..17.18, which pixelEdge makes columns 3..17. Rows 5..14 get dx 0.
            if (yc < y1 + ry)
                dy = (y1 + ry - yc) / ry;
            else if (yc > y2 - ry)
                dy = (yc - (y2 - ry)) / ry;
            if (dy > 0) dx = rx * (1 - std::sqrt(std::max(0.0, 1 - dy * dy)));
        }
        sink(y, x1 + dx, x2 - dx);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// RectUnion

EffectRegion RectRegion(const QRect &r)
{
    RegionWriter writer;
    if (!r.isEmpty()) {
        // QRect's right() and bottom() are inclusive, so half-open edges use left + width and top
        // + height. An empty rectangle yields an empty region.
        const RegionSpan span{r.left(), r.left() + r.width()};
        writer.addBand(r.top(), r.top() + r.height(), &span, 1);
    }
    return writer.take();
}

// The bounds are stored as half-open edges; add() clips every rectangle to them.
RectUnion::RectUnion(const QRect &bounds)
    : m_bl(bounds.left()), m_bt(bounds.top()), m_br(bounds.left() + bounds.width()),
      m_bb(bounds.top() + bounds.height())
{
}

void RectUnion::add(int left, int top, int right, int bottom)
{
    left = std::max(left, m_bl);
    top = std::max(top, m_bt);
    right = std::min(right, m_br);
    bottom = std::min(bottom, m_bb);
    // Rectangles clipped to nothing are dropped. So every stored box lies inside the bounds with
    // top < bottom, which region() relies on when indexing rows by r.top - m_bt.
    if (right <= left || bottom <= top) return;
    m_rects.push_back({left, top, right, bottom});
}

EffectRegion RectUnion::region() const
{
    RegionWriter writer;
    if (m_rects.empty()) return writer.take();

    // Band edges: every distinct top and bottom, found by marking rows of the bounds.
    const int rows = m_bb - m_bt;
    // rows + 1 entries, since a bottom can equal the lower bound.
    std::vector<unsigned char> isEdge(std::size_t(rows) + 1, 0);
    std::vector<int> perTop(std::size_t(rows) + 1, 0);
    for (const Box &r : m_rects) {
        isEdge[std::size_t(r.top - m_bt)] = 1;
        isEdge[std::size_t(r.bottom - m_bt)] = 1;
        ++perTop[std::size_t(r.top - m_bt)];
    }
    std::vector<int> edges;
    for (int i = 0; i <= rows; ++i)
        if (isEdge[std::size_t(i)]) edges.push_back(m_bt + i);

    // Rectangles in the order they enter the sweep: by top (a stable counting sort keeps
    // the order they were added in, which is mostly left to right already), then by left.
    int sum = 0;
    // Exclusive prefix sum turns the counts per top into start offsets: counts 2,0,1,0 become
    // 0,2,2,3. No box has top at the last entry, so perTop[i + 1] also serves as the end of group
    // i.
    for (int &c : perTop) {
        const int n = c;
        c = sum;
        sum += n;
    }
    std::vector<Box> byTop(m_rects.size());
    {
        std::vector<int> fill(perTop);
        // The copy `fill` advances while perTop keeps the group starts for the next loop.
        for (const Box &r : m_rects) byTop[std::size_t(fill[std::size_t(r.top - m_bt)]++)] = r;
    }
    const auto byLeft = [](const Box &a, const Box &b) { return a.left < b.left; };
    for (int i = 0; i < rows; ++i) {
        const auto from = byTop.begin() + perTop[std::size_t(i)];
        const auto to = byTop.begin() + perTop[std::size_t(i) + 1];
        // Each group of equal tops is sorted by left, as std::merge below requires.
        if (to - from > 1 && !std::is_sorted(from, to, byLeft)) std::sort(from, to, byLeft);
    }

    // The rectangles that cover the current band, kept sorted by their left edge. The
    // rectangles entering at a band edge arrive sorted and are merged in one pass.
    std::vector<Box> active, merged;
    std::vector<RegionSpan> spans;
    std::size_t next = 0;
    // No box starts or ends strictly inside [edges[k], edges[k+1]), so one set of spans holds for
    // the whole band.
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        const int top = edges[k];
        const int bottom = edges[k + 1];
        active.erase(std::remove_if(active.begin(), active.end(), [top](const Box &r) { return r.bottom <= top; }),
                     active.end());
        const std::size_t from = next;
        while (next < byTop.size() && byTop[next].top <= top) ++next;
        if (next > from) {
            // Merging keeps `active` sorted by left, so AppendSpan receives spans in left order.
            merged.resize(active.size() + (next - from));
            std::merge(active.begin(), active.end(), byTop.begin() + std::ptrdiff_t(from),
                       byTop.begin() + std::ptrdiff_t(next), merged.begin(), byLeft);
            active.swap(merged);
        }
        // Gaps between rectangles produce no band.
        if (active.empty()) continue;
        spans.clear();
        for (const Box &r : active) AppendSpan(spans, r.left, r.right);
        writer.addBand(top, bottom, spans.data(), int(spans.size()));
    }
    return writer.take();
}

// ---------------------------------------------------------------------------------------
// ShapeUnion

ShapeUnion::ShapeUnion(const QRect &bounds)
    : m_bl(bounds.left()), m_bt(bounds.top()), m_br(bounds.left() + bounds.width()),
      m_bb(bounds.top() + bounds.height())
{
}

void ShapeUnion::addSpan(int y, double left, double right)
{
    // Real run ends become columns and are clipped to the horizontal bounds. The rasterizers pass
    // only rows inside the vertical bounds, which region() relies on for indexing.
    const int l = std::max(pixelEdge(left), m_bl);
    const int r = std::min(pixelEdge(right), m_br);
    if (l < r) m_spans.push_back({y, l, r});
}

void ShapeUnion::addPolygon(const QPoint *points, int count)
{
    rasterizePolygon(points, count, m_bt, m_bb, [this](int y, double l, double r) { addSpan(y, l, r); });
}

void ShapeUnion::addRoundRect(int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight)
{
    rasterizeRoundRect(x1, y1, x2, y2, ellipseWidth, ellipseHeight, m_bt, m_bb,
                       [this](int y, double l, double r) { addSpan(y, l, r); });
}

void ShapeUnion::addRect(int left, int top, int right, int bottom)
{
    left = std::max(left, m_bl);
    right = std::min(right, m_br);
    if (right <= left) return;
    // One span per row of the clipped rectangle, so a tall rectangle adds many spans.
    for (int y = std::max(top, m_bt); y < std::min(bottom, m_bb); ++y) m_spans.push_back({y, left, right});
}

EffectRegion ShapeUnion::region() const
{
    RegionWriter writer;
    if (m_spans.empty()) return writer.take();
    // Bucket the spans by row (counting sort), then sort and merge each row.
    const int rows = m_bb - m_bt;
    std::vector<int> start(std::size_t(rows) + 1, 0);
    // Counting sort: each row's count goes one slot ahead, and the prefix sum makes start[i] the
    // first index of row i. Spans in rows 0,0,2 give start 0,2,2,3.
    for (const RowSpan &s : m_spans) ++start[std::size_t(s.y - m_bt) + 1];
    for (int i = 0; i < rows; ++i) start[i + 1] += start[i];
    std::vector<RegionSpan> sorted(m_spans.size());
    {
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (const RowSpan &s : m_spans) sorted[fill[s.y - m_bt]++] = {s.left, s.right};
    }
    std::vector<RegionSpan> row;
    for (int i = 0; i < rows; ++i) {
        if (start[i] == start[i + 1]) continue;
        row.assign(sorted.begin() + start[i], sorted.begin() + start[i + 1]);
        // A single span needs no sorting or merging; several may overlap, since they come from
        // different shapes.
        if (row.size() > 1) {
            const auto byLeft = [](const RegionSpan &a, const RegionSpan &b) { return a.left < b.left; };
            if (!std::is_sorted(row.begin(), row.end(), byLeft)) std::sort(row.begin(), row.end(), byLeft);
            mergeSorted(row);
        }
        writer.addBand(m_bt + i, m_bt + i + 1, row.data(), int(row.size()));
    }
    return writer.take();
}

// ---------------------------------------------------------------------------------------
// Shapes

EffectRegion PolygonRegion(const QPoint *points, int count, const QRect &bounds)
{
    // One polygon yields sorted, disjoint runs per row; only touching runs need joining.
    RegionWriter writer;
    const int bl = bounds.left();
    const int br = bounds.left() + bounds.width();
    std::vector<RegionSpan> row;
    // INT_MIN is never a real row, so the first run always starts a new row, and flushing the
    // empty row adds nothing.
    int rowY = INT_MIN;
    auto flush = [&] {
        if (!row.empty()) writer.addBand(rowY, rowY + 1, row.data(), int(row.size()));
        row.clear();
    };
    rasterizePolygon(points, count, bounds.top(), bounds.top() + bounds.height(), [&](int y, double l, double r) {
        if (y != rowY) {
            flush();
            rowY = y;
        }
        const int left = std::max(pixelEdge(l), bl);
        const int right = std::min(pixelEdge(r), br);
        // Runs clipped away by the horizontal bounds are dropped.
        if (left >= right) return;
        AppendSpan(row, left, right);
    });
    // The last row is still buffered after the rasterizer returns.
    flush();
    return writer.take();
}

EffectRegion TriangleRegion(int x1, int y1, int x2, int y2, int x3, int y3, const QRect &bounds)
{
    const QPoint points[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
    return PolygonRegion(points, 3, bounds);
}

// The grid holds (n + 1)² right triangles, with corners (d w - a, c h - b), (d w + a, c h - b) and
// (d w - a, c h + b): legs 2a across and 2b down from the top-left corner.
EffectRegion TriangleGridRegion(int n, int w, int h, int a, int b, const QRect &bounds)
{
    if (n < 0 || a == 0 || b == 0) return {}; // triangles with a leg of length 0 cover nothing
    // With any negative size the triangles can flip or overlap unevenly, so each one is rasterized
    // on its own and merged.
    if (a < 0 || b < 0 || w < 0 || h < 0) {
        // Flat or turned-over triangles: the plain union handles every shape.
        ShapeUnion u(bounds);
        for (int c = n; c >= 0; --c)
            for (int d = n; d >= 0; --d) {
                const QPoint points[3] = {{d * w - a, c * h - b}, {d * w + a, c * h - b}, {d * w - a, c * h + b}};
                u.addPolygon(points, 3);
            }
        return u.region();
    }
    RegionWriter writer;
    const int bl = bounds.left();
    const int br = bounds.left() + bounds.width();
    const int top = bounds.top();
    const int bottom = bounds.top() + bounds.height();
    std::vector<RegionSpan> row;
    for (int y = top; y < bottom; ++y) {
        // Longest run in this row: each triangle of grid row c covers the rows
        // [c h - b, c h + b) from its left edge to its hypotenuse, sampled at the pixel centre
        // exactly as the polygon fill does.
        int longest = 0;
        const double yc = y + 0.5;
        // Grid rows with c h - b <= y < c h + b (all of them, alike, when h is 0).
        int cFirst = 0, cLast = 0;
        if (h > 0) {
            // cFirst is the smallest c with y < c h + b and cLast the largest with c h - b <= y,
            // both clipped to 0..n. With h 0 every grid row coincides, so c 0 stands for all.
            cFirst = std::max(int(FloorDiv(y - b, h)) + 1, 0);
            cLast = std::min(int(FloorDiv(y + b, h)), n);
        }
        for (int c = cFirst; c <= cLast; ++c) {
            const int y0 = c * h - b;
            if (y < y0 || y >= y0 + 2 * b) continue;
            // t is the hypotenuse's offset at the row centre from the right corner, so 2a + t is
            // the run length from the left edge. Since that edge is an integer, pixelEdge of the
            // length gives the pixel count. Example: a = b = 4 on the triangle's first row: t =
            // -0.5, length 7.5, run 7 pixels.
            const double t = (yc - y0) * (-2.0 * a) / (2.0 * b);
            // Every triangle in a grid column starts at the same left edge, so only the longest
            // run over overlapping grid rows matters.
            longest = std::max(longest, pixelEdge(2.0 * a + t));
        }
        if (longest <= 0) continue;
        row.clear();
        // Neighbouring runs touch or overlap, so the row is one span from the first left edge to
        // the last run's end.
        if (w == 0 || longest >= w) {
            // The runs of one row touch or coincide: one span.
            row.push_back({std::max(-a, bl), std::min(n * w - a + longest, br)});
        } else {
            for (int d = 0; d <= n; ++d) {
                const int l = d * w - a;
                // Runs go left to right, so once one starts past the right bound none of the rest
                // can be inside.
                if (l >= br) break;
                const int r = l + longest;
                if (r <= bl) continue;
                row.push_back({std::max(l, bl), std::min(r, br)});
            }
        }
        // Only the single-span case can be clipped to nothing; the loop keeps only runs that meet
        // the bounds.
        if (!row.empty() && row.front().left >= row.front().right) row.erase(row.begin());
        if (!row.empty()) writer.addBand(y, y + 1, row.data(), int(row.size()));
    }
    return writer.take();
}

EffectRegion RectGridRegion(int n, int w, int h, int a, int b, const QRect &bounds)
{
    // Negative a or b give no intervals in periodicSpans, so they also produce an empty region.
    if (n < 0 || w < 0 || h < 0) return {};
    // Every grid row has the same columns, so the union is the product of the rows covered
    // by some grid row and the columns covered by some grid column.
    const std::vector<RegionSpan> columns = periodicSpans(n, w, a, bounds.left(), bounds.left() + bounds.width());
    const std::vector<RegionSpan> rows = periodicSpans(n, h, b, bounds.top(), bounds.top() + bounds.height());
    RegionWriter writer;
    if (columns.empty()) return writer.take();
    // Each covered row range becomes one band carrying the same columns. Example: n 1, w = h = 10,
    // a = b = 2, bounds 0..20: bands [0,2) and [8,12), each with spans [0,2) and [8,12).
    for (const RegionSpan &r : rows) writer.addBand(r.left, r.right, columns.data(), int(columns.size()));
    return writer.take();
}

EffectRegion SectorRegion(int cx, int cy, int r, double startAngle, double endAngle, int count, const QRect &bounds)
{
    if (count <= 0) return {};
    std::vector<QPoint> points;
    points.reserve(std::size_t(count) + 1);
    points.emplace_back(cx, cy);
    for (int i = 1; i <= count; ++i) {
        // Angles are in radians. Vertex i sits at startAngle plus i - 1 steps of (endAngle -
        // startAngle) / count: count 4 from 0 to π gives 0, π/4, π/2 and 3π/4. With count 1 the
        // polygon has two points and fills nothing.
        const double a = startAngle + (i - 1) * (endAngle - startAngle) / count;
        points.emplace_back(cx + int(std::nearbyint(r * std::cos(a))), cy + int(std::nearbyint(r * std::sin(a))));
    }
    return PolygonRegion(points, bounds);
}

EffectRegion RoundRectRegion(int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight, const QRect &bounds)
{
    RegionWriter writer;
    const int bl = bounds.left();
    const int br = bounds.left() + bounds.width();
    rasterizeRoundRect(x1, y1, x2, y2, ellipseWidth, ellipseHeight, bounds.top(), bounds.top() + bounds.height(),
                       [&](int y, double l, double r) {
                           // Each row is one span, so rows are written directly as one-row bands.
                           const RegionSpan span{std::max(pixelEdge(l), bl), std::min(pixelEdge(r), br)};
                           if (span.left < span.right) writer.addBand(y, y + 1, &span, 1);
                       });
    return writer.take();
}

// ---------------------------------------------------------------------------------------
// Bars, shreds and speckles

EffectRegion BarsRegion(int lr, int lc, int w, int h, int snap, int rowMode, int colMode)
{
    // All bars go through a union bounded to w by h, so bars reaching past the picture are
    // clipped.
    RectUnion u(QRect(0, 0, std::max(w, 0), std::max(h, 0)));
    if (w <= 0 || h <= 0) return u.region();

    if (rowMode >= 1 && rowMode <= 5) {
        // Once lr exceeds w, the stripes [i - 5, i) are full width and the others grow by lr - w
        // from the right (modes 1 and 4) or the left (2 and 5). Mode 3 shows only the full
        // stripes.
        if (lr > w) {
            for (int i = 5; i < h + 5; i += 10) {
                u.add(0, i - 5, w, i);
                if (rowMode == 1 || rowMode == 4)
                    u.add(2 * w - lr, i, w, i + 5);
                else if (rowMode == 2 || rowMode == 5)
                    u.add(0, i, lr - w, i + 5);
            }
        } else {
            // Within snap of the full width, the bars jump to full width.
            if (w < lr + snap) lr = w;
            for (int i = 0; i < h + 5; i += 10) {
                if (rowMode == 1 || rowMode == 5) {
                    u.add(w - lr, i, w, i + 5);
                } else if (rowMode == 2 || rowMode == 4) {
                    u.add(0, i, lr, i + 5);
                } else {
                    u.add(0, i + 5, lr, i + 10);
                    u.add(w - lr, i, w, i + 5);
                }
            }
        }
    }

    if (colMode >= 1 && colMode <= 5) {
        // The same scheme with columns: lc against h, 10-column period, 5-column bars.
        if (lc > h) {
            for (int j = 5; j < w + 5; j += 10) {
                u.add(j - 5, 0, j, h);
                if (colMode == 1 || colMode == 4)
                    u.add(j, 2 * h - lc, j + 5, h);
                else if (colMode == 2 || colMode == 5)
                    u.add(j, 0, j + 5, lc - h);
            }
        } else {
            if (h < lc + snap) lc = h;
            for (int j = 0; j < w + 5; j += 10) {
                if (colMode == 1 || colMode == 5) {
                    u.add(j, h - lc, j + 5, h);
                } else if (colMode == 2 || colMode == 4) {
                    u.add(j, 0, j + 5, lc);
                } else {
                    u.add(j, h - lc, j + 5, h);
                    u.add(j + 5, 0, j + 10, lc);
                }
            }
        }
    }
    return u.region();
}

namespace {

// One direction of the shred: bands 5 pixels apart across `extent`, each reaching `len`
// into `side` from the end the mode names, with a ragged edge of random depth.
// add(from, to, t, b) adds the band's span from..to along the side, t..b across it.
template <typename Add> void shredBands(int len, int side, int extent, int mode, EffectRandom &random, Add add)
{
    // Jitter only while the band has not reached the full side; at full length j is 0, so the
    // bands are straight.
    const int j = len < side ? side / 7 : 0;
    for (int t = 0; t < extent; t += 5) {
        // Bands start every 5 along the extent but are 5 + extent % 5 thick: extent 12 gives
        // [0,7), [5,12), [10,17), the last clipped by the union.
        const int b = t + 5 + extent % 5;
        const int r1 = random.next(j);
        const int r2 = random.next(j);
        // Modes 1 and 2 draw two numbers per band, while modes 3 and 4 draw four. Mode 3 grows two
        // halves that meet at the middle; any other mode grows from both ends towards the middle.
        switch (mode) {
        case 1: add(side - len + r1 - r2, side, t, b); break;
        case 2: add(0, len + r1 - r2, t, b); break;
        case 3: {
            const int r3 = random.next(j);
            const int r4 = random.next(j);
            add((side - len + r1 - r2) / 2, side / 2, t, b);
            add(side / 2, (side + len + r3 - r4) / 2, t, b);
            break;
        }
        default: {
            const int r3 = random.next(j);
            const int r4 = random.next(j);
            add(side - (len + r1 - r2) / 2, side, t, b);
            add(0, (len + r3 - r4) / 2, t, b);
            break;
        }
        }
    }
}

} // namespace

EffectRegion ShredRegion(int lr, int lc, int w, int h, int rowMode, int colMode, EffectRandom &Random)
{
    RectUnion u(QRect(0, 0, std::max(w, 0), std::max(h, 0)));
    if (w <= 0 || h <= 0) return u.region();
    // Rows are shredded before columns from the same generator, so this order decides which draws
    // each pass gets.
    if (rowMode >= 1 && rowMode <= 4)
        shredBands(lr, w, h, rowMode, Random, [&](int from, int to, int t, int b) { u.add(from, t, to, b); });
    if (colMode >= 1 && colMode <= 4)
        shredBands(lc, h, w, colMode, Random, [&](int from, int to, int t, int b) { u.add(t, from, b, to); });
    return u.region();
}

namespace {

// Cell layout of the speckled fringe ahead of the solid part.
struct Fringe {
    int size;  // cell side
    int cells; // cells across the fringe
    int near;  // cells in the near zone
};

Fringe speckleFringe(int length, int side)
{
    // Example: side 400 gives a fringe 40 wide, cells of 2, 20 cells and 15 near; side 4000 gives
    // cells of 20, again 20 and 15. When length reaches the side the fringe is 0, leaving no
    // cells.
    const int f = length < side ? side / 10 : 0;
    const int s = std::max(f / 20, 2);
    return {s, f / s, ((3 * f) / s) / 4};
}

} // namespace

EffectRegion SpeckleRegion(int lr, int lc, int w, int h, int rowMode, int colMode, EffectRandom &Random)
{
    RectUnion u(QRect(0, 0, std::max(w, 0), std::max(h, 0)));
    if (w <= 0 || h <= 0) return u.region();

    if (rowMode == 1 || rowMode == 2) {
        const Fringe f = speckleFringe(lr, w);
        const int s = f.size;
        // Strips are s thick but step s / 2, so neighbours overlap by half. s is at least 2, so
        // the step is at least 1.
        for (int t = 0; t < h; t += s / 2) {
            if (rowMode == 1)
                u.add(w - lr, t, w, t + s);
            else
                u.add(0, t, lr, t + s);
            // Cells are drawn from the outermost inwards, one draw each. Cell i lies i cells
            // beyond the solid edge. Near cells are kept on a draw of 0 or 1, far ones only on 0.
            for (int i = f.cells; i >= 1; --i) {
                const int limit = i <= f.near ? 1 : 0;
                if (Random.next(i) > limit) continue;
                if (rowMode == 1)
                    u.add(w - lr - s * i, t, w - lr - s * i + s, t + s);
                else
                    u.add(lr + s * i - s, t, lr + s * i, t + s);
            }
        }
    }

    // Columns use the same scheme with lc against h, after the row pass has drawn its numbers.
    if (colMode == 1 || colMode == 2) {
        const Fringe f = speckleFringe(lc, h);
        const int s = f.size;
        for (int t = 0; t < w; t += s / 2) {
            if (colMode == 1)
                u.add(t, h - lc, t + s, h);
            else
                u.add(t, 0, t + s, lc);
            for (int i = f.cells; i >= 1; --i) {
                const int limit = i <= f.near ? 1 : 0;
                if (Random.next(i) > limit) continue;
                if (colMode == 1)
                    u.add(t, h - lc - s * i, t + s, h - lc - s * i + s);
                else
                    u.add(t, lc + s * i - s, t + s, lc + s * i);
            }
        }
    }
    return u.region();
}
