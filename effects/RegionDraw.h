#pragma once
// The pixel copy through a clip region, plain: it draws and tells nothing (the primitives'
// ClipAndDraw tells the frame's canvas what it drew).
#include "effects/EffectRegion.h"

#include <QImage>

// True when Picture's pixels go into Screen as they are (both 32-bit with the same bytes).
bool CopiesStraight(QImage::Format screen, QImage::Format picture);

// Draws Picture at (0, 0) onto Screen through the region; pixels outside it keep what
// Screen held. An empty region draws nothing.
void DrawRegion(QImage &screen, const QImage &picture, const EffectRegion &region);
