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
    // Per stripe, the columns reached are found by blocks; runs of reached blocks less than
    // kJoin blocks apart are one cluster, boxed from its spans' own ends.
    constexpr int kStripe = 8, kBlock = 16, kJoin = 2, kMaxClusters = 32;
    const auto &bands = Differ.bands();
    const auto &spans = Differ.spans();
    const size_t blocks = size_t(Area.width() + kBlock - 1) / kBlock;
    std::vector<QRect> boxes;
    std::vector<int> starts, clusterOf(blocks);
    std::vector<RegionSpan> clusters; // in blocks, then in columns
    size_t first = 0;                 // the first band not boxed to its bottom yet
    int next = INT_MIN;               // the rows above it are boxed
    while (first < bands.size()) {
        const int stripeTop = int(FloorDiv(std::max(bands[first].top, next), kStripe)) * kStripe;
        const int stripeEnd = stripeTop + kStripe;
        auto inStripe = [&](size_t b) { return b < bands.size() && bands[b].top < stripeEnd; };
        // Each span adds one where its blocks start and takes it off after them.
        starts.assign(blocks + 1, 0);
        int y0 = stripeEnd, y1 = stripeTop;
        for (size_t b = first; inStripe(b); ++b) {
            y0 = std::min(y0, std::max(bands[b].top, stripeTop));
            y1 = std::max(y1, std::min(bands[b].bottom, stripeEnd));
            for (int i = bands[b].first; i < bands[b].first + bands[b].count; ++i) {
                const RegionSpan &span = spans[size_t(i)];
                ++starts[size_t(span.left - Area.left()) / kBlock];
                --starts[size_t(span.right - 1 - Area.left()) / kBlock + 1];
            }
        }
        clusters.clear();
        int depth = 0;
        for (size_t k = 0; k < starts.size(); ++k) {
            const bool before = depth > 0;
            depth += starts[k];
            if (!before && depth > 0) {
                if (!clusters.empty() && int(k) - clusters.back().right < kJoin)
                    clusters.back().right = -1;
                else
                    clusters.push_back({int(k), -1});
            } else if (before && depth == 0) {
                clusters.back().right = int(k);
            }
        }
        // Too many clusters: the nearest ones join, wider gaps each round.
        for (int join = kJoin * 2; clusters.size() > size_t(kMaxClusters); join *= 2) {
            size_t kept = 0;
            for (size_t c = 1; c < clusters.size(); ++c)
                if (clusters[c].left - clusters[kept].right < join)
                    clusters[kept].right = clusters[c].right;
                else
                    clusters[++kept] = clusters[c];
            clusters.resize(kept + 1);
        }
        for (size_t c = 0; c < clusters.size(); ++c) {
            std::fill(clusterOf.begin() + clusters[c].left, clusterOf.begin() + clusters[c].right, int(c));
            clusters[c] = {INT_MAX, INT_MIN};
        }
        for (size_t b = first; inStripe(b); ++b)
            for (int i = bands[b].first; i < bands[b].first + bands[b].count; ++i) {
                const RegionSpan &span = spans[size_t(i)];
                RegionSpan &cluster = clusters[size_t(clusterOf[size_t(span.left - Area.left()) / kBlock])];
                cluster.left = std::min(cluster.left, span.left);
                cluster.right = std::max(cluster.right, span.right);
            }
        // One band of boxes per stripe, as QRegion keeps them.
        for (const RegionSpan &cluster : clusters)
            boxes.emplace_back(cluster.left, y0, cluster.right - cluster.left, y1 - y0);
        // A band that reaches past the stripe is taken up again in the next one.
        next = stripeEnd;
        while (first < bands.size() && bands[first].bottom <= stripeEnd) ++first;
    }
    QRegion changed;
    changed.setRects(boxes.data(), int(boxes.size()));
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
