#pragma once
// The copy and pixel routines that draw the new picture into the screen bitmap of a frame.
// Each draws on a FrameCanvas, which it tells what it wrote; the QImage forms draw on a
// plain canvas over the image (nothing to restore, nothing recorded).
//
// Bitmaps are QImage with 32 bits per pixel (Format_RGB32; the ARGB32 formats work the
// same way). Other formats are converted on the fly, which costs time but is correct.
// Rectangles are TRect: (Left, Top, Right, Bottom), right and bottom exclusive.
#include "effects/EffectMath.h"
#include "effects/EffectRegion.h"
#include "effects/FrameCanvas.h"

#include <QImage>
#include <QPoint>
#include <QRect>

// Gives Image 32 bits per pixel (blue, green, red, fourth byte) unless it has them.
void Ensure32(QImage &Image);
// Image itself (shared, not copied) when it has those 32 bits per pixel, else a converted
// copy. The frame renderer converts once per frame so that no primitive has to.
QImage As32(const QImage &Image);

// Copies Source over Target at (0, 0): same-sized images of the same format block by block,
// others through a painter that converts.
void CopyImage(FrameCanvas &Target, const QImage &Source);
void CopyImage(QImage &Target, const QImage &Source);
// Stretch-copies rectangle S of Source onto rectangle D of Screen with nearest-neighbour
// sampling, S scaled to the size of D. Parts of D outside Screen are cut off; destination
// pixels whose sample falls outside Source keep their value. Empty D or S draws nothing.
void CopyRect(FrameCanvas &Screen, const TRect &D, const QImage &Source, const TRect &S);
void CopyRect(QImage &Screen, const TRect &D, const QImage &Source, const TRect &S);
// Copies rectangle S of Picture onto the same place of Screen (clipped to both).
void Reveal(FrameCanvas &Screen, const QImage &Picture, const TRect &S);
void Reveal(QImage &Screen, const QImage &Picture, const TRect &S);
// Stretch-copies rectangle S of Screen onto rectangle D of Screen, reading the source as
// it was before the copy (overlap is allowed).
void ShiftRect(FrameCanvas &Screen, const TRect &D, const TRect &S);
void ShiftRect(QImage &Screen, const TRect &D, const TRect &S);

// Mirroring stretch copy: S is cut to Source's bounds; a mirrored axis of D is widened by
// one pixel on each side and drawn back to front. Nothing is drawn when S is empty after
// the cut.
void MirrorBlt(FrameCanvas &Screen, TRect D, const QImage &Source, TRect S, bool MirrorH, bool MirrorV);
void MirrorBlt(QImage &Screen, TRect D, const QImage &Source, TRect S, bool MirrorH, bool MirrorV);

// Draws Picture at (0, 0) onto Screen through the region; pixels outside it keep what
// Screen held. An empty region draws nothing.
void ClipAndDraw(FrameCanvas &Screen, const QImage &Picture, const EffectRegion &Region);
void ClipAndDraw(QImage &Screen, const QImage &Picture, const EffectRegion &Region);

// Screen byte := (Screen byte * (100 - Percent) + Picture byte * Percent) div 100 for the
// blue, green and red byte of every pixel of Picture (clipped to Screen); the fourth byte
// is kept. Percent is clamped to 0..100.
void BlendBitmaps(FrameCanvas &Screen, const QImage &Picture, int Percent);
void BlendBitmaps(QImage &Screen, const QImage &Picture, int Percent);

// Draws Picture turned counter-clockwise by Angle (radians, rows counted upward from the
// bottom) about its corner point (A, B), in 16.16 fixed point; the picture's point (A, B)
// lands on (A - 1, B - 1), so even at angle 0 the picture appears one pixel further left
// and one pixel lower. Pixels whose source lies outside Picture keep the old screen.
void RotateBitmap(FrameCanvas &Screen, const QImage &Picture, int A, int B, double Angle);
void RotateBitmap(QImage &Screen, const QImage &Picture, int A, int B, double Angle);

// Turns Points[0..Last] about (CX, CY) by Angle; with y growing downward a positive angle
// turns clockwise on the screen. Coordinates are rounded half to even.
void RotatePoints(QPoint *Points, int Last, int CX, int CY, double Angle);
