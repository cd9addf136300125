#pragma once
// Finding what changed between the frame on screen and the next one, so that only that is
// put on the window.
#include "effects/EffectRegion.h"

#include <QImage>
#include <QRect>
#include <QRegion>

// The part of Area where Frame differs from Shown (two 32-bit bitmaps of one size, which
// differ at most in Differ), in a few boxes: the rows go in stripes, and in each stripe the
// columns Differ reaches in clusters, so that parts far apart are boxed apart.
QRegion ChangedBoxes(const QImage &Shown, const QImage &Frame, const EffectRegion &Differ, const QRect &Area);
// The box of the pixels of Area (Frame's coordinates) where Frame differs from Shown, whose
// pixels lie at ShownAt + Area; compared row by row.
QRect ChangedBox(const QImage &Shown, const QPoint &ShownAt, const QImage &Frame, const QRect &Area);
