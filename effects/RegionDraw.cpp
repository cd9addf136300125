#include "effects/RegionDraw.h"

#include "effects/PixelKernels.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

bool CopiesStraight(QImage::Format screen, QImage::Format picture)
{
    const bool screen32 = screen == QImage::Format_RGB32 || screen == QImage::Format_ARGB32 ||
                          screen == QImage::Format_ARGB32_Premultiplied;
    if (!screen32) return false;
    // An opaque 32-bit picture is the same bytes in any of the three 32-bit formats.
    return picture == screen || picture == QImage::Format_RGB32;
}

namespace {

// Copies the spans of one band row by row.
void copyBand(uchar *dstBase, qsizetype dstStride, const uchar *srcBase, qsizetype srcStride, int top, int bottom,
              const RegionSpan *spans, int count)
{
    for (int y = top; y < bottom; ++y)
        pixel::copySpans(reinterpret_cast<quint32 *>(dstBase + dstStride * y),
                         reinterpret_cast<const quint32 *>(srcBase + srcStride * y), spans, std::size_t(count));
}

// Many narrow spans: one call per span would cost more than the pixels, so the band's
// spans become a mask once and every row takes the picture's pixels where it is set, in
// one straight pass the compiler vectorises.
void selectByMask(uchar *dstBase, qsizetype dstStride, const uchar *srcBase, qsizetype srcStride, int top, int bottom,
                  const RegionSpan *spans, int count, std::vector<quint32> &mask)
{
    const int left = spans[0].left;
    const int right = spans[count - 1].right;
    const int width = right - left;
    mask.assign(std::size_t(width), 0u);
    for (int i = 0; i < count; ++i)
        std::fill(mask.begin() + (spans[i].left - left), mask.begin() + (spans[i].right - left), ~0u);
    const quint32 *m = mask.data();
    for (int y = top; y < bottom; ++y) {
        auto *dst = reinterpret_cast<quint32 *>(dstBase + dstStride * y) + left;
        const auto *src = reinterpret_cast<const quint32 *>(srcBase + srcStride * y) + left;
        pixel::select(dst, src, m, std::size_t(width));
    }
}

} // namespace

void DrawRegion(QImage &screen, const QImage &picture, const EffectRegion &region)
{
    if (region.isEmpty() || screen.isNull() || picture.isNull()) return;
    const int w = std::min(screen.width(), picture.width());
    const int h = std::min(screen.height(), picture.height());
    if (w <= 0 || h <= 0) return;
    if (!CopiesStraight(screen.format(), picture.format())) {
        QPainter painter(&screen);
        painter.setClipRegion(region.toQRegion());
        painter.drawImage(0, 0, picture);
        return;
    }
    uchar *dstBase = screen.bits();
    const uchar *srcBase = picture.constBits();
    const qsizetype dstStride = screen.bytesPerLine();
    const qsizetype srcStride = picture.bytesPerLine();
    const auto &all = region.spans();
    std::vector<RegionSpan> cut;
    std::vector<quint32> mask;
    for (const RegionBand &band : region.bands()) {
        const int top = std::max(band.top, 0);
        const int bottom = std::min(band.bottom, h);
        if (top >= bottom) continue;
        // The band's spans cut to the width both images share (as they are when they fit).
        const RegionSpan *spans = all.data() + band.first;
        int count = band.count;
        int covered = 0;
        if (spans[0].left >= 0 && spans[count - 1].right <= w) {
            for (int i = 0; i < count; ++i) covered += spans[i].right - spans[i].left;
        } else {
            cut.clear();
            for (int i = 0; i < count; ++i) {
                const int l = std::max(spans[i].left, 0);
                const int r = std::min(spans[i].right, w);
                if (l < r) {
                    cut.push_back({l, r});
                    covered += r - l;
                }
            }
            if (cut.empty()) continue;
            spans = cut.data();
            count = int(cut.size());
        }
        // Measured on full-screen frames: copying span by span wins down to spans of about
        // eight pixels; below that a masked pass over the band's width is faster, unless
        // the spans cover little of that width (the thin edges a growing shape adds).
        const int width = spans[count - 1].right - spans[0].left;
        if (count <= 2 || covered >= 8 * count || 2 * covered < width)
            copyBand(dstBase, dstStride, srcBase, srcStride, top, bottom, spans, count);
        else
            selectByMask(dstBase, dstStride, srcBase, srcStride, top, bottom, spans, count, mask);
    }
}
