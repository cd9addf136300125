#pragma once
// How the effect families list their effects: one entry per effect, holding its number,
// its name and its procedure, written in one place. The catalogue (ShowEffect.cpp) puts
// the entries of all families in number order.
#include "effects/EffectPrimitives.h"
#include "effects/ShowEffect.h"

#include <span>

struct NumberedEffect {
    int Number;
    TEffect Effect;
};

std::span<const NumberedEffect> RectEffects();   // 1..57, 128..135
std::span<const NumberedEffect> RegionEffects(); // 58..127, 136..150

// One frame as an effect's body sees it: the two bitmaps, the frame's measures and P.
struct EffectFrame : EffectMetrics {
    EffectFrame(FrameCanvas &screen, const QImage &picture, const QRect &rect, int step, int progress)
        : EffectMetrics(rect, step, progress), Screen(screen), Picture(picture), P(progress)
    {
    }
    FrameCanvas &Screen;
    const QImage &Picture;
    int P;
    QRect bounds() const { return QRect(0, 0, W, H); }
    // A picture without pixels has nothing to draw (the measures are meaningless then).
    bool empty() const { return W <= 0 || H <= 0; }
};

// An entry of a family's list. The body sees the frame as f, its bitmaps as Screen and
// Picture, and its measures as W, H, Wp, Hp, X and P.
#define NUVIRA_EFFECT(number, name, ...)                                                                               \
    NumberedEffect                                                                                                     \
    {                                                                                                                  \
        number,                                                                                                        \
        {                                                                                                              \
            name, +[](FrameCanvas &screen_, const QImage &picture_, const QRect &rect_, int step_, int progress_) {    \
                const EffectFrame f(screen_, picture_, rect_, step_, progress_);                                       \
                [[maybe_unused]] FrameCanvas &Screen = f.Screen;                                                       \
                [[maybe_unused]] const QImage &Picture = f.Picture;                                                    \
                [[maybe_unused]] const int W = f.W, H = f.H, Wp = f.Wp, Hp = f.Hp, X = f.X, P = f.P;                   \
                __VA_ARGS__;                                                                                           \
            }                                                                                                          \
        }                                                                                                              \
    }
