#pragma once
// A photograph-like JPEG for the builder's and the creator's benchmarks: smooth
// gradients with fine detail, encoded at quality 90.
#include "builder/PicturePreparation.h"

#include <QFile>
#include <QImage>
#include <QString>
#include <cstdlib>

inline void WritePhotograph(const QString &path, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<quint32 *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 255 / w + (x * y % 13)) & 255, (y * 255 / h + (x % 7) * 3) & 255,
                          ((x + y) / 30 + (y % 5) * 5) & 255);
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    f.write(EncodeJpeg(img, 90));
}
