#pragma once
// Pictures made for the creator's preview boxes and list lines.
#include <QImage>
#include <QSize>

// The picture fitted into a box of the given size in logical pixels, drawn at the
// device pixel ratio: box * ratio device pixels, the picture kept in proportion and
// centred on black, as the saver shows it. The result carries a ratio of 1; whoever
// shows it as a pixmap of the box's logical size sets the ratio.
QImage FitOnBlack(const QImage &picture, QSize box, qreal ratio);

// A small picture for a list line: at most box (logical pixels) at the device pixel
// ratio, in proportion, with the ratio set so it is drawn at the box's logical size.
QImage Thumbnail(const QImage &picture, QSize box, qreal ratio);

// A box's size in device pixels.
QSize DevicePixels(QSize box, qreal ratio);
