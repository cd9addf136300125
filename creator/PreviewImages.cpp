/*
 * Scales pictures to a box given in logical pixels times a device pixel ratio, either centred on a
 * black bitmap filling the box or shrunk on their own.
 */
#include "creator/PreviewImages.h"

#include <QPainter>
#include <cmath>

QSize DevicePixels(QSize box, qreal ratio)
{
    // Rounded up: a 167 x 135 box at ratio 1.5 gives 251 x 203.
    return QSize(int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio)));
}

QImage FitOnBlack(const QImage &picture, QSize box, qreal ratio)
{
    QImage out(DevicePixels(box, ratio), QImage::Format_RGB32);
    out.fill(Qt::black);
    // A missing picture gives plain black; an empty box gives an empty image.
    if (picture.isNull() || out.isNull()) return out;
    const QSize fitted = picture.size().scaled(out.size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((out.width() - fitted.width()) / 2, (out.height() - fitted.height()) / 2), fitted);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QImage source = picture;
    source.setDevicePixelRatio(1.0); // the target rectangle is in the bitmap's own pixels
    painter.drawImage(target, source);
    return out;
}

QImage Thumbnail(const QImage &picture, QSize box, qreal ratio)
{
    if (picture.isNull()) return {};
    QImage out = picture.scaled(DevicePixels(box, ratio), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    out.setDevicePixelRatio(ratio);
    return out;
}
