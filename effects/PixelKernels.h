#pragma once
// The inner loops of the pixel primitives, as plain functions over rows of 32-bit pixels.
// Each has one entry point that picks the fastest version this processor runs (chosen once,
// on first use); every version writes the same bytes.
#include "effects/EffectRegion.h"

#include <cstddef>
#include <cstdint>

namespace pixel {

// d[i] := s[m[i]] for i < n (d and the pixels read do not overlap).
void gather(uint32_t *d, const uint32_t *s, const int *m, std::size_t n);
// The same, filled from the last pixel to the first in blocks that read before they write:
// d may overlap the pixels read when every s + m[i] lies at or before d + i.
void gatherBackward(uint32_t *d, const uint32_t *s, const int *m, std::size_t n);

// Nearest-neighbour samples along a line through a picture in 16.16 fixed point:
// d[i] := s[(y_i >> 16) * stride + (x_i >> 16)] with x_i = x + i dx and y_i = y + i dy, for
// i < n. Every x_i, y_i and pixel offset must fit 32-bit integers.
void affine(uint32_t *d, const uint32_t *s, std::ptrdiff_t stride, std::size_t n, int32_t x, int32_t y, int32_t dx,
            int32_t dy);

// d[i] := blue, green and red bytes (o[i] byte * q + s[i] byte * p) div 100 (p + q = 100,
// both 0..100), fourth byte that of o[i], for i < n. d may be o.
void blend(uint32_t *d, const uint32_t *o, const uint32_t *s, std::size_t n, unsigned p);

// d[x] := s[x] for every x of the n spans (sorted and disjoint). Short spans are copied in
// place rather than through a call each.
void copySpans(uint32_t *d, const uint32_t *s, const RegionSpan *spans, std::size_t n);

// Where m[i] is all ones d[i] := s[i]; where it is 0 d[i] keeps its value; for i < n.
void select(uint32_t *d, const uint32_t *s, const uint32_t *m, std::size_t n);

} // namespace pixel
