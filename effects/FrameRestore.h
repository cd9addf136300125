#pragma once
// A frame drawn on a screen that holds the old screen everywhere but in a stale part (what
// was drawn on it before). The stale part gets the old screen's pixels back only where the
// new frame needs them: where a primitive writes every pixel whatever the screen held (a
// copy from the picture), restoring first would be work thrown away.
//
// While a FrameRestore lives on a thread, the primitives report to it: what they covered,
// and, before they read the screen or keep some of its pixels, that they need the old
// screen. The first such need restores the stale part not covered so far; finish()
// restores what is still due at the end of the frame. Either way the frame's pixels are
// those it would have had over a screen restored whole beforehand.
//
// The screen may also hold the new picture's own pixels in a part of what was drawn on it
// (most effects reveal more of the picture frame after frame): a copy of the picture in
// place then writes only what does not hold it already.
#include "effects/EffectPrimitives.h"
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

class FrameRestore {
public:
    // Picture is the frame's new picture (Content.Held is of it).
    FrameRestore(QImage &Screen, const QImage &Old, const QImage &Picture, ScreenContent Content);
    ~FrameRestore();
    FrameRestore(const FrameRestore &) = delete;
    FrameRestore &operator=(const FrameRestore &) = delete;

    // Restores the stale part that the frame did not cover.
    void finish();
    // The pixels the frame wrote (every primitive tells them exactly), which are the part
    // to restore before the next frame drawn on this screen.
    EffectRegion written() const;
    // After finish: the part of Screen that holds the picture's own pixels.
    const EffectRegion &held() const { return m_held; }

private:
    friend void NoteCovered(const QImage &, const TRect &);
    friend void NoteCovered(const QImage &, const EffectRegion &, const QRect &);
    friend void NeedOldScreen(const QImage &);
    friend const QImage *UntouchedOldScreen(const QImage &);
    friend bool TracksCover(const QImage &);
    friend std::optional<EffectRegion> CoverWithPicture(const QImage &, const QImage &, const EffectRegion &,
                                                        const QRect &);
    // The recording of this thread for Screen, or null.
    static FrameRestore *activeFor(const QImage &Screen);
    bool pending() const { return !m_done && !m_due.isEmpty(); }
    void covered(const EffectRegion &R);
    bool isPicture(const QImage &Source) const;

    QImage &m_screen;
    const QImage &m_old;
    const QImage &m_picture;
    EffectRegion m_due;  // stale and not covered yet
    EffectRegion m_held; // holds the picture's pixels
    bool m_done = false;
    bool m_covered = false; // some primitive covered a part already
    RectUnion m_rects;      // what was covered: rectangles...
    std::vector<EffectRegion> m_regions; // ...and regions
    FrameRestore *m_outer;
};

// Every pixel of R (clipped already) on Screen was written, whatever it held (or after
// NeedOldScreen: every pixel of R was written).
void NoteCovered(const QImage &Screen, const TRect &R);
// Every pixel of R inside Clip on Screen was written, whatever it held.
void NoteCovered(const QImage &Screen, const EffectRegion &R, const QRect &Clip);
// Called before reading Screen's pixels or writing only some of them.
void NeedOldScreen(const QImage &Screen);
// When a restore is due on Screen and the frame has covered nothing yet, Screen stands for
// the old screen whole: returns the old screen, which a primitive may read in place of
// Screen (noting what it covers). Null otherwise: read Screen, after NeedOldScreen.
const QImage *UntouchedOldScreen(const QImage &Screen);
// True when a FrameRestore records what is covered on Screen.
bool TracksCover(const QImage &Screen);
// Every pixel of R inside Clip on Screen is to get Source's pixel at the same place; R is
// noted as covered. When part of it holds those pixels already, returns the part still to
// copy; nothing when all of R is to be copied.
std::optional<EffectRegion> CoverWithPicture(const QImage &Screen, const QImage &Source, const EffectRegion &R,
                                             const QRect &Clip);
