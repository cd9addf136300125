#include "Fixtures.h"
#include "builder/Orientation.h"

#include <QPainter>

#include <gmock/gmock.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <gtest/gtest.h>

namespace {

// The drawn rectangle of a prepared picture: the bounding box of the pixels with a
// channel above `black` (a JPEG's ringing spills a little into the black bands).
QRect drawnRect(const QImage &img, int black = 0)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) > black || qGreen(p) > black || qBlue(p) > black) r |= QRect(x, y, 1, 1);
        }
    return r;
}

} // namespace

TEST(FitToScreen, PlacesAndShrinksWithIntegerArithmetic)
{
    struct Case {
        int w, h;
        QRect drawn;
    };
    const QSize screen(1024, 768);
    for (const Case c :
         {Case{1920, 1080, {0, 96, 1024, 576}}, Case{600, 1200, {320, 0, 384, 768}},
          Case{800, 600, {112, 84, 800, 600}}, Case{2048, 1536, {0, 0, 1024, 768}}, Case{1024, 768, {0, 0, 1024, 768}},
          Case{1025, 1, {}}, Case{1, 1000, {}}, Case{3, 1000, {511, 0, 2, 768}}}) {
        SCOPED_TRACE(QString("%1x%2").arg(c.w).arg(c.h).toStdString());
        QImage img = flatImage(c.w, c.h, Qt::white);
        FitToScreen(img, screen);
        ASSERT_EQ(img.size(), screen);
        EXPECT_EQ(drawnRect(img), c.drawn);
    }
}

namespace {

// One-pixel patterns whose mean is known: what a reduction must come out as, where a
// pixel-dropping stretch keeps one of the two colours and shows bands or moire.
QImage finePattern(int w, int h, int kind, QRgb a, QRgb b)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool first = kind == 0 ? (x + y) % 2 == 0 : kind == 1 ? x % 2 == 0 : y % 2 == 0;
            img.setPixel(x, y, first ? a : b);
        }
    return img;
}

int largestChannelDistance(QRgb p, QRgb q)
{
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
}

} // namespace

TEST(FitToScreen, ReductionGivesFinePatternsTheirMeanInsteadOfAliases)
{
    struct Case {
        const char *what;
        int kind; // 0 checkerboard, 1 columns, 2 rows
        QSize source, screen;
    };
    const Case cases[] = {
        {"checkerboard halved", 0, {400, 300}, {200, 150}},  {"checkerboard by 12", 0, {2400, 1800}, {200, 150}},
        {"checkerboard by 7.3", 0, {1000, 730}, {137, 100}}, {"columns by 14", 1, {2800, 1000}, {200, 200}},
        {"rows by 3.1", 2, {310, 620}, {300, 200}},
    };
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    for (const Case &c : cases)
        for (const auto &[a, b, mean] :
             {std::tuple{black, white, qRgb(128, 128, 128)}, std::tuple{red, blue, qRgb(128, 0, 128)}}) {
            SCOPED_TRACE(std::string(c.what) + (a == black ? " black/white" : " red/blue"));
            QImage img = finePattern(c.source.width(), c.source.height(), c.kind, a, b);
            FitToScreen(img, c.screen);
            const QSize fitted = FittedSize(c.source, c.screen);
            const QRect drawn(
                QPoint((c.screen.width() - fitted.width()) / 2, (c.screen.height() - fitted.height()) / 2), fitted);
            // Inside, the mean to rounding; in the two outermost pixels the Lanczos
            // window is cut by the picture's edge and the pattern's mean is off a little.
            int inside = 0, edge = 0;
            for (int y = drawn.top(); y <= drawn.bottom(); ++y)
                for (int x = drawn.left(); x <= drawn.right(); ++x) {
                    const bool nearEdge =
                        std::min({x - drawn.left(), drawn.right() - x, y - drawn.top(), drawn.bottom() - y}) < 2;
                    int &worst = nearEdge ? edge : inside;
                    worst = std::max(worst, largestChannelDistance(img.pixel(x, y), mean));
                }
            EXPECT_LE(inside, 2);
            EXPECT_LE(edge, 24);
        }
}

namespace {

// The separable three-lobe Lanczos reduction of `in` positions onto `out`, in double
// precision: the weights of each output over the source positions.
std::vector<std::vector<double>> lanczosWeights(int in, int out)
{
    const double scale = double(in) / out;
    std::vector<std::vector<double>> weights(std::size_t(out), std::vector<double>(std::size_t(in), 0.0));
    for (int x = 0; x < out; ++x) {
        const double centre = (x + 0.5) * scale;
        double sum = 0;
        for (int i = 0; i < in; ++i) {
            const double d = std::fabs((i + 0.5 - centre) / scale);
            const double w = d < 1e-9 ? 1.0
                             : d >= 3 ? 0.0
                                      : 3 * std::sin(M_PI * d) * std::sin(M_PI * d / 3) / (M_PI * M_PI * d * d);
            weights[std::size_t(x)][std::size_t(i)] = w;
            sum += w;
        }
        for (double &w : weights[std::size_t(x)]) w /= sum;
    }
    return weights;
}

// The reference reduction of a whole picture to w x h, down the columns first or across
// the rows first, the values between the passes kept within 0..255 as a byte would.
QImage referenceReduction(const QImage &src, int w, int h, bool downFirst)
{
    // Planes of three channels; pass() filters one along x (across) or y (down).
    struct Plane {
        int w, h;
        std::vector<double> v;
        double &at(int x, int y, int c)
        {
            return v[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3 + std::size_t(c)];
        }
    };
    Plane p{src.width(), src.height(), std::vector<double>(std::size_t(src.width()) * std::size_t(src.height()) * 3)};
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const QRgb c = src.pixel(x, y);
            p.at(x, y, 0) = qRed(c), p.at(x, y, 1) = qGreen(c), p.at(x, y, 2) = qBlue(c);
        }
    const auto pass = [](Plane &in, bool across, int out) {
        const auto weights = lanczosWeights(across ? in.w : in.h, out);
        Plane o{across ? out : in.w, across ? in.h : out, {}};
        o.v.resize(std::size_t(o.w) * std::size_t(o.h) * 3);
        for (int y = 0; y < o.h; ++y)
            for (int x = 0; x < o.w; ++x)
                for (int c = 0; c < 3; ++c) {
                    double v = 0;
                    const auto &wt = weights[std::size_t(across ? x : y)];
                    for (std::size_t i = 0; i < wt.size(); ++i)
                        v += wt[i] * (across ? in.at(int(i), y, c) : in.at(x, int(i), c));
                    o.at(x, y, c) = std::clamp(v, 0.0, 255.0);
                }
        return o;
    };
    Plane first = pass(p, !downFirst, downFirst ? h : w);
    Plane done = pass(first, downFirst, downFirst ? w : h);
    QImage out(w, h, QImage::Format_RGB32);
    const auto byte = [](double v) { return int(std::lround(v)); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.setPixel(x, y, qRgb(byte(done.at(x, y, 0)), byte(done.at(x, y, 1)), byte(done.at(x, y, 2))));
    return out;
}

} // namespace

// The reduction against the filter worked out in double precision, on noise (every
// weight shows) at sizes that leave odd remainders: rows narrower than a vector step,
// widths not a multiple of four, odd and even tap counts. RGB32 pictures go down the
// columns first and others across the rows first; both must give the filter to within
// the rounding of their fixed-point weights and their byte-sized passes, and every width
// of vector instructions exactly the same pixels.
TEST(FitToScreen, ReductionIsTheLanczosFilterAtAnySize)
{
    struct Case {
        QSize source, screen;
    };
    const Case cases[] = {
        {{37, 23}, {11, 11}},   {{13, 13}, {10, 10}}, {{7, 300}, {100, 100}}, {{1001, 9}, {401, 100}},
        {{255, 130}, {97, 97}}, {{64, 48}, {63, 63}}, {{3, 40}, {10, 20}},
    };
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
    for (const Case &c : cases)
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
            SCOPED_TRACE(QString("%1x%2 to %3x%4, format %5")
                             .arg(c.source.width())
                             .arg(c.source.height())
                             .arg(c.screen.width())
                             .arg(c.screen.height())
                             .arg(int(format))
                             .toStdString());
            QImage src(c.source, QImage::Format_RGB32);
            for (int y = 0; y < src.height(); ++y)
                for (int x = 0; x < src.width(); ++x) src.setPixel(x, y, qRgb(int(next()), int(next()), int(next())));
            const QSize fitted = FittedSize(c.source, c.screen);
            ASSERT_TRUE(fitted.width() < c.source.width() || fitted.height() < c.source.height());
            const QImage expected =
                referenceReduction(src, fitted.width(), fitted.height(), format == QImage::Format_RGB32);
            QImage widest;
            for (ReductionVectors vectors : {ReductionVectors::Avx2, ReductionVectors::Sse2, ReductionVectors::Plain}) {
                SCOPED_TRACE(int(vectors));
                LimitReductionVectors(vectors);
                QImage img = src.convertToFormat(format);
                FitToScreen(img, c.screen);
                LimitReductionVectors(ReductionVectors::Avx2);
                const QPoint at((c.screen.width() - fitted.width()) / 2, (c.screen.height() - fitted.height()) / 2);
                int worst = 0;
                for (int y = 0; y < fitted.height(); ++y)
                    for (int x = 0; x < fitted.width(); ++x)
                        worst = std::max(
                            worst, largestChannelDistance(img.pixel(at.x() + x, at.y() + y), expected.pixel(x, y)));
                EXPECT_LE(worst, 2);
                EXPECT_EQ(qAlpha(img.pixel(at)), 255);
                if (widest.isNull())
                    widest = img;
                else
                    EXPECT_EQ(img, widest);
            }
        }
}

TEST(FitToScreen, APictureThatFitsKeepsItsPixelsExactly)
{
    QImage small(3, 2, QImage::Format_RGB32);
    small.fill(qRgb(50, 60, 70));
    small.setPixel(0, 0, qRgb(1, 2, 3));
    small.setPixel(2, 1, qRgb(9, 8, 7));
    FitToScreen(small, QSize(7, 6));
    EXPECT_EQ(small.pixel(2, 2), qRgb(1, 2, 3));
    EXPECT_EQ(small.pixel(4, 3), qRgb(9, 8, 7));
    EXPECT_EQ(small.pixel(3, 2), qRgb(50, 60, 70));
    EXPECT_EQ(small.pixel(1, 2), qRgb(0, 0, 0));
}

TEST(ApplyMask, DarkensByTheMaskLuminance)
{
    QImage pic = flatImage(4, 4, QColor(200, 100, 50));
    QImage mask(2, 1, QImage::Format_RGB32);
    mask.setPixel(0, 0, qRgb(255, 255, 255)); // Y 255: unchanged
    mask.setPixel(1, 0, qRgb(100, 200, 0));   // Y = (3000 + 11800) / 100 = 148
    ApplyMask(pic, mask);
    EXPECT_EQ(pic.pixel(0, 0), qRgb(200, 100, 50));
    EXPECT_EQ(pic.pixel(3, 3), qRgb(200 * 148 / 255, 100 * 148 / 255, 50 * 148 / 255));
}

TEST(PictureKind, ByTheLastFourCharacters)
{
    struct Case {
        const char *name;
        PictureKind kind;
    };
    for (const Case c :
         {Case{"a.jpg", PictureKind::Jpeg}, Case{"PHOTO.JPG", PictureKind::Jpeg}, Case{"photo.jpeg", PictureKind::Jpeg},
          Case{"x.JPEG", PictureKind::Jpeg}, Case{"b.bmp", PictureKind::Bmp}, Case{"c.GIF", PictureKind::Gif},
          Case{"photo.png", PictureKind::Unsupported}, Case{"jpg", PictureKind::Unsupported},
          Case{"archive.jpg.txt", PictureKind::Unsupported}}) {
        EXPECT_EQ(PictureKindOf(c.name), c.kind) << c.name;
    }
}

TEST(Jpeg, EncodesBaselineColourJfifAtQuality80AndDecodesBack)
{
    const QImage img = flatImage(64, 48, QColor(30, 160, 220));
    const QByteArray jpeg = EncodeJpeg(img, 80);
    ASSERT_GT(jpeg.size(), 4);
    EXPECT_EQ(jpeg.left(2), QByteArray("\xFF\xD8", 2));
    EXPECT_EQ(jpeg.mid(6, 4), QByteArray("JFIF"));
    EXPECT_TRUE(jpeg.contains(QByteArray("\xFF\xC0", 2)));  // baseline frame
    EXPECT_FALSE(jpeg.contains(QByteArray("\xFF\xC2", 2))); // not progressive
    const int sof = int(jpeg.indexOf(QByteArray("\xFF\xC0", 2)));
    EXPECT_EQ(int(jpeg[sof + 9]), 3); // three colour components

    const QImage back = DecodeJpegData(jpeg);
    ASSERT_EQ(back.size(), img.size());
    const QColor c = back.pixelColor(10, 10);
    EXPECT_NEAR(c.red(), 30, 4);
    EXPECT_NEAR(c.green(), 160, 4);
    EXPECT_NEAR(c.blue(), 220, 4);
}

TEST(Jpeg, GreyscaleSourcesComeOutGrey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("grey.jpg");
    QProcess::execute("convert",
                      {"-size", "16x16", "xc:rgb(90,90,90)", "-colorspace", "Gray", "-type", "Grayscale", path});
    const QByteArray data = readBytes(path);
    ASSERT_FALSE(data.isEmpty());
    const int sof = int(data.indexOf(QByteArray("\xFF\xC0", 2)));
    ASSERT_GT(sof, 0);
    EXPECT_EQ(int(data[sof + 9]), 1); // really a one-component JPEG
    const QImage decoded = DecodeJpeg(path);
    EXPECT_NEAR(qRed(decoded.pixel(5, 5)), 90, 3);
    EXPECT_EQ(qRed(decoded.pixel(5, 5)), qBlue(decoded.pixel(5, 5)));
}

TEST(LoadSourcePicture, BadFilesThrowInsteadOfEndingTheProcess)
{
    QTemporaryDir dir;
    const QByteArray good = EncodeJpeg(flatImage(32, 32, Qt::red), 80);
    QImage bmpImage = flatImage(10, 10, Qt::blue);
    ASSERT_TRUE(bmpImage.save(dir.filePath("good.bmp"), "BMP"));
    const QByteArray bmp = readBytes(dir.filePath("good.bmp"));

    struct Case {
        const char *name;
        QByteArray bytes;
    };
    for (const Case &c : {Case{"empty.jpg", {}}, Case{"garbage.jpg", QByteArray(500, 'x')},
                          Case{"truncated.jpg", good.left(good.size() / 3)}, Case{"header-only.jpg", good.left(2)},
                          Case{"empty.bmp", {}}, Case{"truncated.bmp", bmp.left(40)},
                          Case{"garbage.gif", QByteArray("GIF89a\x01\x00", 8)}, Case{"text.gif", "hello"}}) {
        SCOPED_TRACE(c.name);
        writeBytes(dir.filePath(c.name), c.bytes);
        EXPECT_THROW(LoadSourcePicture(dir.filePath(c.name)), PictureError);
    }
    EXPECT_THROW(LoadSourcePicture(dir.filePath("missing.jpg")), PictureError);
    EXPECT_THROW(LoadSourcePicture(dir.filePath("photo.png")), UnsupportedPicture);
}

TEST(LoadSourcePicture, ReadsEachKind)
{
    QTemporaryDir dir;
    const QString jpg = writeJpeg(dir, "PHOTO.JPG", flatImage(40, 30, Qt::green));
    ASSERT_TRUE(flatImage(20, 10, Qt::blue).save(dir.filePath("b.bmp"), "BMP"));
    writeBytes(dir.filePath("c.jpeg"), EncodeJpeg(flatImage(8, 8, Qt::red)));
    EXPECT_EQ(LoadSourcePicture(jpg).size(), QSize(40, 30));
    EXPECT_EQ(LoadSourcePicture(dir.filePath("b.bmp")).pixel(3, 3), qRgb(0, 0, 255));
    EXPECT_EQ(LoadSourcePicture(dir.filePath("c.jpeg")).size(), QSize(8, 8));

    // A GIF gives its first frame at its full logical size.
    QProcess::execute("convert", {"-size", "30x20", "xc:red", "-size", "30x20", "xc:blue", dir.filePath("two.gif")});
    const QImage first = LoadSourcePicture(dir.filePath("two.gif"));
    EXPECT_EQ(first.size(), QSize(30, 20));
    EXPECT_EQ(first.pixel(5, 5) & 0xffffff, 0xff0000u);
}

TEST(PreparePicture, GivesAScreenSizedJpegWithTheMask)
{
    QTemporaryDir dir;
    const QString src = writeJpeg(dir, "src.jpg", flatImage(200, 100, Qt::white));
    const QByteArray out = PreparePicture(src, QSize(100, 100), MaskOption{true, {}, {}});
    const QImage img = DecodeJpegData(out);
    EXPECT_EQ(img.size(), QSize(100, 100));
    EXPECT_GT(qRed(img.pixel(50, 50)), 240); // picture
    EXPECT_LT(qRed(img.pixel(50, 5)), 15);   // black band above it

    // With a black mask file the picture turns black; a missing mask file fails.
    writeJpeg(dir, "mask1.jpg", flatImage(10, 10, Qt::black));
    const QImage masked =
        DecodeJpegData(PreparePicture(src, QSize(100, 100), MaskOption{true, "mask1.jpg", dir.path() + "/"}));
    EXPECT_LT(qRed(masked.pixel(50, 50)), 15);
    EXPECT_THROW(PreparePicture(src, QSize(100, 100), MaskOption{true, "nomask.jpg", dir.path() + "/"}), PictureError);
    // An unchecked box leaves the picture alone whatever the file.
    const QImage plain =
        DecodeJpegData(PreparePicture(src, QSize(100, 100), MaskOption{false, "mask1.jpg", dir.path() + "/"}));
    EXPECT_GT(qRed(plain.pixel(50, 50)), 240);
}

namespace {

// A small JPEG whose frame header now declares w x h: the few bytes of scan data that
// follow cover one 8 x 8 block, the rest of the declared picture is missing.
QByteArray withDeclaredSize(QByteArray jpeg, int w, int h)
{
    for (int i = 2; i + 9 < jpeg.size();) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (marker == 0xC0 || marker == 0xC2) {
            jpeg[i + 5] = char(h >> 8), jpeg[i + 6] = char(h);
            jpeg[i + 7] = char(w >> 8), jpeg[i + 8] = char(w);
            return jpeg;
        }
        i += 2 + (static_cast<unsigned char>(jpeg[i + 2]) << 8 | static_cast<unsigned char>(jpeg[i + 3]));
    }
    qFatal("no frame header");
}

QByteArray convertBytes(const QTemporaryDir &dir, const QStringList &args, const QString &name)
{
    const QString path = dir.filePath(name);
    if (QProcess::execute("convert", args + QStringList{path}) != 0) qFatal("convert failed");
    return readBytes(path);
}

// Where to cut a JPEG so that it ends inside the data of a scan: `part` of the way from
// the start of the scan that holds byte `near` to the marker after its data (tables, the
// next scan or the end). A cut in the tables before a scan makes the file bogus rather
// than short; entropy-coded data holds no markers (its 0xFF bytes are followed by 0).
qsizetype insideScanData(const QByteArray &jpeg, qsizetype near, double part)
{
    const QByteArray sos("\xFF\xDA", 2);
    const qsizetype scan = jpeg.lastIndexOf(sos, near);
    if (scan < 0) qFatal("no scan");
    qsizetype end = jpeg.size();
    for (const char *marker : {"\xFF\xC4", "\xFF\xDA", "\xFF\xD9"})
        if (const qsizetype at = jpeg.indexOf(QByteArray(marker, 2), scan + 2); at >= 0) end = std::min(end, at);
    return scan + qsizetype((end - scan) * part);
}

// An 8-bit run-length BMP or a GIF declaring w x h whose data ends at once.
QByteArray rleBmp(int w, int h)
{
    using testmedia::Le16, testmedia::Le32;
    const QByteArray palette(256 * 4, '\0'), data("\x00\x01", 2);
    const int offset = 14 + 40 + int(palette.size());
    return "BM" + Le32(quint32(offset + data.size())) + Le32(0) + Le32(quint32(offset)) + Le32(40) + Le32(quint32(w)) +
           Le32(quint32(h)) + Le16(1) + Le16(8) + Le32(1) + Le32(quint32(data.size())) + Le32(2835) + Le32(2835) +
           Le32(256) + Le32(0) + palette + data;
}

QByteArray tinyFrameGif(int w, int h)
{
    using testmedia::Le16;
    return "GIF89a" + Le16(w) + Le16(h) + QByteArray("\x80\0\0\xff\0\0\0\0\0,", 10) + Le16(0) + Le16(0) + Le16(1) +
           Le16(1) + QByteArray("\0\x02\x02\x44\x01\0;", 8);
}

} // namespace

// Files of a few hundred bytes that declare pictures of gigabytes are refused from their
// headers, before anything of that size is allocated or decoded; the error names the file.
TEST(LoadSourcePicture, RefusesPicturesTooLargeToDecode)
{
    QTemporaryDir dir;
    const QByteArray baseline = EncodeJpeg(flatImage(8, 8, Qt::gray), 30);
    const QByteArray progressive =
        convertBytes(dir, {"-size", "8x8", "xc:gray", "-strip", "-interlace", "JPEG"}, "p8.jpg");
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *cause;
    };
    const Case cases[] = {
        {"baseline.jpg", withDeclaredSize(baseline, 65500, 65500), "too large"},
        // 24 GB of coefficients, allocated whole by libjpeg when decoding starts.
        {"progressive.jpg", withDeclaredSize(progressive, 65500, 65500), "too large"},
        // Within the budget as pictures but missing all their data: refused at once,
        // not decoded as seconds of zeros.
        {"cut-baseline.jpg", withDeclaredSize(baseline, 12000, 12000), "data ends"},
        {"cut-progressive.jpg", withDeclaredSize(progressive, 9000, 9000), "data ends"},
        {"huge.bmp", rleBmp(16000, 16000), "too large"},
        {"huge.gif", tinyFrameGif(16000, 16000), "too large"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.bytes.size(), 1200);
        writeBytes(dir.filePath(c.name), c.bytes);
        try {
            LoadSourcePicture(dir.filePath(c.name));
            ADD_FAILURE() << "decoded";
        } catch (const PictureError &e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.name));
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.cause));
        }
    }
}

// What stays accepted: a progressive photograph, a file that lacks only its final
// marker, and pictures up to the budget's size in any of the three kinds.
TEST(LoadSourcePicture, LargeAndSlightlyDamagedPicturesStillDecode)
{
    QTemporaryDir dir;
    const QByteArray progressive = convertBytes(
        dir, {"-size", "600x400", "plasma:red-blue", "-quality", "90", "-interlace", "JPEG"}, "plasma.jpg");
    writeBytes(dir.filePath("no-end.jpg"), progressive.left(progressive.size() - 2));
    EXPECT_EQ(LoadSourcePicture(dir.filePath("plasma.jpg")).size(), QSize(600, 400));
    const QImage cut = LoadSourcePicture(dir.filePath("no-end.jpg"));
    EXPECT_EQ(cut, LoadSourcePicture(dir.filePath("plasma.jpg")));

    // A 96-megapixel JPEG (384 MB decoded), and a BMP above the 128 MB at which Qt's
    // readers stop on their own.
    struct Case {
        const char *name;
        QSize size;
    };
    for (const Case c : {Case{"big.jpg", {12000, 8000}}, Case{"big.bmp", {6000, 6000}}}) {
        SCOPED_TRACE(c.name);
        const QImage big = flatImage(c.size.width(), c.size.height(), QColor(10, 200, 30));
        if (QString(c.name).endsWith("jpg"))
            writeBytes(dir.filePath(c.name), EncodeJpeg(big, 50));
        else
            ASSERT_TRUE(big.save(dir.filePath(c.name), "BMP"));
        const QImage read = LoadSourcePicture(dir.filePath(c.name));
        EXPECT_EQ(read.size(), c.size);
        EXPECT_NEAR(qGreen(read.pixel(c.size.width() - 1, c.size.height() - 1)), 200, 3);
    }
}

// A picture of another format is drawn row by row as it is fitted: the canvas is the
// one its RGB32 copy would give.
TEST(FitToScreen, OtherFormatsGiveTheCanvasOfTheirRgbCopy)
{
    QImage rgb(301, 203, QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) rgb.setPixel(x, y, qRgb(x % 7 * 30, y % 5 * 50, (x + y) % 3 * 100));
    for (QImage::Format format : {QImage::Format_Indexed8, QImage::Format_ARGB32, QImage::Format_RGB888}) {
        SCOPED_TRACE(int(format));
        QImage other = rgb.convertToFormat(format);
        QImage expected = other.convertToFormat(QImage::Format_RGB32);
        for (QSize screen : {QSize(120, 90), QSize(400, 300)}) {
            QImage a = other, b = expected;
            FitToScreen(a, screen);
            FitToScreen(b, screen);
            EXPECT_EQ(a, b);
        }
    }
}

namespace {

// The canvas the preparation has always made of a picture that fits the screen: black,
// with the picture copied in the middle.
QImage centredCopy(const QImage &picture, QSize screen)
{
    QImage canvas(screen, QImage::Format_RGB32);
    canvas.fill(0xff000000u);
    QPainter p(&canvas);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage((screen.width() - picture.width()) / 2, (screen.height() - picture.height()) / 2,
                picture.convertToFormat(QImage::Format_RGB32));
    return canvas;
}

QImage detailedPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(
                x, y, qRgb(40 + x * 200 / w, int(140 + 90 * std::sin(x / 7.0) * std::sin(y / 5.0)), 40 + y * 200 / h));
    return img;
}

} // namespace

TEST(PreparePicture, PicturesThatFitAreCopiedPixelForPixel)
{
    QTemporaryDir dir;
    const QSize screen(320, 240);
    const QImage picture = detailedPicture(301, 197);
    const QString jpg = writeJpeg(dir, "fits.jpg", picture);
    ASSERT_TRUE(picture.save(dir.filePath("fits.bmp"), "BMP"));
    ASSERT_EQ(QProcess::execute("convert", {dir.filePath("fits.bmp"), dir.filePath("fits.gif")}), 0);
    for (const char *name : {"fits.jpg", "fits.bmp", "fits.gif"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        const QImage decoded = QString(name).endsWith("jpg") ? DecodeJpeg(path) : ReadPicture(path);
        EXPECT_EQ(PreparePicture(path, screen, MaskOption{}), EncodeJpeg(centredCopy(decoded, screen), 80));
    }
}

// A reduced JPEG is decoded at one of libjpeg's smaller scales, then filtered: the same
// fitted size and place as the full picture reduced, and nearly the same pixels (both
// through the q80 encoder).
TEST(PreparePicture, ReducedJpegsTakeTheirFittedPlaceWithTheirDetailAveraged)
{
    QTemporaryDir dir;
    const QImage picture = detailedPicture(1801, 1203);
    const QString src = writeJpeg(dir, "big.jpg", picture);
    for (const QSize screen : {QSize(400, 300), QSize(640, 480), QSize(150, 600)}) {
        SCOPED_TRACE(QString("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
        // The decode at a reduced scale, fitted as the size it stands for, takes the
        // full picture's place exactly.
        const QImage full = DecodeJpeg(src);
        QImage scaled = LoadSourcePicture(src, FittedSize(full.size(), screen) * 2);
        ASSERT_LT(scaled.width(), full.width());
        QImage expected = full;
        FitToScreen(expected, screen);
        FitToScreen(scaled, screen, full.size());
        EXPECT_EQ(drawnRect(scaled), drawnRect(expected));

        const QImage prepared = DecodeJpegData(PreparePicture(src, screen, MaskOption{}));
        expected = DecodeJpegData(EncodeJpeg(expected, 80));
        ASSERT_EQ(prepared.size(), screen);
        double total = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                total += largestChannelDistance(prepared.pixel(x, y), expected.pixel(x, y));
        EXPECT_LT(total / (screen.width() * screen.height()), 8.0);
    }

    // Every kind of source takes the filter: a one-pixel checkerboard comes out grey.
    const QImage board = finePattern(1200, 800, 0, qRgb(0, 0, 0), qRgb(255, 255, 255));
    writeBytes(dir.filePath("board.jpg"), EncodeJpeg(board, 100));
    ASSERT_TRUE(board.save(dir.filePath("board.bmp"), "BMP"));
    ASSERT_EQ(QProcess::execute("convert", {dir.filePath("board.bmp"), dir.filePath("board.gif")}), 0);
    for (const char *name : {"board.jpg", "board.bmp", "board.gif"}) {
        SCOPED_TRACE(name);
        const QImage prepared = DecodeJpegData(PreparePicture(dir.filePath(name), QSize(300, 300), MaskOption{}));
        int worst = 0;
        for (int y = 60; y < 240; ++y)
            for (int x = 10; x < 290; ++x)
                worst = std::max(worst, largestChannelDistance(prepared.pixel(x, y), qRgb(128, 128, 128)));
        EXPECT_LE(worst, 6);
    }
}

// A JPEG stored upright is drawn into the screen canvas row by row as it decodes, never
// held whole; every kind of file must come out byte for byte as its decoded picture
// fitted whole: reduced at full and at half scale, reduced one way only, copied, smaller
// than the screen, greyscale, cut short (single scan or progressive), and those that take
// the whole picture's way (turned by their orientation, reduced by block averages).
TEST(PreparePicture, JpegsDrawnAsTheyDecodeComeOutAsTheirWholePictureFitted)
{
    QTemporaryDir dir;
    const QSize screen(320, 240);
    const QByteArray photo = EncodeJpeg(detailedPicture(1283, 967), 90);
    const QByteArray progressive = convertBytes(
        dir, {"-seed", "3", "-size", "900x700", "plasma:fractal", "-quality", "90", "-interlace", "JPEG"}, "p.jpg");
    const qsizetype firstScan = progressive.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(firstScan, 0);
    QImage grey = detailedPicture(700, 500).convertToFormat(QImage::Format_Grayscale8);
    struct Case {
        const char *name;
        QByteArray jpeg;
    };
    const Case cases[] = {
        {"full scale", EncodeJpeg(detailedPicture(401, 301), 90)},
        {"half scale", photo},
        {"eighth scale", EncodeJpeg(detailedPicture(4001, 2999), 70)},
        {"block averages first", EncodeJpeg(detailedPicture(10300, 100), 70)},
        {"across only", EncodeJpeg(detailedPicture(500, 240), 90)},
        {"down only", EncodeJpeg(detailedPicture(320, 401), 90)},
        {"the screen's size", EncodeJpeg(detailedPicture(320, 240), 90)},
        {"smaller", EncodeJpeg(detailedPicture(101, 77), 90)},
        {"too low to show", EncodeJpeg(detailedPicture(1283, 1), 90)},
        {"too narrow to show", EncodeJpeg(detailedPicture(1, 1283), 90)},
        {"greyscale", EncodeJpeg(grey, 90)},
        {"cut short", photo.left(photo.size() * 7 / 10)},
        {"progressive", progressive},
        {"progressive cut in its first scan", progressive.left(insideScanData(progressive, firstScan, 0.85))},
        {"progressive cut later", progressive.left(insideScanData(progressive, progressive.size() * 3 / 4, 0.5))},
        {"turned", testmedia::WithExifOrientation(photo, 6)},
        {"mirrored", testmedia::WithExifOrientation(photo, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("case.jpg");
        writeBytes(path, c.jpeg);
        const int orientation = JpegOrientation(c.jpeg);
        const bool swaps = OrientationSwapsSides(orientation);
        const QSize upright = swaps ? JpegPictureSize(c.jpeg).transposed() : JpegPictureSize(c.jpeg);
        const QSize box = FittedSize(upright, screen) * 3 / 2;
        QImage expected =
            Upright(DecodeJpegData(c.jpeg, swaps ? box.transposed() : box, JpegScales::FastOnly), orientation);
        FitToScreen(expected, screen, upright);
        EXPECT_TRUE(PreparePicture(path, screen, MaskOption{}) == EncodeJpeg(expected, 80));
    }
}

namespace {

// A four-component JPEG written with libjpeg, every pixel the given four values as stored
// in the file: in `space` (JCS_CMYK or JCS_YCCK, which libjpeg makes from those values),
// with or without Adobe's marker.
QByteArray fourComponentJpeg(const std::array<JSAMPLE, 4> &stored, J_COLOR_SPACE space, bool adobeMarker)
{
    const int w = 24, h = 16;
    std::vector<JSAMPLE> row(w * 4);
    for (int x = 0; x < w; ++x) std::copy(stored.begin(), stored.end(), row.begin() + x * 4);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, space);
    cinfo.write_Adobe_marker = adobeMarker;
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// What ImageMagick reads: its colour space and its sRGB value of the middle pixel.
std::pair<QString, QRgb> imageMagickView(const QString &path)
{
    QProcess p;
    p.start("convert", {path, "-format", "%[colorspace] ", "-write", "info:-", "-colorspace", "sRGB", "-format",
                        "%[fx:round(255*p{12,8}.r)] %[fx:round(255*p{12,8}.g)] %[fx:round(255*p{12,8}.b)]", "info:-"});
    p.waitForFinished();
    const QStringList words = QString::fromUtf8(p.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    if (words.size() != 4) return {};
    return {words[0], qRgb(words[1].toInt(), words[2].toInt(), words[3].toInt())};
}

} // namespace

// Print workflows and scanners write CMYK or YCCK JPEGs, most with Adobe's marker and
// their inks inverted; photo viewers show them in their colours, and so does the builder.
TEST(Jpeg, CmykAndYcckComeOutInTheirRgbColours)
{
    QTemporaryDir dir;
    // ImageMagick's own: Adobe's YCCK, inverted.
    const QString made = dir.filePath("magick.jpg");
    ASSERT_EQ(QProcess::execute("convert", {"-size", "24x16", "xc:rgb(200,60,30)", "-colorspace", "CMYK", made}), 0);
    struct Case {
        const char *name;
        QByteArray bytes;
        QRgb expected;
    };
    // Inks (as a fraction of 255) C 0, M 0.7, Y 0.85, K 0.2: R 204, G 61, B 31.
    const std::array<JSAMPLE, 4> inks{0, 178, 217, 51}, inverted{255, 77, 38, 204};
    const Case cases[] = {
        {"magick.jpg", readBytes(made), qRgb(200, 60, 30)},
        {"adobe-cmyk.jpg", fourComponentJpeg(inverted, JCS_CMYK, true), qRgb(204, 61, 31)},
        {"adobe-ycck.jpg", fourComponentJpeg(inverted, JCS_YCCK, true), qRgb(204, 61, 31)},
        {"plain-cmyk.jpg", fourComponentJpeg(inks, JCS_CMYK, false), qRgb(204, 61, 31)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        writeBytes(path, c.bytes);
        const auto [space, magickColour] = imageMagickView(path);
        EXPECT_EQ(space, "CMYK") << "a four-component file";
        // ImageMagick takes every CMYK file for inverted; the rare file without Adobe's
        // marker holds plain ink amounts (libjpeg's and Qt's reading), so it is left out.
        if (c.bytes.contains("Adobe")) {
            EXPECT_LE(largestChannelDistance(magickColour, c.expected), 4) << "ImageMagick reads it so";
        }
        const QImage decoded = LoadSourcePicture(path);
        ASSERT_EQ(decoded.size(), QSize(24, 16));
        EXPECT_LE(largestChannelDistance(decoded.pixel(12, 8), c.expected), 4) << std::hex << decoded.pixel(12, 8);
        // The preview's scaled decoding converts the same way.
        EXPECT_LE(largestChannelDistance(LoadSourcePicture(path, QSize(3, 2)).pixel(1, 1), c.expected), 4);
    }
}

namespace {

// The number of the first row from which every row equals the one above it.
int firstRepeatedRow(const QImage &img)
{
    int y = img.height() - 1;
    while (y > 0 && std::memcmp(img.constScanLine(y), img.constScanLine(y - 1), std::size_t(img.bytesPerLine())) == 0)
        --y;
    return y;
}

bool sameRows(const QImage &a, const QImage &b, int rows)
{
    for (int y = 0; y < rows; ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.bytesPerLine())) != 0) return false;
    return true;
}

} // namespace

// A photograph that lost its last bytes (a download or a copy cut short) shows what its
// data holds, the missing rows filled from the last one; a file holding less than half of
// the picture it declares is refused at once, as the declared-size bombs above are.
TEST(LoadSourcePicture, APhotoMissingItsLastRowsShowsWhatDecodes)
{
    QTemporaryDir dir;
    const QByteArray baseline =
        convertBytes(dir, {"-seed", "3", "-size", "320x240", "plasma:fractal", "-quality", "90"}, "b.jpg");
    const QByteArray progressive =
        convertBytes(dir, {dir.filePath("b.jpg"), "-quality", "90", "-interlace", "JPEG"}, "p.jpg");
    const QImage full = DecodeJpegData(baseline);
    ASSERT_EQ(full.size(), QSize(320, 240));

    // Baseline: the rows before the cut are the full picture's, those after repeat.
    for (const double kept : {0.95, 0.8, 0.65}) {
        SCOPED_TRACE(kept);
        const QString path = dir.filePath("cut.jpg");
        writeBytes(path, baseline.left(qsizetype(baseline.size() * kept)));
        const QImage cut = LoadSourcePicture(path);
        ASSERT_EQ(cut.size(), full.size());
        const int from = firstRepeatedRow(cut);
        EXPECT_GE(from, 120);
        EXPECT_LT(from, 240) << "rows are missing, so some repeat";
        EXPECT_TRUE(sameRows(cut, full, from));
        // Scaled decoding (the previews) takes the same way.
        EXPECT_EQ(LoadSourcePicture(path, QSize(80, 60)).size(), QSize(80, 60));
    }

    // Progressive, cut in a later scan: the whole picture is there, less sharp.
    writeBytes(dir.filePath("cut-late.jpg"),
               progressive.left(insideScanData(progressive, progressive.size() * 3 / 4, 0.5)));
    const QImage late = LoadSourcePicture(dir.filePath("cut-late.jpg"));
    ASSERT_EQ(late.size(), full.size());
    double total = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) total += largestChannelDistance(late.pixel(x, y), full.pixel(x, y));
    EXPECT_LT(total / (320 * 240), 12.0);

    // Most of the picture missing: refused, naming the cause.
    struct Cut {
        const char *name;
        QByteArray bytes;
    };
    const qsizetype firstScan = progressive.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(firstScan, 0);
    const Cut refused[] = {{"cut-third.jpg", baseline.left(baseline.size() / 3)},
                           {"cut-in-first-scan.jpg", progressive.left(firstScan + 200)}};
    for (const auto &[name, bytes] : refused) {
        SCOPED_TRACE(name);
        writeBytes(dir.filePath(name), bytes);
        try {
            LoadSourcePicture(dir.filePath(name));
            ADD_FAILURE() << "decoded";
        } catch (const PictureError &e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("data ends"));
        }
    }
}
