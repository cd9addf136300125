/*
 * Per-row operations on 32-bit pixels: index gathers, fixed-point affine sampling, percent blends,
 * masked selects and span copies. Each has a portable version, which uses SSE2 where the compiler
 * targets it, and on x86 an AVX2 version (plus an AVX-512 blend) built through per-function target
 * attributes. A table of the versions to run is filled once, on the first call, from run-time CPU
 * feature checks, and the public functions in namespace pixel forward to it. The wide versions
 * handle whole blocks and pass their leftover pixels to the narrower versions.
 */
#include "effects/PixelKernels.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Set on x86 targets only; the AVX2 and AVX-512 versions and the CPU checks compile only then, and
// they are picked only if the processor reports those features.
#define NUVIRA_X86 1
#endif

namespace pixel {
namespace {

// ---- portable versions (SSE2 where the compiler targets it) -----------------------------

void gatherPlain(uint32_t *d, const uint32_t *s, const int *m, std::size_t n)
{
    // Four loads are issued before the four stores so that the independent loads overlap.
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const uint32_t a = s[m[i]], b = s[m[i + 1]], c = s[m[i + 2]], e = s[m[i + 3]];
        d[i] = a;
        d[i + 1] = b;
        d[i + 2] = c;
        d[i + 3] = e;
    }
    // Leftover under four pixels: with n = 6 the loop covers 0..3 and this line covers 4 and 5.
    // Every m[i] must be a valid pixel index into s.
    for (; i < n; ++i) d[i] = s[m[i]];
}

// Gives the same values as gatherPlain, but writes from the last pixel to the first, and reads
// each block of four before writing it.
void gatherBackwardPlain(uint32_t *d, const uint32_t *s, const int *m, std::size_t n)
{
    std::size_t i = n;
    for (; i >= 4; i -= 4) {
        const uint32_t a = s[m[i - 1]], b = s[m[i - 2]], c = s[m[i - 3]], e = s[m[i - 4]];
        d[i - 1] = a;
        d[i - 2] = b;
        d[i - 3] = c;
        d[i - 4] = e;
    }
    while (i-- > 0) d[i] = s[m[i]];
}

// Samples a run of n pixels along a line: x and y are 16.16 fixed-point source coordinates and are
// advanced by dx and dy per output pixel; stride is the source row length in pixels.
void affinePlain(uint32_t *d, const uint32_t *s, std::ptrdiff_t stride, std::size_t n, int32_t x, int32_t y, int32_t dx,
                 int32_t dy)
{
    // Stepped in unsigned arithmetic: the step past the last pixel may leave the int range.
    uint32_t ux = uint32_t(x), uy = uint32_t(y);
    // The integer parts are the top 16 bits, taken with a signed shift. Example: x = 0x18000 (1.5)
    // and dx = 0x8000 (0.5) read columns 1, 2, 2, 3.
    for (std::size_t i = 0; i < n; ++i, ux += uint32_t(dx), uy += uint32_t(dy))
        d[i] = s[std::ptrdiff_t(int32_t(uy) >> 16) * stride + (int32_t(ux) >> 16)];
}

// The top byte of each pixel is copied from o and never blended.
constexpr uint32_t KeepMask = 0xFF000000u;

// Scalar blend of pixels from..n-1: each low byte becomes (o * (100 - p) + s * p) / 100,
// truncated, so p is the share of s in percent. p = 0 gives o's bytes and p = 100 gives s's bytes.
void blendTail(uint32_t *d, const uint32_t *o, const uint32_t *s, std::size_t from, std::size_t n, unsigned p)
{
    const unsigned q = 100u - p;
    for (std::size_t x = from; x < n; ++x) {
        const uint32_t a = o[x], b = s[x];
        uint32_t out = a & KeepMask;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t ca = (a >> shift) & 0xFFu, cb = (b >> shift) & 0xFFu;
            // Example with p = 25, o byte 200 and s byte 100: (200 * 75 + 100 * 25) / 100 = 175.
            out |= ((ca * q + cb * p) / 100u) << shift;
        }
        d[x] = out;
    }
}

void blendPlain(uint32_t *d, const uint32_t *o, const uint32_t *s, std::size_t n, unsigned p)
{
    std::size_t x = 0;
#ifdef __SSE2__
    // Four pixels at a time in 16-bit lanes: a byte mix is at most 255 * 100 = 25500, and
    // (v * 0x51EC) >> 21 equals v div 100 for every v up to 25500.
    const __m128i vq = _mm_set1_epi16(short(100u - p));
    const __m128i vp = _mm_set1_epi16(short(p));
    const __m128i magic = _mm_set1_epi16(short(0x51EC));
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_set1_epi32(int(KeepMask));
    for (; x + 4 <= n; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(o + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + x));
        // Unpacking against zero widens each byte to 16 bits: lo holds pixels 0 and 1, hi holds
        // pixels 2 and 3. Each sum stays at or below 25500, which fits a signed lane.
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), vq),
                                   _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), vp));
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), vq),
                                   _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), vp));
        // mulhi gives (v * 0x51EC) >> 16 and the shift by 5 completes >> 21. Example: 17500 gives
        // 175.
        lo = _mm_srli_epi16(_mm_mulhi_epu16(lo, magic), 5);
        hi = _mm_srli_epi16(_mm_mulhi_epu16(hi, magic), 5);
        // Every lane is already at most 255, so packing back to bytes never saturates.
        const __m128i mixed = _mm_packus_epi16(lo, hi);
        // Low three bytes come from the mix and the top byte comes from o, as in blendTail.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + x),
                         _mm_or_si128(_mm_andnot_si128(keep, mixed), _mm_and_si128(keep, a)));
    }
#endif
    blendTail(d, o, s, x, n, p);
}

// Each span copies pixels left..right-1 of the row from s to the same positions in d.
void copySpansPlain(uint32_t *d, const uint32_t *s, const RegionSpan *spans, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(d + spans[i].left, s + spans[i].left, std::size_t(spans[i].right - spans[i].left) * 4);
}

// Bitwise select: where a mask bit is set the bit comes from s, where it is clear the bit of d
// stays.
void selectPlain(uint32_t *d, const uint32_t *s, const uint32_t *m, std::size_t n)
{
    std::size_t x = 0;
#ifdef __SSE2__
    for (; x + 4 <= n; x += 4) {
        const __m128i mv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m + x));
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + x));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + x));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + x),
                         _mm_or_si128(_mm_and_si128(sv, mv), _mm_andnot_si128(mv, dv)));
    }
#endif
    for (; x < n; ++x) d[x] = (s[x] & m[x]) | (d[x] & ~m[x]);
}

// ---- AVX2 versions ------------------------------------------------------------------------

#ifdef NUVIRA_X86
__attribute__((target("avx2"))) void gatherAvx2(uint32_t *d, const uint32_t *s, const int *m, std::size_t n)
{
    std::size_t i = 0;
    // The gather scales each index by 4 bytes, so m holds pixel indices as signed 32-bit values.
    for (; i + 8 <= n; i += 8) {
        const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(m + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i),
                            _mm256_i32gather_epi32(reinterpret_cast<const int *>(s), idx, 4));
    }
    for (; i < n; ++i) d[i] = s[m[i]];
}

__attribute__((target("avx2"))) void gatherBackwardAvx2(uint32_t *d, const uint32_t *s, const int *m, std::size_t n)
{
    // Each block of eight is read whole before it is written, and the blocks go from the
    // last to the first: no pixel is read after it was overwritten.
    std::size_t i = n;
    for (; i >= 8; i -= 8) {
        const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(m + i - 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i - 8),
                            _mm256_i32gather_epi32(reinterpret_cast<const int *>(s), idx, 4));
    }
    // The under-eight remainder at the front is finished by the four-wide backward version, which
    // keeps the same last-to-first order.
    gatherBackwardPlain(d, s, m, i);
}

__attribute__((target("avx2"))) void affineAvx2(uint32_t *d, const uint32_t *s, std::ptrdiff_t stride, std::size_t n,
                                                int32_t x, int32_t y, int32_t dx, int32_t dy)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Lane k starts at x + k * dx (and y + k * dy) and moves by 8 * dx per block. The sums wrap in
    // 32 bits, like the unsigned stepping of affinePlain.
    __m256i vx = _mm256_add_epi32(_mm256_set1_epi32(x), _mm256_mullo_epi32(lane, _mm256_set1_epi32(dx)));
    __m256i vy = _mm256_add_epi32(_mm256_set1_epi32(y), _mm256_mullo_epi32(lane, _mm256_set1_epi32(dy)));
    const __m256i stepX = _mm256_set1_epi32(int32_t(uint32_t(dx) * 8u));
    const __m256i stepY = _mm256_set1_epi32(int32_t(uint32_t(dy) * 8u));
    const __m256i vstride = _mm256_set1_epi32(int32_t(stride));
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // The pixel index row * stride + column is formed in 32-bit lanes.
        const __m256i idx =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(vy, 16), vstride), _mm256_srai_epi32(vx, 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i),
                            _mm256_i32gather_epi32(reinterpret_cast<const int *>(s), idx, 4));
        vx = _mm256_add_epi32(vx, stepX);
        vy = _mm256_add_epi32(vy, stepY);
    }
    // The tail starts where lane 0 of the next block would have been. Example: with n = 19, two
    // blocks cover 0..15, and pixels 16..18 start at x + 16 * dx, computed unsigned to wrap alike.
    affinePlain(d + i, s, stride, n - i, int32_t(uint32_t(x) + uint32_t(dx) * uint32_t(i)),
                int32_t(uint32_t(y) + uint32_t(dy) * uint32_t(i)), dx, dy);
}

__attribute__((target("avx2"))) void blendAvx2(uint32_t *d, const uint32_t *o, const uint32_t *s, std::size_t n,
                                               unsigned p)
{
    // Eight pixels at a time: the bytes of o and s interleaved, each pair multiplied by
    // (q, p) and summed into one 16-bit lane (at most 25500, so no saturation), then divided
    // by 100 as in the SSE2 version. Unpack and pack work within each 128-bit half, so the
    // pixels keep their order.
    const __m256i weights = _mm256_set1_epi16(short((100u - p) | (p << 8)));
    const __m256i magic = _mm256_set1_epi16(short(0x51EC));
    const __m256i keep = _mm256_set1_epi32(int(KeepMask));
    std::size_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(o + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + x));
        // Each 16-bit weight holds 100 - p in its low byte and p in its high byte. maddubs reads
        // the weights as signed bytes, which is exact while both stay within 0..100, and gives o *
        // (100 - p) + s * p.
        __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), weights);
        __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), weights);
        lo = _mm256_srli_epi16(_mm256_mulhi_epu16(lo, magic), 5);
        hi = _mm256_srli_epi16(_mm256_mulhi_epu16(hi, magic), 5);
        // blendv picks a's byte where the mask byte's top bit is set, which is only in the top
        // byte of each pixel.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + x),
                            _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), a, keep));
    }
    // Fewer than eight pixels are left; blendPlain takes them four at a time and then one at a
    // time.
    blendPlain(d + x, o + x, s + x, n - x, p);
}

__attribute__((target("avx512f,avx512bw"))) void blendAvx512(uint32_t *d, const uint32_t *o, const uint32_t *s,
                                                             std::size_t n, unsigned p)
{
    // The AVX2 version, sixteen pixels at a time; the fourth byte of each pixel (every
    // fourth bit of the byte mask) is taken from o.
    const __m512i weights = _mm512_set1_epi16(short((100u - p) | (p << 8)));
    const __m512i magic = _mm512_set1_epi16(short(0x51EC));
    // Bits 3, 7, 11... select byte 3 of each pixel, which mask_blend takes from a.
    constexpr __mmask64 keep = 0x8888888888888888ull;
    std::size_t x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m512i a = _mm512_loadu_si512(o + x);
        const __m512i b = _mm512_loadu_si512(s + x);
        __m512i lo = _mm512_maddubs_epi16(_mm512_unpacklo_epi8(a, b), weights);
        __m512i hi = _mm512_maddubs_epi16(_mm512_unpackhi_epi8(a, b), weights);
        lo = _mm512_srli_epi16(_mm512_mulhi_epu16(lo, magic), 5);
        hi = _mm512_srli_epi16(_mm512_mulhi_epu16(hi, magic), 5);
        _mm512_storeu_si512(d + x, _mm512_mask_blend_epi8(keep, _mm512_packus_epi16(lo, hi), a));
    }
    blendAvx2(d + x, o + x, s + x, n - x, p);
}

__attribute__((target("avx2"))) void copySpansAvx2(uint32_t *d, const uint32_t *s, const RegionSpan *spans,
                                                   std::size_t n)
{
    // Spans up to a few hundred pixels are copied eight pixels at a time, the last block
    // overlapping the one before it; under eight pixels with two overlapping moves of four,
    // two or one. Longer spans go to memcpy.
    constexpr int Long = 256;
    for (std::size_t i = 0; i < n; ++i) {
        const int x = spans[i].left, len = spans[i].right - x;
        uint32_t *dp = d + x;
        const uint32_t *sp = s + x;
        if (len >= Long) {
            std::memcpy(dp, sp, std::size_t(len) * 4);
        } else if (len >= 8) {
            // Blocks copied here never reach the end: with len = 20 it copies 0..7 and 8..15, and
            // the store below copies 12..19. With len = 8 this loop does nothing.
            for (int k = 0; k + 8 < len; k += 8)
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(dp + k),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i *>(sp + k)));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(dp + len - 8),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(sp + len - 8)));
        } else if (len >= 4) {
            // Both loads come before the stores; with len = 6 they copy pixels 0..3 and 2..5.
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sp));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sp + len - 4));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dp), a);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dp + len - 4), b);
        } else if (len >= 2) {
            // For len 2 or 3 the first two pixels move as one 8-byte word and the last one alone;
            // with len = 2 pixel 1 is written twice with the same value.
            const uint64_t a = uint64_t(sp[0]) | uint64_t(sp[1]) << 32;
            const uint32_t b = sp[len - 1];
            std::memcpy(dp, &a, 8);
            dp[len - 1] = b;
        } else if (len == 1) {
            dp[0] = sp[0];
        }
    }
}

__attribute__((target("avx2"))) void selectAvx2(uint32_t *d, const uint32_t *s, const uint32_t *m, std::size_t n)
{
    std::size_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i mv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(m + x));
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + x));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + x));
        // blendv chooses per byte by the top bit of each mask byte. For masks whose bytes are each
        // 0x00 or 0xFF this matches the bitwise select of selectPlain.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + x), _mm256_blendv_epi8(dv, sv, mv));
    }
    selectPlain(d + x, s + x, m + x, n - x);
}
#endif

// The versions this processor runs, settled once.
struct Kernels {
    // Starts with the portable versions, which are kept where no wider version applies.
    decltype(&gatherPlain) gather = gatherPlain;
    decltype(&gatherBackwardPlain) gatherBackward = gatherBackwardPlain;
    decltype(&affinePlain) affine = affinePlain;
    decltype(&blendPlain) blend = blendPlain;
    decltype(&selectPlain) select = selectPlain;
    decltype(&copySpansPlain) copySpans = copySpansPlain;
    Kernels()
    {
#ifdef NUVIRA_X86
        // AVX2 replaces all six versions together; the AVX-512 check afterwards upgrades only
        // blend.
        if (__builtin_cpu_supports("avx2")) {
            gather = gatherAvx2;
            gatherBackward = gatherBackwardAvx2;
            affine = affineAvx2;
            blend = blendAvx2;
            select = selectAvx2;
            copySpans = copySpansAvx2;
        }
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) blend = blendAvx512;
#endif
    }
};

const Kernels &kernels()
{
    // A function-local static is initialised once, even with concurrent first calls, so the CPU
    // checks run a single time.
    static const Kernels k;
    return k;
}

} // namespace

// Each public function looks up the table on every call; the first call to any of them fills it.
void gather(uint32_t *d, const uint32_t *s, const int *m, std::size_t n) { kernels().gather(d, s, m, n); }

void gatherBackward(uint32_t *d, const uint32_t *s, const int *m, std::size_t n)
{
    kernels().gatherBackward(d, s, m, n);
}

void affine(uint32_t *d, const uint32_t *s, std::ptrdiff_t stride, std::size_t n, int32_t x, int32_t y, int32_t dx,
            int32_t dy)
{
    kernels().affine(d, s, stride, n, x, y, dx, dy);
}

void blend(uint32_t *d, const uint32_t *o, const uint32_t *s, std::size_t n, unsigned p)
{
    kernels().blend(d, o, s, n, p);
}

void select(uint32_t *d, const uint32_t *s, const uint32_t *m, std::size_t n) { kernels().select(d, s, m, n); }

void copySpans(uint32_t *d, const uint32_t *s, const RegionSpan *spans, std::size_t n)
{
    kernels().copySpans(d, s, spans, n);
}

} // namespace pixel
