// Photographs stored on their side come out upright, in previews and in the prepared
// picture; a picture without orientation is prepared exactly as before; previews are
// decoded only as large as their box needs.
#include "Fixtures.h"
#include "builder/Orientation.h"

#include <gtest/gtest.h>

namespace {

// The upright picture: 64 x 32, four blocks of 32 x 16 in four colours.
const QRgb TopLeft = qRgb(220, 30, 30), TopRight = qRgb(30, 200, 30), BottomLeft = qRgb(30, 30, 220),
           BottomRight = qRgb(230, 230, 40);

QImage uprightPicture()
{
    QImage img(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, y < 16 ? (x < 32 ? TopLeft : TopRight) : (x < 32 ? BottomLeft : BottomRight));
    return img;
}

// How a camera stores the upright picture D for an EXIF orientation: the stored picture S
// (w x h) gives D(x, y) = S(f(x, y)), with f from the tag's definition (which stored row
// and column become the top and the left).
QImage storedFor(const QImage &d, int orientation)
{
    const bool swaps = orientation >= 5;
    const int w = swaps ? d.height() : d.width(), h = swaps ? d.width() : d.height();
    QImage s(w, h, QImage::Format_RGB32);
    for (int y = 0; y < d.height(); ++y)
        for (int x = 0; x < d.width(); ++x) {
            QPoint p;
            switch (orientation) {
            case 1: p = {x, y}; break;
            case 2: p = {w - 1 - x, y}; break;
            case 3: p = {w - 1 - x, h - 1 - y}; break;
            case 4: p = {x, h - 1 - y}; break;
            case 5: p = {y, x}; break;
            case 6: p = {y, h - 1 - x}; break;
            case 7: p = {w - 1 - y, h - 1 - x}; break;
            case 8: p = {w - 1 - y, x}; break;
            }
            s.setPixel(p, d.pixel(x, y));
        }
    return s;
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 30 && std::abs(qGreen(a) - qGreen(b)) < 30 &&
           std::abs(qBlue(a) - qBlue(b)) < 30;
}

// The four blocks of the upright picture, found at (left, top) in image.
void expectUpright(const QImage &image, QPoint at)
{
    EXPECT_TRUE(near(image.pixel(at + QPoint(16, 8)), TopLeft));
    EXPECT_TRUE(near(image.pixel(at + QPoint(48, 8)), TopRight));
    EXPECT_TRUE(near(image.pixel(at + QPoint(16, 24)), BottomLeft));
    EXPECT_TRUE(near(image.pixel(at + QPoint(48, 24)), BottomRight));
}

} // namespace

TEST(Orientation, EachOfTheEightIsTurnedUprightBeforeItIsFitted)
{
    QTemporaryDir dir;
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        const QByteArray jpeg = testmedia::WithExifOrientation(EncodeJpeg(storedFor(uprightPicture(), o), 95), o);
        EXPECT_EQ(JpegOrientation(jpeg), o);
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(o));
        writeBytes(path, jpeg);

        const QImage loaded = LoadSourcePicture(path);
        ASSERT_EQ(loaded.size(), QSize(64, 32));
        expectUpright(loaded, {0, 0});
        // Turned first, then fitted: 64 x 32 centred on a 128 x 96 screen.
        const QImage prepared = DecodeJpegData(PreparePicture(path, QSize(128, 96), MaskOption{}));
        ASSERT_EQ(prepared.size(), QSize(128, 96));
        expectUpright(prepared, {32, 32});
        // A preview's smaller decode is upright too.
        const QImage preview = LoadSourcePicture(path, QSize(16, 8));
        ASSERT_EQ(preview.size(), QSize(16, 8)); // decoded at 2/8
        EXPECT_TRUE(near(preview.pixel(4, 2), TopLeft));
        EXPECT_TRUE(near(preview.pixel(12, 2), TopRight));
        EXPECT_TRUE(near(preview.pixel(4, 6), BottomLeft));
        EXPECT_TRUE(near(preview.pixel(12, 6), BottomRight));
    }
}

TEST(Orientation, APictureWithoutOrientationIsPreparedByteForByteAsBefore)
{
    QTemporaryDir dir;
    const QByteArray plain = EncodeJpeg(uprightPicture(), 90);
    writeBytes(dir.filePath("plain.jpg"), plain);
    writeBytes(dir.filePath("one.jpg"), testmedia::WithExifOrientation(plain, 1));
    QImage byHand = DecodeJpegData(plain);
    FitToScreen(byHand, QSize(100, 80));
    const QByteArray expected = EncodeJpeg(byHand, 80);
    EXPECT_EQ(PreparePicture(dir.filePath("plain.jpg"), QSize(100, 80), MaskOption{}), expected);
    EXPECT_EQ(PreparePicture(dir.filePath("one.jpg"), QSize(100, 80), MaskOption{}), expected);
}

TEST(Orientation, DamagedOrOddExifCountsAsNone)
{
    const QByteArray jpeg = EncodeJpeg(uprightPicture(), 90);
    EXPECT_EQ(JpegOrientation(jpeg), 1);
    EXPECT_EQ(JpegOrientation(testmedia::WithExifOrientation(jpeg, 0)), 1);
    EXPECT_EQ(JpegOrientation(testmedia::WithExifOrientation(jpeg, 9)), 1);
    EXPECT_EQ(JpegOrientation(QByteArray()), 1);
    // An EXIF segment cut short, and one whose directory points beyond its end.
    QByteArray cut = testmedia::WithExifOrientation(jpeg, 6);
    cut.remove(20, 10);
    EXPECT_EQ(JpegOrientation(cut.left(30)), 1);
    QByteArray wild = testmedia::WithExifOrientation(jpeg, 6);
    wild[14] = char(0xff); // first directory offset far outside the segment
    EXPECT_EQ(JpegOrientation(wild), 1);
    EXPECT_EQ(Upright(uprightPicture(), 42), uprightPicture());
}

TEST(PreviewDecoding, DecodesAtTheSmallestScaleThatCoversTheBox)
{
    const QByteArray big = EncodeJpeg(flatImage(1600, 1200, Qt::darkCyan), 80);
    struct Case {
        QSize box, expected;
    };
    for (const Case &c :
         {Case{{167, 135}, {200, 150}},                                      // 1/8
          Case{{185, 161}, {400, 300}},                                      // 1/8 is 150 high: 2/8
          Case{{1600, 1200}, {1600, 1200}}, Case{{3000, 100}, {1600, 1200}}, // larger than the picture: full size
          Case{{}, {1600, 1200}}}) {                                         // no box: full size
        SCOPED_TRACE(c.box.width());
        EXPECT_EQ(DecodeJpegData(big, c.box).size(), c.expected);
    }
    // A photo stored on its side covers the box turned the other way, then is turned.
    QTemporaryDir dir;
    writeBytes(dir.filePath("side.jpg"), testmedia::WithExifOrientation(big, 6));
    EXPECT_EQ(LoadSourcePicture(dir.filePath("side.jpg"), QSize(167, 135)).size(), QSize(300, 400));
    EXPECT_EQ(LoadSourcePicture(dir.filePath("side.jpg")).size(), QSize(1200, 1600));
}
