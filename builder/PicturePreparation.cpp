#include "builder/PicturePreparation.h"
#include "builder/Orientation.h"

#include <cstring>
#include <vector>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Source row y of a picture as RGB32 words: the row itself for an RGB32 picture, else
// that row alone converted into *buffer.
const quint32 *rgbRow(const QImage &src, int y, QImage *buffer)
{
    if (src.format() == QImage::Format_RGB32) return reinterpret_cast<const quint32 *>(src.constScanLine(y));
    *buffer = src.copy(0, y, src.width(), 1).convertToFormat(QImage::Format_RGB32);
    return reinterpret_cast<const quint32 *>(buffer->constScanLine(0));
}

// Plain stretch of the whole of src into rectangle (left, top, dw, dh) of dst: every
// destination pixel takes the nearest source pixel, nothing is smoothed. A source of
// another format than RGB32 has each row it uses converted on its own.
void stretchInto(QImage &dst, int left, int top, int dw, int dh, const QImage &src)
{
    if (dw <= 0 || dh <= 0 || src.isNull()) return;
    const int sw = src.width(), sh = src.height();
    std::vector<int> cols(static_cast<std::size_t>(dw));
    for (int x = 0; x < dw; ++x) cols[std::size_t(x)] = int(std::int64_t(x) * sw / dw);
    QImage row;
    const quint32 *s = nullptr;
    int rowOf = -1;
    for (int y = 0; y < dh; ++y) {
        const int sy = int(std::int64_t(y) * sh / dh);
        if (sy != rowOf) s = rgbRow(src, sy, &row), rowOf = sy;
        auto *d = reinterpret_cast<quint32 *>(dst.scanLine(top + y)) + left;
        if (dw == sw) {
            std::memcpy(d, s, std::size_t(dw) * 4);
        } else {
            for (int x = 0; x < dw; ++x) d[x] = s[cols[std::size_t(x)]];
        }
    }
}

// Reduction by a windowed filter, Lanczos with three lobes, stretched over the reduction
// factor so that every source pixel counts: a fine pattern comes out as its mean, not
// aliased. Weights are 14-bit fixed point and each output's sum exactly 1.
constexpr int WeightBits = 14;
constexpr double LanczosLobes = 3.0;

double lanczos(double x)
{
    x = std::fabs(x);
    if (x < 1e-9) return 1.0;
    if (x >= LanczosLobes) return 0.0;
    const double px = M_PI * x;
    return LanczosLobes * std::sin(px) * std::sin(px / LanczosLobes) / (px * px);
}

// For each of `out` positions, the first source position and the weights of the source
// positions from it, mapping `in` positions onto `out` (out <= in).
struct Taps {
    std::vector<int> first, count;
    std::vector<std::int16_t> weights; // `stride` a position
    int stride = 0;
};

Taps tapsFor(int in, int out)
{
    const double scale = double(in) / out, support = LanczosLobes * scale;
    Taps t;
    t.stride = int(std::ceil(support)) * 2 + 1;
    t.first.resize(std::size_t(out));
    t.count.resize(std::size_t(out));
    t.weights.assign(std::size_t(out) * std::size_t(t.stride), 0);
    std::vector<double> w(std::size_t(t.stride));
    for (int x = 0; x < out; ++x) {
        const double centre = (x + 0.5) * scale;
        const int lo = std::max(0, int(std::floor(centre - support)));
        const int hi = std::min(in, int(std::ceil(centre + support)));
        const int n = std::min(hi - lo, t.stride);
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += w[std::size_t(i)] = lanczos((lo + i + 0.5 - centre) / scale);
        std::int16_t *fixed = &t.weights[std::size_t(x) * std::size_t(t.stride)];
        int total = 0, largest = 0;
        for (int i = 0; i < n; ++i) {
            fixed[i] = std::int16_t(std::lround(w[std::size_t(i)] / sum * (1 << WeightBits)));
            total += fixed[i];
            if (fixed[i] > fixed[largest]) largest = i;
        }
        fixed[largest] = std::int16_t(fixed[largest] + ((1 << WeightBits) - total));
        t.first[std::size_t(x)] = lo;
        t.count[std::size_t(x)] = n;
    }
    return t;
}

inline quint8 clampToByte(int v)
{
    v >>= WeightBits;
    return quint8(v < 0 ? 0 : v > 255 ? 255 : v);
}

// One row across: the source row's pixels reduced to t.first.size() pixels.
void reduceRow(quint32 *dst, const quint32 *src, const Taps &t)
{
    const auto *s = reinterpret_cast<const quint8 *>(src);
    for (std::size_t x = 0; x < t.first.size(); ++x) {
        const std::int16_t *w = &t.weights[x * std::size_t(t.stride)];
        const quint8 *p = s + std::size_t(t.first[x]) * 4;
        int b = 1 << (WeightBits - 1), g = b, r = b;
        for (int i = 0; i < t.count[x]; ++i, p += 4) b += w[i] * p[0], g += w[i] * p[1], r += w[i] * p[2];
        dst[x] = 0xff000000u | quint32(clampToByte(r)) << 16 | quint32(clampToByte(g)) << 8 | clampToByte(b);
    }
}

// One output row from the weighted rows of a picture as wide as it.
void reduceColumn(quint32 *dst, const QImage &across, int first, int count, const std::int16_t *w,
                  std::vector<int> &sums)
{
    const std::size_t bytes = std::size_t(across.width()) * 4;
    std::fill(sums.begin(), sums.end(), 1 << (WeightBits - 1));
    for (int i = 0; i < count; ++i) {
        const quint8 *p = across.constScanLine(first + i);
        const int wi = w[i];
        for (std::size_t k = 0; k < bytes; ++k) sums[k] += wi * p[k];
    }
    auto *d = reinterpret_cast<quint8 *>(dst);
    for (std::size_t k = 0; k < bytes; ++k) d[k] = clampToByte(sums[k]);
    for (int x = 0; x < across.width(); ++x) dst[x] |= 0xff000000u;
}

// The whole of an RGB32 src reduced into rectangle (left, top, dw, dh) of dst: down the
// columns first, whole rows at a time (which vectorises), into a picture dh high, then
// across its rows, so the per-pixel pass runs on the fewer rows.
void reduceDownFirst(QImage &dst, int left, int top, int dw, int dh, const QImage &src)
{
    const int sw = src.width(), sh = src.height();
    QImage down(sw, dh, QImage::Format_RGB32);
    if (down.isNull()) throw PictureError("not enough memory to reduce the picture");
    const Taps v = tapsFor(sh, dh);
    std::vector<int> sums(std::size_t(sw) * 4);
    for (int y = 0; y < dh; ++y) {
        auto *d = reinterpret_cast<quint32 *>(down.scanLine(y));
        if (dh == sh) std::memcpy(d, src.constScanLine(y), std::size_t(sw) * 4);
        else reduceColumn(d, src, v.first[std::size_t(y)], v.count[std::size_t(y)], &v.weights[std::size_t(y) * std::size_t(v.stride)], sums);
    }
    const Taps h = tapsFor(sw, dw);
    for (int y = 0; y < dh; ++y) {
        auto *d = reinterpret_cast<quint32 *>(dst.scanLine(top + y)) + left;
        const auto *s = reinterpret_cast<const quint32 *>(down.constScanLine(y));
        if (dw == sw) std::memcpy(d, s, std::size_t(dw) * 4);
        else reduceRow(d, s, h);
    }
}

// The whole of src reduced into rectangle (left, top, dw, dh) of dst (dw <= width, dh <=
// height): across each row first (each row converted on its own when src is not RGB32),
// into a picture dw wide, then down each column.
void reduceAcrossFirst(QImage &dst, int left, int top, int dw, int dh, const QImage &src)
{
    const int sw = src.width(), sh = src.height();
    QImage across(dw, sh, QImage::Format_RGB32);
    if (across.isNull()) throw PictureError("not enough memory to reduce the picture");
    const Taps h = tapsFor(sw, dw);
    QImage buffer;
    for (int y = 0; y < sh; ++y) {
        const quint32 *s = rgbRow(src, y, &buffer);
        auto *d = reinterpret_cast<quint32 *>(across.scanLine(y));
        if (dw == sw) std::memcpy(d, s, std::size_t(dw) * 4);
        else reduceRow(d, s, h);
    }
    const Taps v = tapsFor(sh, dh);
    std::vector<int> sums(std::size_t(dw) * 4);
    for (int y = 0; y < dh; ++y)
        reduceColumn(reinterpret_cast<quint32 *>(dst.scanLine(top + y)) + left, across, v.first[std::size_t(y)],
                     v.count[std::size_t(y)], &v.weights[std::size_t(y) * std::size_t(v.stride)], sums);
}

// The one entry point for drawing a picture into a canvas rectangle: kept pixel for
// pixel at its own size, filtered when reduced, stretched when enlarged.
void drawInto(QImage &dst, int left, int top, int dw, int dh, const QImage &src)
{
    if (dw <= 0 || dh <= 0 || src.isNull()) return;
    if (dw <= src.width() && dh <= src.height() && (dw < src.width() || dh < src.height()))
        (src.format() == QImage::Format_RGB32 ? reduceDownFirst : reduceAcrossFirst)(dst, left, top, dw, dh, src);
    else
        stretchInto(dst, left, top, dw, dh, src);
}

} // namespace

PictureKind PictureKindOf(const QString &path)
{
    const QString tail = path.right(4).toLower();
    if (tail == QLatin1String(".bmp")) return PictureKind::Bmp;
    if (tail == QLatin1String(".jpg") || tail == QLatin1String("jpeg")) return PictureKind::Jpeg;
    if (tail == QLatin1String(".gif")) return PictureKind::Gif;
    return PictureKind::Unsupported;
}

QSize FittedSize(QSize picture, QSize screen)
{
    const std::int64_t w = picture.width(), h = picture.height();
    const std::int64_t W = screen.width(), H = screen.height();
    if (h <= H && w <= W) return picture;
    if (w * H > h * W) return QSize(int(W), int(h * W / w));
    return QSize(int(w * H / h), int(H));
}

void FitToScreen(QImage &picture, QSize screen, QSize original)
{
    const QSize fitted = FittedSize(original.isEmpty() ? picture.size() : original, screen);
    const int left = (screen.width() - fitted.width()) / 2, top = (screen.height() - fitted.height()) / 2;
    QImage canvas(screen, QImage::Format_RGB32);
    if (canvas.isNull()) throw PictureError("not enough memory for the screen canvas");
    canvas.fill(0xff000000u);
    drawInto(canvas, left, top, fitted.width(), fitted.height(), picture);
    picture = std::move(canvas);
}

void ApplyMask(QImage &picture, const QImage &mask)
{
    if (picture.format() != QImage::Format_RGB32) picture = picture.convertToFormat(QImage::Format_RGB32);
    QImage stretched(picture.size(), QImage::Format_RGB32);
    stretchInto(stretched, 0, 0, picture.width(), picture.height(), mask);
    for (int y = 0; y < picture.height(); ++y) {
        auto *p = reinterpret_cast<quint32 *>(picture.scanLine(y));
        const auto *m = reinterpret_cast<const quint32 *>(stretched.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const quint32 lum = (30 * qRed(m[x]) + 59 * qGreen(m[x]) + 11 * qBlue(m[x])) / 100;
            const quint32 c = p[x];
            p[x] = qRgb(int(qRed(c) * lum / 255), int(qGreen(c) * lum / 255), int(qBlue(c) * lum / 255));
        }
    }
}

namespace {

// Loads a source picture by its kind. For a JPEG, boxFor is given its upright size and
// returns the box the decode must cover (libjpeg's scaled decoding). *upright, when
// given, receives the picture's upright size at full scale.
QImage loadSource(const QString &path, const std::function<QSize(QSize)> &boxFor, QSize *upright,
                  JpegScales scales = JpegScales::Any)
{
    const PictureKind kind = PictureKindOf(path);
    switch (kind) {
    case PictureKind::Jpeg: {
        const QByteArray data = ReadPictureFile(path);
        const int orientation = JpegOrientation(data);
        // A picture stored on its side covers the box turned the other way.
        const bool swaps = OrientationSwapsSides(orientation);
        QImage stored;
        try {
            const QSize full = JpegPictureSize(data);
            const QSize uprightFull = swaps ? full.transposed() : full;
            if (upright) *upright = uprightFull;
            const QSize box = boxFor(uprightFull);
            stored = DecodeJpegData(data, swaps ? box.transposed() : box, scales);
        } catch (const PictureError &e) {
            throw PictureError(path.toStdString() + ": " + e.what());
        }
        return Upright(stored, orientation);
    }
    case PictureKind::Bmp:
    case PictureKind::Gif: {
        QImage picture = ReadPicture(path, kind == PictureKind::Bmp ? "bmp" : "gif");
        if (upright) *upright = picture.size();
        return picture;
    }
    case PictureKind::Unsupported:
        break;
    }
    throw UnsupportedPicture("file not support");
}

} // namespace

QImage LoadSourcePicture(const QString &path, QSize atLeast)
{
    return loadSource(path, [atLeast](QSize) { return atLeast; }, nullptr);
}

QByteArray PreparePicture(const QString &path, QSize screen, const MaskOption &mask)
{
    // A JPEG is decoded at the smallest of libjpeg-turbo's fast scales (1/8, 1/4, 1/2,
    // 1) that covers one and a half times its fitted size, and the filter takes it the
    // rest of the way. (Decoding at the fitted size itself is quicker but visibly worse:
    // libjpeg's scaled IDCT works block by block.)
    QSize upright;
    QImage picture = loadSource(
        path, [screen](QSize full) { return FittedSize(full, screen) * 3 / 2; }, &upright, JpegScales::FastOnly);
    FitToScreen(picture, screen, upright);
    if (mask.active()) {
        const QImage maskPicture = DecodeJpeg(mask.baseFolder + mask.maskFile);
        ApplyMask(picture, maskPicture);
    }
    return EncodeJpeg(picture, 80);
}
