#pragma once
// The catalogue of the 150 numbered transition effects. An effect number 1..150 indexes
// EffectTable; 0 is not an effect but the host's own drawing, named "Custom".
#include "effects/FrameCanvas.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>

// One frame of one effect. Screen holds the old screen on entry and receives the new
// picture's share of the frame; Picture is read only; Rect is (0, 0, W, H), the size of
// both bitmaps; Step is the control's step 1..100; Progress the frame's position 1..99.
// The procedure draws on a frame's canvas, and draws its random numbers from the canvas's
// generator; given a bare image and a generator it draws on a plain canvas over it.
class TEffectProc {
public:
    using Draw = void (*)(FrameCanvas &Screen, const QImage &Picture, const QRect &Rect, int Step, int Progress);
    constexpr TEffectProc(std::nullptr_t = nullptr) {}
    constexpr TEffectProc(Draw draw) : m_draw(draw) {}
    void operator()(FrameCanvas &Screen, const QImage &Picture, const QRect &Rect, int Step, int Progress) const
    {
        m_draw(Screen, Picture, Rect, Step, Progress);
    }
    void operator()(QImage &Screen, const QImage &Picture, const QRect &Rect, int Step, int Progress,
                    EffectRandom &Random) const
    {
        FrameCanvas canvas(Screen, &Random);
        m_draw(canvas, Picture, Rect, Step, Progress);
    }
    explicit operator bool() const { return m_draw != nullptr; }
    bool operator==(const TEffectProc &) const = default;
    bool operator<(const TEffectProc &other) const { return std::less<Draw>()(m_draw, other.m_draw); }
    bool operator==(std::nullptr_t) const { return m_draw == nullptr; }

private:
    Draw m_draw = nullptr;
};

struct TEffect {
    const char *Name; // English display name, stored exactly as shown to the user
    TEffectProc Proc;
};

// The effects are numbered 1..LastEffectNumber (what a package offers is its own list).
inline constexpr int LastEffectNumber = 150;

// Index 1..LastEffectNumber, in the order of the effect numbers; entry 0 is the "Custom"
// placeholder without a procedure.
extern const std::array<TEffect, LastEffectNumber + 1> EffectTable;

// The procedure of effect n, or nullptr when n is not in 1..LastEffectNumber.
TEffectProc EffectProcOf(int n);
// The name of effect n; "Custom" for 0; an empty string for any other number.
QString EffectNameOf(int n);
// The number of the first effect whose name equals Name ignoring letter case; 0 for
// "Custom" in any case; nothing when no entry matches.
std::optional<int> EffectNumberOf(const QString &Name);

// One frame of a transition drawn into Screen, which holds the old screen: nothing more at
// Progress 0 (and for a Style without a procedure), the whole Picture at 100, the effect
// in between. The effect draws its random numbers from Random. Returns the part of Screen it
// may have changed; outside it Screen is as it was.
QRect DrawEffectFrame(QImage &Screen, const QImage &Picture, int Style, int Step, int Progress, EffectRandom &Random);
// The same frame on a Screen whose Content says what it holds: OldScreen everywhere but in
// Content.Touched, and Picture's own pixels in Content.Held. The touched part gets
// OldScreen's pixels back only where the frame does not overwrite them anyway, and what
// holds Picture already is not copied again; the frame comes out the same as over a screen
// restored whole beforehand. Content becomes what Screen holds after this frame.
QRect DrawEffectFrame(QImage &Screen, const QImage &Picture, int Style, int Step, int Progress, const QImage &OldScreen,
                      ScreenContent &Content, EffectRandom &Random);
// The same frame on a canvas, which tells what the frame wrote and holds the generator.
void DrawEffectFrame(FrameCanvas &Screen, const QImage &Picture, int Style, int Step, int Progress);
// The same frame as a new image, from the old screen and the new picture.
QImage RenderEffectFrame(const QImage &OldScreen, const QImage &Picture, int Style, int Step, int Progress,
                         EffectRandom &Random);
