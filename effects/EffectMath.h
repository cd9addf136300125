#pragma once
// The arithmetic the effects compute their frames with: rectangles, the frame's measures,
// integer helpers and the pseudo-random generator. No pixels here.
#include <QRect>
#include <cstdint>

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    constexpr TRect() = default;
    constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    constexpr int width() const { return Right - Left; }
    constexpr int height() const { return Bottom - Top; }
    // True when the rectangle holds no pixel (right <= left or bottom <= top).
    constexpr bool empty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool operator==(const TRect &) const = default;
    static TRect fromQRect(const QRect &r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
    QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
};

// The measures of one frame: W, H the picture's size, Wp and Hp the share of W and H that
// Progress stands for (both derived from the longer side), X the grain derived from Step.
// With W or H equal to 0 the shares are meaningless (-1) and X is 0.
struct EffectMetrics {
    int W = 0, H = 0, Wp = 0, Hp = 0, X = 0;
    EffectMetrics() = default;
    EffectMetrics(const QRect &Rect, int Step, int Progress);
};

// a * b / c in 64 bits, rounded to the nearest integer with halves away from zero;
// -1 when c is 0 or the result does not fit in 32 bits.
int MulDiv(int a, int b, int c);
// a / b rounded toward minus infinity (b not 0).
int64_t FloorDiv(int64_t a, int64_t b);
// Nearest integer, halves to the even neighbour; values outside the int range saturate,
// NaN gives 0.
int Round(double v);

// A pseudo-random generator, a plain value without any shared state: whoever renders frames
// owns one and hands it to the effects through the frame's canvas. A draw advances the state
// S := S * 134775813 + 1 (mod 2^32) and gives (S * n) >> 32.
class EffectRandom {
public:
    constexpr explicit EffectRandom(uint32_t seed = 0) : m_state(seed) {}
    // A number 0 <= value < n; 0 when n <= 0 (the state still advances).
    int next(int n);
    uint32_t state() const { return m_state; }
    bool operator==(const EffectRandom &) const = default;

private:
    uint32_t m_state;
};
