#pragma once
// The inner loops of the pixel primitives, as plain functions over rows of 32-bit pixels.
// Each has one entry point that picks the fastest version this processor runs (chosen once,
// on first use); every version writes the same bytes.
#include <cstddef>
#include <cstdint>

namespace pixel {

// d[i] := s[m[i]] for i < n (d and the pixels read do not overlap).
void gather(uint32_t *d, const uint32_t *s, const int *m, std::size_t n);

// d[i] := blue, green and red bytes (o[i] byte * q + s[i] byte * p) div 100 (p + q = 100,
// both 0..100), fourth byte that of o[i], for i < n. d may be o.
void blend(uint32_t *d, const uint32_t *o, const uint32_t *s, std::size_t n, unsigned p);

// Where m[i] is all ones d[i] := s[i]; where it is 0 d[i] keeps its value; for i < n.
void select(uint32_t *d, const uint32_t *s, const uint32_t *m, std::size_t n);

} // namespace pixel
