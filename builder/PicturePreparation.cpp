#include "builder/PicturePreparation.h"
#include "builder/Orientation.h"

#include <cstring>
#include <vector>

#include <algorithm>
#include <atomic>
#include <new>
#include <cmath>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#define NUVIRA_AVX2 1
#include <immintrin.h>
#endif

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

double lanczosExact(double x)
{
    x = std::fabs(x);
    if (x < 1e-9) return 1.0;
    if (x >= LanczosLobes) return 0.0;
    const double px = M_PI * x;
    return LanczosLobes * std::sin(px) * std::sin(px / LanczosLobes) / (px * px);
}

// The kernel from a table of it at every 1/1024 and straight lines between: off by less
// than 1e-6, far below a 14-bit weight's step, and no sines for the thousands of weights
// of every picture.
double lanczos(double x)
{
    constexpr int Steps = 1024;
    static const std::vector<double> table = [] {
        std::vector<double> t(std::size_t(LanczosLobes * Steps) + 2);
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = lanczosExact(double(i) / Steps);
        return t;
    }();
    x = std::fabs(x) * Steps;
    if (x >= LanczosLobes * Steps) return 0.0;
    const auto i = std::size_t(x);
    const double f = x - double(i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

// For each of `out` positions, the first source position and the weights of the source
// positions from it, mapping `in` positions onto `out` (out <= in). Every position has
// `stride` weights, a multiple of eight, those past its count zero: the vector passes
// take them up to eight (across) or two (down) at a time.
struct Taps {
    std::vector<int> first, count;
    std::vector<std::int16_t> weights; // `stride` a position
    int stride = 0;
};

Taps tapsFor(int in, int out)
{
    const double scale = double(in) / out, support = LanczosLobes * scale;
    Taps t;
    t.stride = (int(std::ceil(support)) * 2 + 1 + 7) / 8 * 8;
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

// Pixels a source row must have readable (zero) past its end for reduceRow, which reads
// whole groups of eight taps.
constexpr int RowPadding = 7;

// The vector passes: SSE2, which every x86-64 has, and AVX2 (twice as wide) where the
// processor has it, picked at run time. Both give the plain loops' sums exactly.
std::atomic<ReductionVectors> widestVectors{ReductionVectors::Avx2};

bool useAvx2()
{
#if defined(NUVIRA_AVX2)
    static const bool has = __builtin_cpu_supports("avx2");
    return has && widestVectors.load(std::memory_order_relaxed) >= ReductionVectors::Avx2;
#else
    return false;
#endif
}

bool useSse2() { return widestVectors.load(std::memory_order_relaxed) >= ReductionVectors::Sse2; }

// One row across: the source row's pixels reduced to t.first.size() pixels, one tap at a
// time.
void reduceRowPlain(quint32 *dst, const quint32 *src, const Taps &t)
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

#if defined(__SSE2__)
// Four taps a step: pixels p0..p3 regrouped as (p0, p1) and (p2, p3) channel pairs of
// 16-bit values, multiplied by their weight pairs and summed in 32 bits.
void reduceRowSse2(quint32 *dst, const quint32 *src, const Taps &t)
{
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(1 << (WeightBits - 1));
    for (std::size_t x = 0; x < t.first.size(); ++x) {
        const std::int16_t *w = &t.weights[x * std::size_t(t.stride)];
        const quint32 *p = src + t.first[x];
        __m128i sum = half;
        for (int i = 0; i < t.count[x]; i += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            v = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));                    // p0 p2 p1 p3
            const __m128i pairs = _mm_unpacklo_epi8(v, _mm_unpackhi_epi64(v, v)); // b0 b1 g0 g1 .. b2 b3 ..
            const __m128i ws = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(w + i));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), _mm_shuffle_epi32(ws, 0x00)));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), _mm_shuffle_epi32(ws, 0x55)));
        }
        sum = _mm_srai_epi32(sum, WeightBits);
        sum = _mm_packus_epi16(_mm_packs_epi32(sum, sum), zero);
        dst[x] = 0xff000000u | quint32(_mm_cvtsi128_si32(sum));
    }
}
#endif

#if defined(NUVIRA_AVX2)
// Eight taps a step, the SSE2 step in each half: (p0, p1) and (p2, p3) in the low half,
// (p4, p5) and (p6, p7) in the high one, whose sums are added at the end.
__attribute__((target("avx2"))) void reduceRowAvx2(quint32 *dst, const quint32 *src, const Taps &t)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i firstPairs = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2),
                  secondPairs = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    const __m128i half = _mm_set1_epi32(1 << (WeightBits - 1));
    for (std::size_t x = 0; x < t.first.size(); ++x) {
        const std::int16_t *w = &t.weights[x * std::size_t(t.stride)];
        const quint32 *p = src + t.first[x];
        __m256i sum = zero;
        for (int i = 0; i < t.count[x]; i += 8) {
            __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i));
            v = _mm256_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));
            const __m256i pairs = _mm256_unpacklo_epi8(v, _mm256_unpackhi_epi64(v, v));
            const __m256i ws = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(w + i)));
            sum = _mm256_add_epi32(
                sum, _mm256_madd_epi16(_mm256_unpacklo_epi8(pairs, zero), _mm256_permutevar8x32_epi32(ws, firstPairs)));
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_unpackhi_epi8(pairs, zero),
                                                          _mm256_permutevar8x32_epi32(ws, secondPairs)));
        }
        __m128i total =
            _mm_add_epi32(_mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1)), half);
        total = _mm_srai_epi32(total, WeightBits);
        total = _mm_packus_epi16(_mm_packs_epi32(total, total), _mm_setzero_si128());
        dst[x] = 0xff000000u | quint32(_mm_cvtsi128_si32(total));
    }
}
#endif

// One row across. src has RowPadding readable pixels past its end.
void reduceRow(quint32 *dst, const quint32 *src, const Taps &t)
{
#if defined(NUVIRA_AVX2)
    if (useAvx2()) return reduceRowAvx2(dst, src, t);
#endif
#if defined(__SSE2__)
    if (useSse2()) return reduceRowSse2(dst, src, t);
#endif
    reduceRowPlain(dst, src, t);
}

// reduceRow of a row that is copied first into padded, which keeps the pixels past its
// end zero.
void reduceRowPadded(quint32 *dst, const quint32 *src, int width, const Taps &t, std::vector<quint32> &padded)
{
    padded.resize(std::size_t(width + RowPadding));
    std::memcpy(padded.data(), src, std::size_t(width) * 4);
    std::fill(padded.begin() + width, padded.end(), 0u);
    reduceRow(dst, padded.data(), t);
}

// The weighted rows of one output row down the columns: `count` rows and their weights,
// and for the vector passes the rows in pairs (an odd last row partnered with the first,
// weighted zero) with each pair's two 16-bit weights in one 32-bit word.
struct ColumnTaps {
    std::vector<const quint8 *> rows;
    std::vector<std::int32_t> pairWeights;
    const std::int16_t *weights = nullptr;
    int count = 0;
};

// Bytes k from `from` to `to` of one output row, one byte at a time.
void reduceColumnPlain(quint8 *d, const ColumnTaps &c, std::size_t from, std::size_t to)
{
    for (std::size_t k = from; k < to; ++k) {
        int sum = 1 << (WeightBits - 1);
        for (int i = 0; i < c.count; ++i) sum += c.weights[i] * c.rows[std::size_t(i)][k];
        d[k] = clampToByte(sum);
    }
}

#if defined(__SSE2__)
// Sixteen bytes a step, two rows at a time: their bytes interleaved as 16-bit pairs and
// multiplied by the pair of their weights, summed in 32 bits. A last step that would run
// past the row is taken over the row's last sixteen bytes instead. bytes >= 16.
void reduceColumnSse2(quint8 *d, const ColumnTaps &c, std::size_t bytes)
{
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(1 << (WeightBits - 1));
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    for (std::size_t k = 0;; k += 16) {
        if (k + 16 > bytes) k = bytes - 16;
        __m128i s0 = half, s1 = half, s2 = half, s3 = half;
        for (std::size_t i = 0; i < c.pairWeights.size(); ++i) {
            const __m128i ws = _mm_set1_epi32(c.pairWeights[i]);
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c.rows[2 * i] + k));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c.rows[2 * i + 1] + k));
            const __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), ws));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), ws));
            s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), ws));
            s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), ws));
        }
        const __m128i low = _mm_packs_epi32(_mm_srai_epi32(s0, WeightBits), _mm_srai_epi32(s1, WeightBits));
        const __m128i high = _mm_packs_epi32(_mm_srai_epi32(s2, WeightBits), _mm_srai_epi32(s3, WeightBits));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + k), _mm_or_si128(_mm_packus_epi16(low, high), opaque));
        if (k + 16 == bytes) break;
    }
}
#endif

#if defined(NUVIRA_AVX2)
// The SSE2 step on 32 bytes: the unpacking and packing keep to each 16-byte half, so the
// bytes come out in their order. bytes >= 32.
__attribute__((target("avx2"))) void reduceColumnAvx2(quint8 *d, const ColumnTaps &c, std::size_t bytes)
{
    const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi32(1 << (WeightBits - 1));
    const __m256i opaque = _mm256_set1_epi32(int(0xff000000u));
    for (std::size_t k = 0;; k += 32) {
        if (k + 32 > bytes) k = bytes - 32;
        __m256i s0 = half, s1 = half, s2 = half, s3 = half;
        for (std::size_t i = 0; i < c.pairWeights.size(); ++i) {
            const __m256i ws = _mm256_set1_epi32(c.pairWeights[i]);
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(c.rows[2 * i] + k));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(c.rows[2 * i + 1] + k));
            const __m256i lo = _mm256_unpacklo_epi8(a, b), hi = _mm256_unpackhi_epi8(a, b);
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), ws));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), ws));
            s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), ws));
            s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), ws));
        }
        const __m256i low = _mm256_packs_epi32(_mm256_srai_epi32(s0, WeightBits), _mm256_srai_epi32(s1, WeightBits));
        const __m256i high = _mm256_packs_epi32(_mm256_srai_epi32(s2, WeightBits), _mm256_srai_epi32(s3, WeightBits));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + k),
                            _mm256_or_si256(_mm256_packus_epi16(low, high), opaque));
        if (k + 32 == bytes) break;
    }
}
#endif

// One output row, `width` pixels, from the weighted rows in c.rows (its first `count`
// entries, set by the caller).
void reduceColumn(quint32 *dst, int width, int count, const std::int16_t *w, ColumnTaps &c)
{
    const std::size_t bytes = std::size_t(width) * 4;
    c.weights = w;
    c.count = count;
    c.rows.resize(std::size_t(count + 1));
    c.rows[std::size_t(count)] = c.rows[0];
    c.pairWeights.resize(std::size_t(count + 1) / 2);
    for (std::size_t i = 0; i < c.pairWeights.size(); ++i) {
        const quint32 second = 2 * int(i) + 1 < count ? quint16(w[2 * i + 1]) : 0;
        c.pairWeights[i] = std::int32_t(quint32(quint16(w[2 * i])) | second << 16);
    }
    auto *d = reinterpret_cast<quint8 *>(dst);
    std::size_t done = 0;
#if defined(NUVIRA_AVX2)
    if (bytes >= 32 && useAvx2()) reduceColumnAvx2(d, c, bytes), done = bytes;
#endif
#if defined(__SSE2__)
    if (done == 0 && bytes >= 16 && useSse2()) reduceColumnSse2(d, c, bytes), done = bytes;
#endif
    reduceColumnPlain(d, c, done, bytes);
    for (std::size_t x = done / 4; x < bytes / 4; ++x) dst[x] |= 0xff000000u;
}

// Output row y of the reduction down the columns of a whole picture.
void reduceColumnOf(quint32 *dst, const QImage &src, const Taps &v, int y, ColumnTaps &c)
{
    const int first = v.first[std::size_t(y)], count = v.count[std::size_t(y)];
    c.rows.resize(std::size_t(count + 1));
    for (int i = 0; i < count; ++i) c.rows[std::size_t(i)] = src.constScanLine(first + i);
    reduceColumn(dst, src.width(), count, &v.weights[std::size_t(y) * std::size_t(v.stride)], c);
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
    ColumnTaps rows;
    for (int y = 0; y < dh; ++y) {
        auto *d = reinterpret_cast<quint32 *>(down.scanLine(y));
        if (dh == sh)
            std::memcpy(d, src.constScanLine(y), std::size_t(sw) * 4);
        else
            reduceColumnOf(d, src, v, y, rows);
    }
    const Taps h = tapsFor(sw, dw);
    std::vector<quint32> padded;
    for (int y = 0; y < dh; ++y) {
        auto *d = reinterpret_cast<quint32 *>(dst.scanLine(top + y)) + left;
        const auto *s = reinterpret_cast<const quint32 *>(down.constScanLine(y));
        if (dw == sw)
            std::memcpy(d, s, std::size_t(dw) * 4);
        else
            reduceRowPadded(d, s, sw, h, padded);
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
    std::vector<quint32> padded;
    for (int y = 0; y < sh; ++y) {
        const quint32 *s = rgbRow(src, y, &buffer);
        auto *d = reinterpret_cast<quint32 *>(across.scanLine(y));
        if (dw == sw)
            std::memcpy(d, s, std::size_t(dw) * 4);
        else
            reduceRowPadded(d, s, sw, h, padded);
    }
    const Taps v = tapsFor(sh, dh);
    ColumnTaps rows;
    for (int y = 0; y < dh; ++y)
        reduceColumnOf(reinterpret_cast<quint32 *>(dst.scanLine(top + y)) + left, across, v, y, rows);
}

// src averaged over blocks of kx by ky pixels (the last blocks of a row or column take
// what is left), as RGB32: one read of every source pixel, so that the windowed filter,
// whose cost grows with the factor, only ever has a small factor left to cover.
QImage averageBlocks(const QImage &src, int kx, int ky)
{
    const int sw = src.width(), sh = src.height();
    const int ow = (sw + kx - 1) / kx, oh = (sh + ky - 1) / ky;
    QImage out(ow, oh, QImage::Format_RGB32);
    if (out.isNull()) throw PictureError("not enough memory to reduce the picture");
    std::vector<std::uint64_t> sums(std::size_t(ow) * 3);
    QImage buffer;
    for (int oy = 0; oy < oh; ++oy) {
        std::fill(sums.begin(), sums.end(), 0);
        const int y0 = oy * ky, rows = std::min(ky, sh - y0);
        for (int y = y0; y < y0 + rows; ++y) {
            const quint32 *s = rgbRow(src, y, &buffer);
            for (int x = 0; x < sw; ++x) {
                std::uint64_t *sum = &sums[std::size_t(x / kx) * 3];
                sum[0] += s[x] & 0xff, sum[1] += (s[x] >> 8) & 0xff, sum[2] += (s[x] >> 16) & 0xff;
            }
        }
        auto *d = reinterpret_cast<quint32 *>(out.scanLine(oy));
        for (int ox = 0; ox < ow; ++ox) {
            const std::uint64_t n = std::uint64_t(std::min(kx, sw - ox * kx)) * std::uint64_t(rows);
            const std::uint64_t *sum = &sums[std::size_t(ox) * 3];
            d[ox] = 0xff000000u | quint32((sum[2] + n / 2) / n) << 16 | quint32((sum[1] + n / 2) / n) << 8 |
                    quint32((sum[0] + n / 2) / n);
        }
    }
    return out;
}

// The one entry point for drawing a picture into a canvas rectangle: kept pixel for
// pixel at its own size, filtered when reduced, stretched when enlarged. A reduction by
// more than four (a huge BMP or GIF, a JPEG larger than its smallest decoding scale
// covers) is first averaged over whole blocks down to about twice the size.
// True when drawing a picture of size `source` at `drawn` is a reduction by the windowed
// filter alone, with no block averages first.
bool filterAlone(QSize source, QSize drawn)
{
    return !drawn.isEmpty() && drawn.width() <= source.width() && drawn.height() <= source.height() &&
           drawn != source && source.width() / drawn.width() / 2 < 2 && source.height() / drawn.height() / 2 < 2;
}

void drawInto(QImage &dst, int left, int top, int dw, int dh, const QImage &src)
{
    if (dw <= 0 || dh <= 0 || src.isNull()) return;
    if (dw <= src.width() && dh <= src.height() && (dw < src.width() || dh < src.height())) {
        const int kx = src.width() / dw / 2, ky = src.height() / dh / 2;
        if (kx >= 2 || ky >= 2)
            return drawInto(dst, left, top, dw, dh, averageBlocks(src, std::max(kx, 1), std::max(ky, 1)));
        (src.format() == QImage::Format_RGB32 ? reduceDownFirst : reduceAcrossFirst)(dst, left, top, dw, dh, src);
    } else {
        stretchInto(dst, left, top, dw, dh, src);
    }
}

} // namespace

void LimitReductionVectors(ReductionVectors widest) { widestVectors.store(widest); }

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

namespace {

// The black screen canvas and the rectangle a picture standing for `original` takes on it.
QImage screenCanvas(QSize screen, QSize original, QRect *drawn)
{
    const QSize fitted = FittedSize(original, screen);
    *drawn = QRect(QPoint((screen.width() - fitted.width()) / 2, (screen.height() - fitted.height()) / 2), fitted);
    QImage canvas(screen, QImage::Format_RGB32);
    if (canvas.isNull()) throw PictureError("not enough memory for the screen canvas");
    canvas.fill(0xff000000u);
    return canvas;
}

// A JPEG's rows drawn into the canvas as they are decoded. When the drawing is the
// filter alone (nearly always, the decoding scale chosen for it), each output row is made
// as soon as the last source row it spans is in: down the columns from a ring of the few
// rows the filter spans, then across into the canvas, so neither the decoded picture nor
// the one reduced down its columns is ever held whole, and what is held stays in the
// processor's caches. Any other drawing takes the whole decoded picture to drawInto.
// The pixels are those of drawInto in every case.
class DrawnRows final : public JpegRowSink {
public:
    DrawnRows(QImage &canvas, QRect drawn) : m_canvas(canvas), m_drawn(drawn) {}

    bool begin(QSize size) override
    {
        try {
            m_size = size;
            m_streams = filterAlone(size, m_drawn.size());
            if (!m_streams) {
                m_whole = QImage(size, QImage::Format_RGB32);
                return !m_whole.isNull();
            }
            m_down = tapsFor(size.height(), m_drawn.height());
            m_across = tapsFor(size.width(), m_drawn.width());
            m_ring.assign(std::size_t(m_down.stride) * std::size_t(size.width()), 0u);
            m_row.assign(std::size_t(size.width() + RowPadding), 0u);
            // What reduceColumn holds, so that no row allocates.
            m_columns.rows.reserve(std::size_t(m_down.stride) + 1);
            m_columns.pairWeights.reserve(std::size_t(m_down.stride) / 2 + 1);
            return true;
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
    unsigned char *row(int y) override
    {
        if (!m_streams) return m_whole.scanLine(y);
        return reinterpret_cast<unsigned char *>(ringRow(y));
    }
    void rowDone(int y) override
    {
        if (!m_streams) return;
        for (; m_next < m_drawn.height(); ++m_next) {
            const int first = m_down.first[std::size_t(m_next)], count = m_down.count[std::size_t(m_next)];
            if (first + count - 1 > y) break;
            drawRow(m_next, first, count);
        }
    }
    void repeatLastFrom(int from) override
    {
        for (int y = from; y < m_size.height(); ++y) {
            if (!m_streams) {
                if (from > 0)
                    std::memcpy(m_whole.scanLine(y), m_whole.constScanLine(from - 1),
                                std::size_t(m_whole.bytesPerLine()));
                continue;
            }
            if (from > 0) std::memcpy(ringRow(y), ringRow(from - 1), std::size_t(m_size.width()) * 4);
            rowDone(y);
        }
    }
    // Draws what was kept whole, once the decoding is over.
    void finish()
    {
        if (!m_streams) drawInto(m_canvas, m_drawn.left(), m_drawn.top(), m_drawn.width(), m_drawn.height(), m_whole);
    }

private:
    quint32 *ringRow(int y) { return &m_ring[std::size_t(y % m_down.stride) * std::size_t(m_size.width())]; }
    void drawRow(int y, int first, int count)
    {
        const int sw = m_size.width();
        m_columns.rows.resize(std::size_t(count + 1));
        for (int i = 0; i < count; ++i)
            m_columns.rows[std::size_t(i)] = reinterpret_cast<const quint8 *>(ringRow(first + i));
        if (m_drawn.height() == m_size.height())
            std::memcpy(m_row.data(), ringRow(y), std::size_t(sw) * 4);
        else
            reduceColumn(m_row.data(), sw, count, &m_down.weights[std::size_t(y) * std::size_t(m_down.stride)],
                         m_columns);
        auto *d = reinterpret_cast<quint32 *>(m_canvas.scanLine(m_drawn.top() + y)) + m_drawn.left();
        if (m_drawn.width() == sw)
            std::memcpy(d, m_row.data(), std::size_t(sw) * 4);
        else
            reduceRow(d, m_row.data(), m_across);
    }

    QImage &m_canvas;
    const QRect m_drawn;
    QSize m_size;
    bool m_streams = false;
    QImage m_whole;
    Taps m_down, m_across;
    std::vector<quint32> m_ring, m_row; // m_row keeps RowPadding zero pixels past its end
    ColumnTaps m_columns;
    int m_next = 0;
};

} // namespace

void FitToScreen(QImage &picture, QSize screen, QSize original)
{
    QRect drawn;
    QImage canvas = screenCanvas(screen, original.isEmpty() ? picture.size() : original, &drawn);
    drawInto(canvas, drawn.left(), drawn.top(), drawn.width(), drawn.height(), picture);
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
// given, receives the picture's upright size at full scale. jpegData, when given, is the
// JPEG file's content, already read.
QImage loadSource(const QString &path, const std::function<QSize(QSize)> &boxFor, QSize *upright,
                  JpegScales scales = JpegScales::Any, const QByteArray *jpegData = nullptr)
{
    const PictureKind kind = PictureKindOf(path);
    switch (kind) {
    case PictureKind::Jpeg: {
        const QByteArray data = jpegData ? *jpegData : ReadPictureFile(path);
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
    case PictureKind::Unsupported: break;
    }
    throw UnsupportedPicture("file not support");
}

} // namespace

QImage LoadSourcePicture(const QString &path, QSize atLeast)
{
    return loadSource(
        path, [atLeast](QSize) { return atLeast; }, nullptr);
}

QByteArray PreparePicture(const QString &path, QSize screen, const MaskOption &mask)
{
    // A JPEG is decoded at the smallest of libjpeg-turbo's fast scales (1/8, 1/4, 1/2,
    // 1) that covers one and a half times its fitted size, and the filter takes it the
    // rest of the way. (Decoding at the fitted size itself is quicker but visibly worse:
    // libjpeg's scaled IDCT works block by block; and a smaller margin than one and a
    // half loses detail on finely textured photos.) One stored upright is drawn into the
    // canvas row by row as it is decoded; others are decoded whole and turned first.
    const auto decodeBox = [screen](QSize full) { return FittedSize(full, screen) * 3 / 2; };
    QImage picture;
    QByteArray data;
    if (PictureKindOf(path) == PictureKind::Jpeg) {
        data = ReadPictureFile(path);
        if (JpegOrientation(data) == 1) {
            try {
                const QSize full = JpegPictureSize(data);
                QRect drawn;
                picture = screenCanvas(screen, full, &drawn);
                DrawnRows rows(picture, drawn);
                DecodeJpegRows(data, rows, decodeBox(full), JpegScales::FastOnly);
                rows.finish();
            } catch (const PictureError &e) {
                throw PictureError(path.toStdString() + ": " + e.what());
            }
        }
    }
    if (picture.isNull()) {
        QSize upright;
        picture = loadSource(path, decodeBox, &upright, JpegScales::FastOnly, data.isNull() ? nullptr : &data);
        FitToScreen(picture, screen, upright);
    }
    if (mask.active()) {
        const QImage maskPicture = DecodeJpeg(mask.baseFolder + mask.maskFile);
        ApplyMask(picture, maskPicture);
    }
    return EncodeJpeg(picture, 80);
}
