#include "effects/EffectMath.h"

#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------------------
// Measures and integer helpers

EffectMetrics::EffectMetrics(const QRect &Rect, int Step, int Progress)
{
    // QRect's width is right - left + 1 with its inclusive right; TRect gives the
    // exclusive extent that the effects compute with.
    const TRect r = TRect::fromQRect(Rect);
    W = r.width();
    H = r.height();
    if (W >= H) {
        Wp = MulDiv(W, Progress, 100);
        Hp = MulDiv(Wp, H, W);
        X = MulDiv(W, Step, 90);
    } else {
        Hp = MulDiv(H, Progress, 100);
        Wp = MulDiv(Hp, W, H);
        X = MulDiv(H, Step, 90);
    }
}

int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    const int64_t p = int64_t(a) * int64_t(b);
    const bool negative = (p < 0) != (c < 0);
    const uint64_t ap = p < 0 ? uint64_t(-(p + 1)) + 1 : uint64_t(p);
    const uint64_t ac = c < 0 ? uint64_t(-(int64_t(c))) : uint64_t(c);
    const uint64_t q = (ap + ac / 2) / ac; // halves go away from zero
    if (negative) {
        if (q > uint64_t(std::numeric_limits<int>::max()) + 1) return -1;
        return int(-int64_t(q));
    }
    if (q > uint64_t(std::numeric_limits<int>::max())) return -1;
    return int(q);
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int Round(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    // The default floating-point environment rounds to nearest, ties to even.
    return int(std::nearbyint(v));
}

// ---------------------------------------------------------------------------------------
// The generator

int EffectRandom::next(int n)
{
    m_state = m_state * 134775813u + 1u;
    if (n <= 0) return 0;
    return int((uint64_t(m_state) * uint64_t(uint32_t(n))) >> 32);
}
