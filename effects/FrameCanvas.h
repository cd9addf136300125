#pragma once
// The screen bitmap of one frame, as the primitives draw on it, with what they tell about
// their work: the box of what they wrote (for the frame's changed area), and, when the
// screen still holds an earlier frame, the state of its restore. The effect procedures get
// the canvas passed to them and hand it to every primitive; nothing is kept per thread.
// The canvas also carries the generator the frame's effect draws its random numbers from.
//
// A restoring canvas is a screen that holds the old screen everywhere but in a stale part
// (what was drawn on it before). The stale part gets the old screen's pixels back only where
// the new frame needs them: where a primitive writes every pixel whatever the screen held (a
// copy from the picture), restoring first would be work thrown away. The primitives tell the
// canvas what they covered and, before they read the screen or keep some of its pixels, that
// they need the old screen; the first such need restores the stale part not covered so far,
// and finish() restores what is still due at the end of the frame. Either way the frame's
// pixels are those it would have had over a screen restored whole beforehand.
//
// The screen may also hold the new picture's own pixels in a part of what was drawn on it
// (most effects reveal more of the picture frame after frame): a copy of the picture in place
// then writes only what does not hold it already.
#include "effects/EffectMath.h"
#include "effects/EffectRegion.h"
#include "effects/RegionBuilders.h"

#include <QImage>
#include <QRect>

#include <optional>
#include <vector>

// What a screen bitmap holds from one frame to the next: the old screen everywhere but in
// Touched (what was drawn on it before); in Held, a part of Touched, the new picture's own
// pixels at their place.
struct ScreenContent {
    EffectRegion Touched;
    EffectRegion Held;
};
// The part where two screens over the same old screen, with these contents of the same
// picture, may hold different pixels.
EffectRegion MayDiffer(const ScreenContent &A, const ScreenContent &B);

class FrameCanvas {
public:
    // A plain canvas: the screen as it is, nothing to restore. The frame draws its random
    // numbers from Random; without one, from a generator of the canvas's own starting at 0.
    explicit FrameCanvas(QImage &Screen, EffectRandom *Random = nullptr);
    // A restoring canvas over a screen with this Content, whose frame shows Picture coming
    // in over Old.
    FrameCanvas(QImage &Screen, const QImage &Old, const QImage &Picture, ScreenContent Content,
                EffectRandom *Random = nullptr);
    FrameCanvas(const FrameCanvas &) = delete;
    FrameCanvas &operator=(const FrameCanvas &) = delete;

    QImage &image() { return m_screen; }
    const QImage &image() const { return m_screen; }
    EffectRandom &random() { return m_random ? *m_random : m_ownRandom; }

    // The box of every destination rectangle the primitives wrote, after clipping.
    const QRect &drawn() const { return m_drawn; }
    // R (clipped already) was written.
    void noteDrawn(const TRect &R);

    // True when the canvas records what is covered (a restoring canvas).
    bool tracksCover() const { return m_restoring; }
    // Every pixel of R (clipped already) was written, whatever it held (or after
    // needOldScreen: every pixel of R was written).
    void noteCovered(const TRect &R);
    // Every pixel of R inside Clip was written, whatever it held.
    void noteCovered(const EffectRegion &R, const QRect &Clip);
    // Called before reading the screen's pixels or writing only some of them.
    void needOldScreen() { finish(); }
    // When a restore is due and the frame has covered nothing yet, the screen stands for the
    // old screen whole: returns the old screen, which a primitive may read in place of the
    // screen (noting what it covers). Null otherwise: read the screen, after needOldScreen.
    const QImage *untouchedOldScreen() const;
    // Every pixel of R inside Clip is to get Source's pixel at the same place; R is noted as
    // covered. When part of it holds those pixels already, returns the part still to copy;
    // nothing when all of R is to be copied.
    std::optional<EffectRegion> coverWithPicture(const QImage &Source, const EffectRegion &R, const QRect &Clip);

    // Restores the stale part that the frame did not cover.
    void finish();
    // The pixels the frame wrote (every primitive tells them exactly), which are the part
    // to restore before the next frame drawn on this screen.
    EffectRegion written() const;
    // After finish: the part of the screen that holds the picture's own pixels.
    const EffectRegion &held() const { return m_held; }

private:
    bool pending() const { return m_restoring && !m_done && !m_due.isEmpty(); }
    void covered(const EffectRegion &R);
    bool isPicture(const QImage &Source) const;

    QImage &m_screen;
    QRect m_drawn;
    bool m_restoring = false;
    const QImage *m_old = nullptr;
    const QImage *m_picture = nullptr;
    EffectRegion m_due;  // stale and not covered yet
    EffectRegion m_held; // holds the picture's pixels
    bool m_done = false;
    bool m_covered = false;              // some primitive covered a part already
    RectUnion m_rects;                   // what was covered: rectangles...
    std::vector<EffectRegion> m_regions; // ...and regions
    EffectRandom *m_random;
    EffectRandom m_ownRandom;
};
