#pragma once
// The pixel copy through a clip region.
#include "effects/EffectRegion.h"

#include <QImage>

// Draws Picture at (0, 0) onto Screen through the region; pixels outside it keep what
// Screen held. An empty region draws nothing.
void ClipAndDraw(QImage &screen, const QImage &picture, const EffectRegion &region);
