#pragma once
// Photographs from phones and cameras are often stored on their side, with the way to
// turn them upright in the EXIF orientation tag (1 to 8).
#include <QByteArray>
#include <QImage>

// The orientation recorded in a JPEG file's EXIF data; 1 (as stored) when there is none
// or it is not one of 1 to 8.
int JpegOrientation(const QByteArray &jpegData);

// True for the orientations 5 to 8, whose upright picture has width and height swapped.
bool OrientationSwapsSides(int orientation);

// The picture turned upright from the way it is stored; orientation 1 returns it as is.
QImage Upright(const QImage &stored, int orientation);
