#pragma once
// Clip regions of the region effects and their set operations.
//
// A region is kept the way it is drawn: horizontal bands (runs of rows that share the
// same spans), each with its sorted, disjoint, non-touching spans [left, right). Drawing
// through a region (RegionDraw.h) copies those spans row by row straight from the picture
// into the screen, so a region of a few thousand rectangles costs about as much as the
// pixels it covers.
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <vector>

struct RegionSpan {
    int left;
    int right; // exclusive
    bool operator==(const RegionSpan &) const = default;
};

struct RegionBand {
    int top;
    int bottom; // exclusive
    int first;  // index of the band's first span
    int count;  // number of spans, at least 1
};

class EffectRegion {
public:
    EffectRegion() = default;

    bool isEmpty() const { return m_bands.empty(); }
    bool contains(int x, int y) const;
    // Number of pixels in the region.
    std::int64_t area() const;
    // Smallest rectangle holding the region (empty for an empty region).
    QRect boundingRect() const;

    const std::vector<RegionBand> &bands() const { return m_bands; }
    const std::vector<RegionSpan> &spans() const { return m_spans; }

    // One rectangle per band and span; they do not overlap.
    std::vector<QRect> rects() const;
    QRegion toQRegion() const;

    EffectRegion united(const EffectRegion &other) const;
    EffectRegion intersected(const EffectRegion &other) const;
    EffectRegion xored(const EffectRegion &other) const;
    EffectRegion subtracted(const EffectRegion &other) const;

    bool operator==(const EffectRegion &other) const;

private:
    friend class RegionWriter;
    std::vector<RegionBand> m_bands;
    std::vector<RegionSpan> m_spans;
};

// Appends bands from top to bottom; merges a band into the one above it when they touch
// and have the same spans. Spans given to addBand must be sorted, disjoint and must not
// touch; an empty list adds nothing.
class RegionWriter {
public:
    void addBand(int top, int bottom, const RegionSpan *spans, int count);
    EffectRegion take();

private:
    EffectRegion m_region;
};

// Appends [left, right) to spans kept in left order, joining it to the last span when they
// touch or overlap.
inline void AppendSpan(std::vector<RegionSpan> &spans, int left, int right)
{
    if (!spans.empty() && left <= spans.back().right)
        spans.back().right = spans.back().right > right ? spans.back().right : right;
    else
        spans.push_back({left, right});
}
