#include "effects/FrameChanges.h"

#include "effects/EffectMath.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// The box of the pixels that differ. Columns l..r already hold a difference; a span that
// differs only widens them where it differs outside, so only its margins are scanned (memcmp
// passes over an equal margin far faster than a loop over its pixels).
struct Box {
    int top = -1, bottom = -1, l, r;
    QRect rect() const { return top < 0 ? QRect() : QRect(QPoint(l, top), QPoint(r, bottom)); }

    // Compares columns a..b-1 of row y; shown[i] and frame[i] are the pixels of column a + i.
    void compare(int y, const quint32 *shown, const quint32 *frame, int a, int b)
    {
        if (std::memcmp(shown, frame, size_t(b - a) * 4) == 0) return;
        if (const int e = std::min(b, l); a < e && std::memcmp(shown, frame, size_t(e - a) * 4) != 0)
            for (int x = a; x < e; ++x)
                if (shown[x - a] != frame[x - a]) {
                    l = x;
                    break;
                }
        if (const int st = std::max(a, r + 1);
            st < b && std::memcmp(shown + (st - a), frame + (st - a), size_t(b - st) * 4) != 0)
            for (int x = b - 1; x >= st; --x)
                if (shown[x - a] != frame[x - a]) {
                    r = x;
                    break;
                }
        top = top < 0 ? y : top;
        bottom = y;
    }
};

} // namespace

QRegion ChangedBoxes(const EffectRegion &Differ, const QRect &Area)
{
    constexpr int kStripe = 64, kGap = 64, kMaxClusters = 4, kMaxSpans = 1024;
    const auto &bands = Differ.bands();
    const auto &spans = Differ.spans();
    QRegion changed;
    std::vector<RegionSpan> clusters;
    std::vector<int> starts;
    size_t first = 0;   // the first band not boxed to its bottom yet
    int next = INT_MIN; // the rows above it are boxed
    while (first < bands.size()) {
        const int stripeTop = int(FloorDiv(std::max(bands[first].top, next), kStripe)) * kStripe;
        const int stripeEnd = stripeTop + kStripe;
        auto inStripe = [&](size_t b) { return b < bands.size() && bands[b].top < stripeEnd; };
        // The columns reached, by blocks of kGap: runs of reached blocks are clusters. Each
        // span adds one where its blocks start and takes it off after them. A stripe of very
        // many spans is one cluster: they reach everywhere anyway.
        int count = 0;
        for (size_t b = first; inStripe(b); ++b) count += bands[b].count;
        starts.assign(size_t(Area.width() + kGap - 1) / kGap + 1, 0);
        for (size_t b = first; inStripe(b) && count <= kMaxSpans; ++b)
            for (int i = bands[b].first; i < bands[b].first + bands[b].count; ++i) {
                const RegionSpan &span = spans[size_t(i)];
                ++starts[size_t(span.left - Area.left()) / kGap];
                --starts[size_t(span.right - 1 - Area.left()) / kGap + 1];
            }
        clusters.clear();
        int depth = 0;
        for (size_t k = 0; k < starts.size(); ++k) {
            const bool before = depth > 0;
            depth += starts[k];
            if (!before && depth > 0)
                clusters.push_back({Area.left() + int(k) * kGap, 0});
            else if (before && depth == 0)
                clusters.back().right = Area.left() + int(k) * kGap;
        }
        if (count > kMaxSpans || clusters.size() > size_t(kMaxClusters))
            clusters = {{Area.left(), Area.left() + Area.width()}};
        for (const RegionSpan &cluster : clusters) {
            QRect box;
            for (size_t b = first; inStripe(b); ++b) {
                const RegionBand &band = bands[b];
                const int y0 = std::max(band.top, stripeTop), y1 = std::min(band.bottom, stripeEnd);
                for (int i = band.first; i < band.first + band.count; ++i) {
                    const int left = std::max(spans[size_t(i)].left, cluster.left);
                    const int right = std::min(spans[size_t(i)].right, cluster.right);
                    if (left < right && y0 < y1) box |= QRect(left, y0, right - left, y1 - y0);
                }
            }
            changed += box;
        }
        // A band that reaches past the stripe is taken up again in the next one.
        next = stripeEnd;
        while (first < bands.size() && bands[first].bottom <= stripeEnd) ++first;
    }
    return changed;
}

QRect ChangedBox(const QImage &Shown, const QPoint &ShownAt, const QImage &Frame, const QRect &Area)
{
    Box box{-1, -1, Area.right() + 1, Area.left() - 1};
    for (int y = Area.top(); y <= Area.bottom(); ++y) {
        const auto *shown =
            reinterpret_cast<const quint32 *>(Shown.constScanLine(y + ShownAt.y())) + Area.left() + ShownAt.x();
        const auto *frame = reinterpret_cast<const quint32 *>(Frame.constScanLine(y)) + Area.left();
        box.compare(y, shown, frame, Area.left(), Area.right() + 1);
    }
    return box.rect();
}
