#pragma once
// A frame drawn on a screen that holds the old screen everywhere but in a stale part (what
// the frame before drew). The stale part gets the old screen's pixels back only where the
// new frame needs them: where a primitive writes every pixel whatever the screen held (a
// copy from the picture), restoring first would be work thrown away.
//
// While a FrameRestore lives on a thread, the primitives report to it: what they covered,
// and, before they read the screen or keep some of its pixels, that they need the old
// screen. The first such need restores the stale part not covered so far; finish()
// restores what is still due at the end of the frame. Either way the frame's pixels are
// those it would have had over a screen restored whole beforehand.
#include "effects/EffectPrimitives.h"
#include "effects/EffectRegion.h"

#include <QImage>
#include <QRect>

class FrameRestore {
public:
    FrameRestore(QImage &Screen, const QImage &Old, const QRect &Stale);
    ~FrameRestore();
    FrameRestore(const FrameRestore &) = delete;
    FrameRestore &operator=(const FrameRestore &) = delete;

    // Restores the stale part that the frame did not cover.
    void finish();

private:
    friend void NoteCovered(const QImage &, const TRect &);
    friend void NoteCovered(const QImage &, const EffectRegion &, const QRect &);
    friend void NeedOldScreen(const QImage &);
    friend const QImage *UntouchedOldScreen(const QImage &);
    friend bool RestorePending(const QImage &);
    // The recording of this thread that concerns Screen and still has work to do, or null.
    static FrameRestore *pendingFor(const QImage &Screen);

    QImage &m_screen;
    const QImage &m_old;
    EffectRegion m_due; // stale and not covered yet
    bool m_done = false;
    bool m_covered = false; // some primitive covered a part already
    FrameRestore *m_outer;
};

// Every pixel of R (clipped already) on Screen was written, whatever it held.
void NoteCovered(const QImage &Screen, const TRect &R);
// Every pixel of R inside Clip on Screen was written, whatever it held.
void NoteCovered(const QImage &Screen, const EffectRegion &R, const QRect &Clip);
// Called before reading Screen's pixels or writing only some of them.
void NeedOldScreen(const QImage &Screen);
// When a restore is due on Screen and the frame has covered nothing yet, Screen stands for
// the old screen whole: returns the old screen, which a primitive may read in place of
// Screen (noting what it covers). Null otherwise: read Screen, after NeedOldScreen.
const QImage *UntouchedOldScreen(const QImage &Screen);
// True when a restore is due on Screen, so that noting what is covered saves work.
bool RestorePending(const QImage &Screen);
