#pragma once
// Finding what changed between the frame on screen and the next one, so that only that is
// put on the window.
#include "effects/EffectRegion.h"

#include <QImage>
#include <QRect>
#include <QRegion>

// Differ (which lies in Area) in boxes that cover it closely, a bounded number of them: the
// rows go in stripes of a few, and in each stripe the columns Differ reaches in clusters, so
// that parts apart are boxed apart. The presenter puts them as one clipped copy, so that a
// box costs the X server little beside its pixels. The pixels are not compared: where two
// frames may differ they nearly always do, and the X server copies a pixel for about what
// comparing it costs.
QRegion ChangedBoxes(const EffectRegion &Differ, const QRect &Area);
// The box of the pixels of Area (Frame's coordinates) where Frame differs from Shown, whose
// pixels lie at ShownAt + Area; compared row by row.
QRect ChangedBox(const QImage &Shown, const QPoint &ShownAt, const QImage &Frame, const QRect &Area);
