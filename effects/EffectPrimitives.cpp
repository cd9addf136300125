#include "effects/EffectPrimitives.h"

#include "effects/PixelKernels.h"
#include "effects/RegionBuilders.h"
#include "effects/RegionDraw.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// ---------------------------------------------------------------------------------------
// Copies

namespace {

// The 32-bit formats whose pixels are stored blue, green, red, fourth byte (as 0xAARRGGBB
// words); other formats, including 32-bit ones in another byte order, are converted.
bool is32(const QImage &img)
{
    switch (img.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return true;
    default: return false;
    }
}

// A 32-bit view of Source: the image itself, or a converted copy kept in Tmp.
const QImage &source32(const QImage &Source, QImage &Tmp)
{
    if (Source.isNull() || is32(Source)) return Source;
    Tmp = Source.convertToFormat(QImage::Format_RGB32);
    return Tmp;
}

// One axis of a nearest-neighbour stretch: destination pixels origin .. origin+extent
// (extent may be negative: that axis is mirrored) take source pixels s0 .. s0+sn.
// Produces the visible destination range [first, first + map.size()) and, for each of its
// pixels, the source index. Destination pixels outside 0..limit and those whose sample
// lies outside 0..srcLimit are left out (the map is monotonic, so they sit at its ends).
struct AxisMap {
    int first = 0;
    std::vector<int> map;
    bool identity = false; // 1:1 and not mirrored: source index = destination + shift
};

AxisMap mapAxis(int origin, int extent, int s0, int sn, int limit, int srcLimit)
{
    AxisMap m;
    if (extent == 0 || sn <= 0) return m;
    const bool mirrored = extent < 0;
    const int64_t n = mirrored ? -int64_t(extent) : int64_t(extent);
    const int64_t start = mirrored ? int64_t(origin) + extent : int64_t(origin);
    const int64_t lo = std::max<int64_t>(start, 0);
    const int64_t hi = std::min<int64_t>(start + n, limit);
    if (hi <= lo) return m;
    m.identity = !mirrored && n == sn;
    int64_t begin = lo, end = hi;
    auto sample = [&](int64_t d) -> int64_t {
        const int64_t i = d - start;
        const int64_t j = mirrored ? n - 1 - i : i;
        return s0 + (2 * j + 1) * sn / (2 * n);
    };
    // Trim destination pixels whose source is outside the source image.
    while (begin < end && (sample(begin) < 0 || sample(begin) >= srcLimit)) ++begin;
    while (end > begin && (sample(end - 1) < 0 || sample(end - 1) >= srcLimit)) --end;
    m.first = int(begin);
    m.map.resize(size_t(end - begin));
    if (begin == end) return m;
    // sample(d) stepped without a division per pixel: (2 j + 1) sn = q (2 n) + r, and j
    // moves by one per destination pixel (down when mirrored).
    const int64_t den = 2 * n, step = 2 * int64_t(sn);
    const int64_t dq = step / den, dr = step % den;
    const int64_t j0 = mirrored ? n - 1 - (begin - start) : begin - start;
    int64_t q = (2 * j0 + 1) * sn / den, r = (2 * j0 + 1) * sn % den;
    for (size_t k = 0; k < m.map.size(); ++k) {
        m.map[k] = int(s0 + q);
        if (mirrored) {
            q -= dq, r -= dr;
            if (r < 0) r += den, --q;
        } else {
            q += dq, r += dr;
            if (r >= den) r -= den, ++q;
        }
    }
    return m;
}

using pixel::gather;
using pixel::gatherBackward;

// The lengths of the runs of equal source indices of a magnifying column map, when they
// are long enough (eight pixels on average) that filling each run beats a gather of every
// pixel; nothing otherwise.
std::vector<int> repeatRuns(const AxisMap &cols)
{
    std::vector<int> runs;
    const std::vector<int> &m = cols.map;
    const size_t sources = size_t(std::abs(m.back() - m.front())) + 1;
    if (cols.identity || m.size() < 8 * sources) return runs;
    runs.reserve(sources);
    size_t start = 0;
    for (size_t k = 1; k <= m.size(); ++k)
        if (k == m.size() || m[k] != m[start]) {
            runs.push_back(int(k - start));
            start = k;
        }
    return runs;
}

// Writes one destination row from one source row through the column map (or its runs).
inline void gatherRow(uint32_t *dst, const uint32_t *src, const AxisMap &cols, const std::vector<int> &runs)
{
    const size_t n = cols.map.size();
    if (cols.identity) {
        std::memcpy(dst + cols.first, src + cols.map[0], n * 4);
        return;
    }
    if (runs.empty()) {
        gather(dst + cols.first, src, cols.map.data(), n);
        return;
    }
    uint32_t *d = dst + cols.first;
    const int *m = cols.map.data();
    for (const int len : runs) {
        std::fill_n(d, len, src[*m]);
        d += len;
        m += len;
    }
}

// General stretch copy between two distinct images; extents may be negative (mirror).
void stretchCopy(FrameCanvas &Canvas, int dx, int dy, int dw, int dh, const QImage &Src, int sx, int sy, int sw, int sh)
{
    QImage &Screen = Canvas.image();
    const AxisMap cols = mapAxis(dx, dw, sx, sw, Screen.width(), Src.width());
    if (cols.map.empty()) return;
    const AxisMap rows = mapAxis(dy, dh, sy, sh, Screen.height(), Src.height());
    if (rows.map.empty()) return;
    uchar *dbase = Screen.bits();
    const qsizetype dbpl = Screen.bytesPerLine();
    const uchar *sbase = Src.constBits();
    const qsizetype sbpl = Src.bytesPerLine();
    const size_t rowBytes = cols.map.size() * 4;
    const std::vector<int> runs = repeatRuns(cols);
    int lastSrc = -1;
    uint32_t *lastDst = nullptr;
    for (size_t i = 0; i < rows.map.size(); ++i) {
        const int sr = rows.map[i];
        auto *drow = reinterpret_cast<uint32_t *>(dbase + (rows.first + qsizetype(i)) * dbpl);
        if (sr == lastSrc && lastDst) {
            // Magnified rows repeat: the row just written is the same.
            std::memcpy(drow + cols.first, lastDst + cols.first, rowBytes);
        } else {
            gatherRow(drow, reinterpret_cast<const uint32_t *>(sbase + sr * sbpl), cols, runs);
        }
        lastSrc = sr;
        lastDst = drow;
    }
    const TRect written{cols.first, rows.first, cols.first + int(cols.map.size()), rows.first + int(rows.map.size())};
    Canvas.noteDrawn(written);
    Canvas.noteCovered(written);
}

} // namespace

void Ensure32(QImage &Image)
{
    if (!Image.isNull() && !is32(Image)) Image = Image.convertToFormat(QImage::Format_RGB32);
}

QImage As32(const QImage &Image)
{
    QImage tmp;
    return source32(Image, tmp);
}

void CopyImage(FrameCanvas &Canvas, const QImage &Source)
{
    QImage &Target = Canvas.image();
    if (Source.isNull() || Target.isNull()) return;
    const TRect written{0, 0, std::min(Target.width(), Source.width()), std::min(Target.height(), Source.height())};
    if (Canvas.tracksCover() && Target.size() == Source.size() && Target.format() == Source.format() && is32(Target)) {
        // Where part of Target already holds Source, only the rest is copied.
        ClipAndDraw(Canvas, Source, RectRegion(written.toQRect()));
        return;
    }
    Canvas.noteDrawn(written);
    if (Target.size() == Source.size() && Target.format() == Source.format() &&
        Target.bytesPerLine() == Source.bytesPerLine()) {
        std::memcpy(Target.bits(), Source.constBits(), size_t(Source.sizeInBytes()));
    } else {
        QPainter p(&Target);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, Source);
    }
    Canvas.noteCovered(written);
}

void CopyRect(FrameCanvas &Canvas, const TRect &D, const QImage &Source, const TRect &S)
{
    QImage &Screen = Canvas.image();
    if (D.empty() || S.empty() || Screen.isNull() || Source.isNull()) return;
    if (&Screen == &Source || Screen.constBits() == Source.constBits()) {
        ShiftRect(Canvas, D, S);
        return;
    }
    Ensure32(Screen);
    QImage tmp;
    const QImage &src = source32(Source, tmp);
    stretchCopy(Canvas, D.Left, D.Top, D.width(), D.height(), src, S.Left, S.Top, S.width(), S.height());
}

void Reveal(FrameCanvas &Canvas, const QImage &Picture, const TRect &S)
{
    QImage &Screen = Canvas.image();
    if (Screen.isNull() || Picture.isNull()) return;
    Ensure32(Screen);
    QImage tmp;
    const QImage &src = source32(Picture, tmp);
    const int left = std::max(S.Left, 0);
    const int top = std::max(S.Top, 0);
    const int right = std::min({S.Right, Screen.width(), src.width()});
    const int bottom = std::min({S.Bottom, Screen.height(), src.height()});
    if (right <= left || bottom <= top) return;
    if (Canvas.tracksCover() && src.format() == Screen.format()) {
        // Where part of Screen already holds the picture, only the rest is copied.
        ClipAndDraw(Canvas, src, RectRegion(QRect(left, top, right - left, bottom - top)));
        return;
    }
    uchar *dbase = Screen.bits();
    const qsizetype dbpl = Screen.bytesPerLine();
    const uchar *sbase = src.constBits();
    const qsizetype sbpl = src.bytesPerLine();
    const size_t bytes = size_t(right - left) * 4;
    for (int y = top; y < bottom; ++y) std::memcpy(dbase + y * dbpl + left * 4, sbase + y * sbpl + left * 4, bytes);
    Canvas.noteDrawn({left, top, right, bottom});
    Canvas.noteCovered({left, top, right, bottom});
}

void ShiftRect(FrameCanvas &Canvas, const TRect &D, const TRect &S)
{
    QImage &Screen = Canvas.image();
    if (D.empty() || S.empty() || Screen.isNull()) return;
    Ensure32(Screen);
    const AxisMap cols = mapAxis(D.Left, D.width(), S.Left, S.width(), Screen.width(), Screen.width());
    if (cols.map.empty()) return;
    const AxisMap rows = mapAxis(D.Top, D.height(), S.Top, S.height(), Screen.height(), Screen.height());
    if (rows.map.empty()) return;
    const int nrows = int(rows.map.size());
    // Over a screen still to be restored, the old screen is the source as it was.
    if (const QImage *old = Canvas.untouchedOldScreen()) {
        stretchCopy(Canvas, D.Left, D.Top, D.width(), D.height(), *old, S.Left, S.Top, S.width(), S.height());
        return;
    }
    Canvas.needOldScreen();
    Canvas.noteDrawn({cols.first, rows.first, cols.first + int(cols.map.size()), rows.first + nrows});
    // Order the rows so that no source row is read after it was overwritten: when every
    // source row lies at or above its destination, go bottom-up; at or below, top-down.
    bool allAbove = true, allBelow = true;
    for (int i = 0; i < nrows; ++i) {
        const int y = rows.first + i;
        allAbove = allAbove && rows.map[size_t(i)] <= y;
        allBelow = allBelow && rows.map[size_t(i)] >= y;
    }
    if (!allAbove && !allBelow) {
        // Rows cross each other (only for unusual geometry): work from a copy.
        const QImage copy = Screen.copy();
        stretchCopy(Canvas, D.Left, D.Top, D.width(), D.height(), copy, S.Left, S.Top, S.width(), S.height());
        return;
    }
    uchar *base = Screen.bits();
    const qsizetype bpl = Screen.bytesPerLine();
    const size_t n = cols.map.size();
    const int srcFirst = cols.map.front();
    const int srcLast = cols.map.back();
    // Within a row the same reasoning decides the direction: sources at or left of their
    // destinations are gathered right to left, at or right of them left to right. Only
    // crossing columns need the row copied aside first.
    bool colsLeft = true, colsRight = true;
    for (size_t j = 0; j < n; ++j) {
        const int x = cols.first + int(j);
        colsLeft = colsLeft && cols.map[j] <= x;
        colsRight = colsRight && cols.map[j] >= x;
    }
    std::vector<uint32_t> buffer;
    if (!colsLeft && !colsRight && !cols.identity) buffer.resize(size_t(srcLast) + 1);
    const int *m = cols.map.data();
    for (int k = 0; k < nrows; ++k) {
        const int i = allAbove ? nrows - 1 - k : k;
        const int y = rows.first + i;
        const int sr = rows.map[size_t(i)];
        auto *drow = reinterpret_cast<uint32_t *>(base + y * bpl);
        const auto *srow = reinterpret_cast<const uint32_t *>(base + sr * bpl);
        uint32_t *d = drow + cols.first;
        if (cols.identity) {
            std::memmove(d, srow + srcFirst, n * 4);
        } else if (sr != y) {
            gather(d, srow, m, n); // another row: no overlap within the row
        } else if (colsRight) {
            gather(d, srow, m, n); // every load is ahead of the stores so far
        } else if (colsLeft) {
            gatherBackward(d, srow, m, n);
        } else {
            std::memcpy(buffer.data() + srcFirst, srow + srcFirst, size_t(srcLast - srcFirst + 1) * 4);
            gather(d, buffer.data(), m, n);
        }
    }
    Canvas.noteCovered({cols.first, rows.first, cols.first + int(cols.map.size()), rows.first + nrows});
}

void MirrorBlt(FrameCanvas &Canvas, TRect D, const QImage &Source, TRect S, bool MirrorH, bool MirrorV)
{
    QImage &Screen = Canvas.image();
    if (Screen.isNull() || Source.isNull()) return;
    S.Left = std::max(S.Left, 0);
    S.Top = std::max(S.Top, 0);
    S.Right = std::min(S.Right, Source.width());
    S.Bottom = std::min(S.Bottom, Source.height());
    if (S.empty()) return;
    if (MirrorH) {
        const int oldLeft = D.Left;
        D.Left = D.Right + 1;
        D.Right = oldLeft - 1;
    }
    if (MirrorV) {
        const int oldTop = D.Top;
        D.Top = D.Bottom + 1;
        D.Bottom = oldTop - 1;
    }
    const int dw = D.Right - D.Left;
    const int dh = D.Bottom - D.Top;
    if (dw == 0 || dh == 0) return;
    Ensure32(Screen);
    QImage tmp;
    const QImage *src = &source32(Source, tmp);
    QImage aside;
    if (src->constBits() == Screen.constBits()) {
        Canvas.needOldScreen();
        aside = Screen.copy();
        src = &aside;
    }
    stretchCopy(Canvas, D.Left, D.Top, dw, dh, *src, S.Left, S.Top, S.width(), S.height());
}

// ---------------------------------------------------------------------------------------
// Pixel routines

void BlendBitmaps(FrameCanvas &Canvas, const QImage &Picture, int Percent)
{
    QImage &Screen = Canvas.image();
    if (Screen.isNull() || Picture.isNull()) return;
    Ensure32(Screen);
    QImage tmp;
    const QImage &pic = source32(Picture, tmp);
    const unsigned p = unsigned(std::clamp(Percent, 0, 100));
    const int w = std::min(pic.width(), Screen.width());
    const int h = std::min(pic.height(), Screen.height());
    if (w <= 0 || h <= 0) return;
    // Over a screen still to be restored, the old screen's pixels are read where they are:
    // every pixel of the area is written, so none needs restoring first.
    const QImage *old = Canvas.untouchedOldScreen();
    if (!old) Canvas.needOldScreen();
    uchar *dbase = Screen.bits();
    const qsizetype dbpl = Screen.bytesPerLine();
    const uchar *obase = old ? old->constBits() : dbase;
    const qsizetype obpl = old ? old->bytesPerLine() : dbpl;
    const uchar *sbase = pic.constBits();
    const qsizetype sbpl = pic.bytesPerLine();
    Canvas.noteDrawn({0, 0, w, h});
    // The fourth byte of every pixel is kept from Screen.
    for (int y = 0; y < h; ++y)
        pixel::blend(reinterpret_cast<uint32_t *>(dbase + y * dbpl),
                     reinterpret_cast<const uint32_t *>(obase + y * obpl),
                     reinterpret_cast<const uint32_t *>(sbase + y * sbpl), size_t(w), p);
    Canvas.noteCovered({0, 0, w, h});
}

namespace {

int64_t ceilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Narrows [first, last] to the x for which lo <= n0 + x * step < hi.
void narrow(int64_t n0, int64_t step, int64_t lo, int64_t hi, int64_t &first, int64_t &last)
{
    if (step == 0) {
        if (n0 < lo || n0 >= hi) last = first - 1;
        return;
    }
    if (step > 0) {
        first = std::max(first, ceilDiv(lo - n0, step));
        last = std::min(last, FloorDiv(hi - 1 - n0, step));
    } else {
        first = std::max(first, ceilDiv(hi - 1 - n0, step));
        last = std::min(last, FloorDiv(lo - n0, step));
    }
}

// One run of a row of RotateBitmap in 64-bit positions (pictures too large for the pixel
// kernel's 32-bit ones): x from 'from' to 'to' (exclusive), with the source position
// (nx, ny) at 'from' growing by (C, S) per column.
void rotateRunWide(uint32_t *drow, const uint32_t *const *rows, int A, int B, int64_t from, int64_t to, int64_t nx,
                   int64_t ny, int64_t C, int64_t S)
{
    for (int64_t x = from; x != to; ++x, nx += C, ny += S) drow[x] = rows[B + (ny >> 16)][A + (nx >> 16)];
}

} // namespace

void RotateBitmap(FrameCanvas &Canvas, const QImage &Picture, int A, int B, double Angle)
{
    QImage &Screen = Canvas.image();
    if (Screen.isNull() || Picture.isNull()) return;
    Ensure32(Screen);
    QImage tmp;
    const QImage &pic = source32(Picture, tmp);
    const int W = pic.width();
    const int H = pic.height();
    // Products in 64 bits: the same results as 32-bit products wherever those do not
    // overflow, and no overflow for any picture size.
    const int64_t C = Round(std::cos(-Angle) * 65536.0);
    const int64_t S = Round(std::sin(-Angle) * 65536.0);
    uchar *dbase = Screen.bits();
    const qsizetype dbpl = Screen.bytesPerLine();
    const uchar *sbase = pic.constBits();
    const qsizetype sbpl = pic.bytesPerLine();
    const int dw = Screen.width();
    const int dh = Screen.height();
    // sx = A + (nx >> 16) lies in 0..W-1 exactly when nx lies in [-A * 65536, (W - A) * 65536);
    // likewise sr = B + (ny >> 16) in 0..H-1. Both nx and ny change linearly along a row, so
    // the columns whose source lies inside the picture form one run, computed up front.
    const int64_t loX = -int64_t(A) * 65536, hiX = (int64_t(W) - A) * 65536;
    const int64_t loY = -int64_t(B) * 65536, hiY = (int64_t(H) - B) * 65536;
    const int64_t u0 = int64_t(1) - A; // u at x = 0
    // Every pixel of a row's run is written: over a screen still to be restored, the runs
    // need no restoring first, and only they need it before the next frame.
    const bool noteRuns = Canvas.tracksCover();
    // The source row of each sr = B + (ny >> 16), bottom row first. Inside a run the source
    // position stays within the picture, so for pictures up to 16384 pixels a side the
    // positions, shifted by (A, B) pixels to count from the picture's corner, and the pixel
    // offsets fit the 32-bit integers of the pixel kernel.
    const qsizetype stride = sbpl / 4;
    const bool narrowSteps = std::max(W, H) <= 16384 && int64_t(H) * stride <= std::numeric_limits<int32_t>::max();
    std::vector<const uint32_t *> rows;
    if (!narrowSteps) {
        rows.resize(size_t(std::max(H, 0)));
        for (int k = 0; k < H; ++k) rows[size_t(k)] = reinterpret_cast<const uint32_t *>(sbase + (H - 1 - k) * sbpl);
    }
    const auto *bottomRow = reinterpret_cast<const uint32_t *>(sbase + (H - 1) * sbpl);
    RegionWriter runs;
    int top = -1, bottom = -1, lo = dw, hi = -1;
    // Row by row, whole rows: measured faster than tiles or column strips.
    for (int y = 0; y < dh; ++y) {
        const int64_t v = int64_t(H) - B - y;
        const int64_t nx0 = u0 * C - v * S; // grows by C per column
        const int64_t ny0 = u0 * S + v * C; // grows by S per column
        int64_t first = 0, last = dw - 1;
        narrow(nx0, C, loX, hiX, first, last);
        narrow(ny0, S, loY, hiY, first, last);
        if (first > last) continue;
        top = top < 0 ? y : top;
        bottom = y;
        lo = std::min(lo, int(first)), hi = std::max(hi, int(last));
        if (noteRuns) {
            const RegionSpan run{int(first), int(last) + 1};
            runs.addBand(y, y + 1, &run, 1);
        }
        auto *drow = reinterpret_cast<uint32_t *>(dbase + y * dbpl);
        const int64_t nx = nx0 + first * C, ny = ny0 + first * S;
        if (narrowSteps)
            pixel::affine(drow + first, bottomRow, -stride, size_t(last - first + 1), int32_t(nx + int64_t(A) * 65536),
                          int32_t(ny + int64_t(B) * 65536), int32_t(C), int32_t(S));
        else
            rotateRunWide(drow, rows.data(), A, B, first, last + 1, nx, ny, C, S);
    }
    if (top >= 0) Canvas.noteDrawn({lo, top, hi + 1, bottom + 1});
    if (noteRuns) Canvas.noteCovered(runs.take(), Screen.rect());
}

void ClipAndDraw(FrameCanvas &Canvas, const QImage &Picture, const EffectRegion &Region)
{
    QImage &Screen = Canvas.image();
    if (Region.isEmpty() || Screen.isNull() || Picture.isNull()) return;
    const int w = std::min(Screen.width(), Picture.width());
    const int h = std::min(Screen.height(), Picture.height());
    if (w <= 0 || h <= 0) return;
    const QRect clip(0, 0, w, h);
    Canvas.noteDrawn(TRect::fromQRect(Region.boundingRect() & clip));
    if (!CopiesStraight(Screen.format(), Picture.format())) {
        Canvas.noteCovered(Region, clip);
        DrawRegion(Screen, Picture, Region);
        return;
    }
    // Only what does not hold the picture's pixels already.
    const std::optional<EffectRegion> rest = Canvas.coverWithPicture(Picture, Region, clip);
    DrawRegion(Screen, Picture, rest ? *rest : Region);
}

// ---------------------------------------------------------------------------------------
// The same on a plain canvas over an image

void CopyImage(QImage &Target, const QImage &Source)
{
    FrameCanvas canvas(Target);
    CopyImage(canvas, Source);
}

void CopyRect(QImage &Screen, const TRect &D, const QImage &Source, const TRect &S)
{
    FrameCanvas canvas(Screen);
    CopyRect(canvas, D, Source, S);
}

void Reveal(QImage &Screen, const QImage &Picture, const TRect &S)
{
    FrameCanvas canvas(Screen);
    Reveal(canvas, Picture, S);
}

void ShiftRect(QImage &Screen, const TRect &D, const TRect &S)
{
    FrameCanvas canvas(Screen);
    ShiftRect(canvas, D, S);
}

void MirrorBlt(QImage &Screen, TRect D, const QImage &Source, TRect S, bool MirrorH, bool MirrorV)
{
    FrameCanvas canvas(Screen);
    MirrorBlt(canvas, D, Source, S, MirrorH, MirrorV);
}

void ClipAndDraw(QImage &Screen, const QImage &Picture, const EffectRegion &Region)
{
    FrameCanvas canvas(Screen);
    ClipAndDraw(canvas, Picture, Region);
}

void BlendBitmaps(QImage &Screen, const QImage &Picture, int Percent)
{
    FrameCanvas canvas(Screen);
    BlendBitmaps(canvas, Picture, Percent);
}

void RotateBitmap(QImage &Screen, const QImage &Picture, int A, int B, double Angle)
{
    FrameCanvas canvas(Screen);
    RotateBitmap(canvas, Picture, A, B, Angle);
}

// ---------------------------------------------------------------------------------------

void RotatePoints(QPoint *Points, int Last, int CX, int CY, double Angle)
{
    if (!Points) return;
    const double c = std::cos(Angle);
    const double s = std::sin(Angle);
    for (int i = 0; i <= Last; ++i) {
        const double dx = Points[i].x() - CX;
        const double dy = Points[i].y() - CY;
        Points[i] = QPoint(CX + Round(c * dx - s * dy), CY + Round(s * dx + c * dy));
    }
}
