#include "builder/PicturePreparation.h"
#include "builder/Orientation.h"

#include <cstring>
#include <vector>

namespace {

// Plain stretch of the whole of src into rectangle (left, top, dw, dh) of dst: every
// destination pixel takes the nearest source pixel, nothing is smoothed. A source of
// another format than RGB32 has each row it uses converted on its own.
void stretchInto(QImage &dst, int left, int top, int dw, int dh, const QImage &src)
{
    if (dw <= 0 || dh <= 0 || src.isNull()) return;
    const int sw = src.width(), sh = src.height();
    const bool direct = src.format() == QImage::Format_RGB32;
    std::vector<int> cols(static_cast<std::size_t>(dw));
    for (int x = 0; x < dw; ++x) cols[std::size_t(x)] = int(std::int64_t(x) * sw / dw);
    QImage row;
    int rowOf = -1;
    for (int y = 0; y < dh; ++y) {
        const int sy = int(std::int64_t(y) * sh / dh);
        if (!direct && sy != rowOf) {
            row = src.copy(0, sy, sw, 1).convertToFormat(QImage::Format_RGB32);
            rowOf = sy;
        }
        const auto *s = reinterpret_cast<const quint32 *>(direct ? src.constScanLine(sy) : row.constScanLine(0));
        auto *d = reinterpret_cast<quint32 *>(dst.scanLine(top + y)) + left;
        if (dw == sw) {
            std::memcpy(d, s, std::size_t(dw) * 4);
        } else {
            for (int x = 0; x < dw; ++x) d[x] = s[cols[std::size_t(x)]];
        }
    }
}

} // namespace

PictureKind PictureKindOf(const QString &path)
{
    const QString tail = path.right(4).toLower();
    if (tail == QLatin1String(".bmp")) return PictureKind::Bmp;
    if (tail == QLatin1String(".jpg") || tail == QLatin1String("jpeg")) return PictureKind::Jpeg;
    if (tail == QLatin1String(".gif")) return PictureKind::Gif;
    return PictureKind::Unsupported;
}

void FitToScreen(QImage &picture, QSize screen)
{
    const std::int64_t w = picture.width(), h = picture.height();
    const std::int64_t W = screen.width(), H = screen.height();
    std::int64_t dw, dh;
    if (h <= H && w <= W) {
        dw = w;
        dh = h;
    } else if (w * H > h * W) {
        dw = W;
        dh = h * W / w;
    } else {
        dh = H;
        dw = w * H / h;
    }
    const int left = int((W - dw) / 2), top = int((H - dh) / 2);
    QImage canvas(int(W), int(H), QImage::Format_RGB32);
    if (canvas.isNull()) throw PictureError("not enough memory for the screen canvas");
    canvas.fill(0xff000000u);
    stretchInto(canvas, left, top, int(dw), int(dh), picture);
    picture = std::move(canvas);
}

void ApplyMask(QImage &picture, const QImage &mask)
{
    if (picture.format() != QImage::Format_RGB32) picture = picture.convertToFormat(QImage::Format_RGB32);
    QImage stretched(picture.size(), QImage::Format_RGB32);
    stretchInto(stretched, 0, 0, picture.width(), picture.height(), mask);
    for (int y = 0; y < picture.height(); ++y) {
        auto *p = reinterpret_cast<quint32 *>(picture.scanLine(y));
        const auto *m = reinterpret_cast<const quint32 *>(stretched.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const quint32 lum = (30 * qRed(m[x]) + 59 * qGreen(m[x]) + 11 * qBlue(m[x])) / 100;
            const quint32 c = p[x];
            p[x] = qRgb(int(qRed(c) * lum / 255), int(qGreen(c) * lum / 255), int(qBlue(c) * lum / 255));
        }
    }
}

QImage LoadSourcePicture(const QString &path, QSize atLeast)
{
    const PictureKind kind = PictureKindOf(path);
    switch (kind) {
    case PictureKind::Jpeg: {
        const QByteArray data = ReadPictureFile(path);
        const int orientation = JpegOrientation(data);
        // A picture stored on its side covers the box turned the other way.
        const QSize storedBox = OrientationSwapsSides(orientation) ? atLeast.transposed() : atLeast;
        QImage stored;
        try {
            stored = DecodeJpegData(data, storedBox);
        } catch (const PictureError &e) {
            throw PictureError(path.toStdString() + ": " + e.what());
        }
        return Upright(stored, orientation);
    }
    case PictureKind::Bmp:
    case PictureKind::Gif:
        return ReadPicture(path, kind == PictureKind::Bmp ? "bmp" : "gif");
    case PictureKind::Unsupported:
        break;
    }
    throw UnsupportedPicture("file not support");
}

QByteArray PreparePicture(const QString &path, QSize screen, const MaskOption &mask)
{
    QImage picture = LoadSourcePicture(path);
    FitToScreen(picture, screen);
    if (mask.active()) {
        const QImage maskPicture = DecodeJpeg(mask.baseFolder + mask.maskFile);
        ApplyMask(picture, maskPicture);
    }
    return EncodeJpeg(picture, 80);
}
