#pragma once
// Picture files read within a memory budget, and JPEG written. Whatever a file declares,
// decoding it never holds more than PictureMemoryBudget bytes: a picture whose decoding
// would need more (a 300-byte JPEG declaring 65500 x 65500, a BMP or GIF declaring a
// huge size) is refused before anything large is allocated, with a PictureError naming
// the cause. Photographs of 100 megapixels and more stay within it.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <stdexcept>

class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What decoding one picture may hold at once: the decoded bitmap (4 bytes a pixel) and,
// for a progressive or multi-scan JPEG, libjpeg's whole-picture coefficient buffer.
constexpr qint64 PictureMemoryBudget = qint64(800) << 20;
// A progressive JPEG takes one pass over its coefficients per scan; real encoders use a
// dozen or so, a file of thousands of tiny scans is a time bomb.
constexpr int JpegMaxScans = 100;

// JPEG through libjpeg: decode to RGB32 (greyscale comes out grey; CMYK and YCCK, plain
// or Adobe's inverted form, are converted), encode baseline colour JFIF. A file whose
// data ends before its picture does is decoded when at least half of the picture has
// data, the missing rows filled from the last one; with less it declares far more than
// it holds and is refused, as is one that needs more than the budget. Errors throw
// PictureError, never end the process.
// With a box atLeast, the data is decoded at the smallest of libjpeg's scales (1/8 to
// 8/8) that still covers the box, which is far quicker for a small preview.
QImage DecodeJpeg(const QString &path);
// FastOnly keeps to the scales libjpeg-turbo decodes with SIMD (1/8, 1/4, 1/2, 1): the
// others run plain C and can be slower than a full decode.
enum class JpegScales { Any, FastOnly };
QImage DecodeJpegData(const QByteArray &data, QSize atLeast = {}, JpegScales scales = JpegScales::Any);
// The same decoding handing the rows over one by one, top to bottom, as they come out:
// begin() with the decoded size (false: no memory for it, the decoding fails), then for
// each row, row() for where its RGB32 pixels go and rowDone() once they are there. A file
// cut short ends with repeatLastFrom(y): rows y to the last are all the same as row y - 1
// (nothing more is decoded). None of them may throw.
class JpegRowSink {
public:
    virtual ~JpegRowSink() = default;
    virtual bool begin(QSize size) = 0;
    virtual unsigned char *row(int y) = 0;
    virtual void rowDone(int y) = 0;
    virtual void repeatLastFrom(int y) = 0;
};
void DecodeJpegRows(const QByteArray &data, JpegRowSink &rows, QSize atLeast = {}, JpegScales scales = JpegScales::Any);
// The picture size a JPEG's header declares, without decoding it.
QSize JpegPictureSize(const QByteArray &data);
// The whole file, read within the budget (one larger than the budget is refused).
QByteArray ReadPictureFile(const QString &path);
QByteArray EncodeJpeg(const QImage &image, int quality = 80);

// Any picture file, by its content (JPEG through DecodeJpeg, others through Qt's
// readers with the same budget); format names the reader to use ("bmp", "gif") or is
// empty to let the content decide. A GIF gives its first frame at its full logical
// size.
QImage ReadPicture(const QString &path, const QByteArray &format = {});
