/*
 * Set operations and queries on regions stored as bands of rows with sorted spans. combineRegions
 * walks both operands' bands from top to bottom, cutting the rows at every band edge of either
 * side; for each run of rows it either takes one side's spans unchanged or merges the two span
 * lists with combineSpans. Results go through RegionWriter, which joins touching bands with equal
 * spans, so every result keeps the same form as its inputs. Point lookups use binary search, first
 * over bands, then over the spans of the band found.
 */
#include "effects/EffectRegion.h"

#include <algorithm>
#include <climits>

namespace {

// Edge value of an exhausted span list or a missing band, so that std::min always picks a real
// edge first.
constexpr int kFar = INT_MAX;

// Combines two span lists (sorted, disjoint, not touching) under a set operation.
template <typename Op>
void combineSpans(const RegionSpan *a, int na, const RegionSpan *b, int nb, Op op, std::vector<RegionSpan> &out)
{
    out.clear();
    int i = 0, j = 0;
    bool inA = false, inB = false;
    int start = 0;
    for (;;) {
        // The next edge of a side is its span's right end while inside it, else its left end.
        const int xa = i < na ? (inA ? a[i].right : a[i].left) : kFar;
        const int xb = j < nb ? (inB ? b[j].right : b[j].left) : kFar;
        const int x = std::min(xa, xb);
        if (x == kFar) break;
        // The set operation is evaluated before and after toggling at x; an output span starts or
        // ends only where the result changes.
        const bool before = op(inA, inB);
        // Edges of both sides at the same x toggle together: under union, a [0,5) and b [5,9) give
        // one span [0,9), since the result stays true at 5.
        if (xa == x) {
            if (inA) ++i;
            inA = !inA;
        }
        if (xb == x) {
            if (inB) ++j;
            inB = !inB;
        }
        const bool after = op(inA, inB);
        if (!before && after) {
            start = x;
        } else if (before && !after) {
            // A span starting where the previous output span ended is joined to it, so output
            // spans never touch.
            if (!out.empty() && out.back().right == start)
                out.back().right = x;
            else
                out.push_back({start, x});
        }
    }
}

template <typename Op> EffectRegion combineRegions(const EffectRegion &a, const EffectRegion &b, Op op)
{
    RegionWriter writer;
    const auto &ab = a.bands();
    const auto &bb = b.bands();
    const RegionSpan *as = a.spans().data();
    const RegionSpan *bs = b.spans().data();
    std::vector<RegionSpan> merged;
    std::size_t ia = 0, ib = 0;
    // Rows above y are done.
    int y = INT_MIN;
    while (ia < ab.size() || ib < bb.size()) {
        const RegionBand *ba = ia < ab.size() ? &ab[ia] : nullptr;
        const RegionBand *bbp = ib < bb.size() ? &bb[ib] : nullptr;
        const int aTop = ba ? ba->top : kFar;
        const int bTop = bbp ? bbp->top : kFar;
        int start = y;
        // In a gap above both next bands, skip to the nearest top.
        if (start < aTop && start < bTop) start = std::min(aTop, bTop);
        const bool inA = ba && ba->top <= start;
        const bool inB = bbp && bbp->top <= start;
        // The run ends at the next edge of either side: the bottom of a band it is in, or the top
        // of one it has not reached. For a [0,10) and b [4,8) the runs are 0..4 (a only), 4..8
        // (both) and 8..10 (a only).
        int end = kFar;
        if (ba) end = std::min(end, inA ? ba->bottom : ba->top);
        if (bbp) end = std::min(end, inB ? bbp->bottom : bbp->top);
        const RegionSpan *sa = inA ? as + ba->first : nullptr;
        const RegionSpan *sb = inB ? bs + bbp->first : nullptr;
        const int na = inA ? ba->count : 0, nb = inB ? bbp->count : 0;
        // Rows of one side only, or where both have the same spans (a shape and what it grew
        // from share most rows), give that side's spans or none without a merge.
        if (!inB) {
            // Union and subtraction keep a's spans here; intersection and xor keep them only by
            // their op.
            if (op(true, false)) writer.addBand(start, end, sa, na);
        } else if (!inA) {
            if (op(false, true)) writer.addBand(start, end, sb, nb);
        } else if (na == nb && std::equal(sa, sa + na, sb)) {
            if (op(true, true)) writer.addBand(start, end, sa, na);
        } else {
            combineSpans(sa, na, sb, nb, op, merged);
            writer.addBand(start, end, merged.data(), int(merged.size()));
        }
        y = end;
        // A band is left behind once the run has reached its bottom.
        if (ba && ba->bottom <= y) ++ia;
        if (bbp && bbp->bottom <= y) ++ib;
    }
    return writer.take();
}

} // namespace

// ---------------------------------------------------------------------------------------
// EffectRegion

bool EffectRegion::contains(int x, int y) const
{
    // The first band whose bottom lies below y; y is inside only if that band has also begun.
    auto it =
        std::upper_bound(m_bands.begin(), m_bands.end(), y, [](int v, const RegionBand &b) { return v < b.bottom; });
    if (it == m_bands.end() || it->top > y) return false;
    const RegionSpan *first = m_spans.data() + it->first;
    const RegionSpan *last = first + it->count;
    // The first span ending right of x; x is inside only if that span starts at or before it.
    auto s = std::upper_bound(first, last, x, [](int v, const RegionSpan &sp) { return v < sp.right; });
    return s != last && s->left <= x;
}

std::int64_t EffectRegion::area() const
{
    std::int64_t total = 0;
    for (const RegionBand &b : m_bands) {
        std::int64_t row = 0;
        for (int i = 0; i < b.count; ++i) row += m_spans[b.first + i].right - m_spans[b.first + i].left;
        // 64-bit, since a row width times band height can pass the int range.
        total += row * (b.bottom - b.top);
    }
    return total;
}

QRect EffectRegion::boundingRect() const
{
    if (m_bands.empty()) return {};
    int left = INT_MAX, right = INT_MIN;
    for (const RegionBand &b : m_bands) {
        // Spans are sorted, so a band's first span holds its leftmost column and its last span its
        // rightmost.
        left = std::min(left, m_spans[b.first].left);
        right = std::max(right, m_spans[b.first + b.count - 1].right);
    }
    // QRect's corner points are inclusive, hence the minus one on the exclusive ends.
    return QRect(QPoint(left, m_bands.front().top), QPoint(right - 1, m_bands.back().bottom - 1));
}

std::vector<QRect> EffectRegion::rects() const
{
    std::vector<QRect> out;
    out.reserve(m_spans.size());
    for (const RegionBand &b : m_bands)
        for (int i = 0; i < b.count; ++i) {
            const RegionSpan &s = m_spans[b.first + i];
            out.emplace_back(s.left, b.top, s.right - s.left, b.bottom - b.top);
        }
    return out;
}

QRegion EffectRegion::toQRegion() const
{
    const std::vector<QRect> r = rects();
    QRegion region;
    // The rectangles come in band order and do not overlap.
    region.setRects(r.data(), int(r.size()));
    return region;
}

// With an empty operand the result is a copy of one side or nothing: no merge needed.
EffectRegion EffectRegion::united(const EffectRegion &other) const
{
    if (isEmpty() || other.isEmpty()) return isEmpty() ? other : *this;
    return combineRegions(*this, other, [](bool a, bool b) { return a || b; });
}

EffectRegion EffectRegion::intersected(const EffectRegion &other) const
{
    if (isEmpty() || other.isEmpty()) return EffectRegion();
    return combineRegions(*this, other, [](bool a, bool b) { return a && b; });
}

EffectRegion EffectRegion::xored(const EffectRegion &other) const
{
    // With one side empty, xor equals the other side.
    if (isEmpty() || other.isEmpty()) return isEmpty() ? other : *this;
    return combineRegions(*this, other, [](bool a, bool b) { return a != b; });
}

EffectRegion EffectRegion::subtracted(const EffectRegion &other) const
{
    if (isEmpty() || other.isEmpty()) return *this;
    return combineRegions(*this, other, [](bool a, bool b) { return a && !b; });
}

bool EffectRegion::operator==(const EffectRegion &other) const
{
    if (m_bands.size() != other.m_bands.size()) return false;
    for (std::size_t i = 0; i < m_bands.size(); ++i) {
        const RegionBand &a = m_bands[i];
        const RegionBand &b = other.m_bands[i];
        if (a.top != b.top || a.bottom != b.bottom || a.count != b.count) return false;
        // Spans are compared by value; the first indices are storage positions and may differ.
        if (!std::equal(m_spans.begin() + a.first, m_spans.begin() + a.first + a.count,
                        other.m_spans.begin() + b.first))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// RegionWriter

void RegionWriter::addBand(int top, int bottom, const RegionSpan *spans, int count)
{
    // Empty bands or span lists add nothing.
    if (count <= 0 || bottom <= top) return;
    auto &bands = m_region.m_bands;
    auto &all = m_region.m_spans;
    if (!bands.empty()) {
        RegionBand &last = bands.back();
        // A band touching the last one with equal spans only lowers its bottom; the spans are not
        // stored again.
        if (last.bottom == top && last.count == count && std::equal(spans, spans + count, all.begin() + last.first)) {
            last.bottom = bottom;
            return;
        }
    }
    bands.push_back({top, bottom, int(all.size()), count});
    all.insert(all.end(), spans, spans + count);
}

EffectRegion RegionWriter::take()
{
    EffectRegion out = std::move(m_region);
    // Resets the writer so that it can build another region.
    m_region = EffectRegion();
    return out;
}
