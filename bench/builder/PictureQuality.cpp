// The helper of prepare-quality.sh (Debian's ImageMagick 6 has no SSIM):
//   picture_quality prepare SOURCE WIDTHxHEIGHT OUT.jpg
//     the builder's preparation of one picture for a screen of that size;
//   picture_quality compare REFERENCE PICTURE [X Y W H]
//     PSNR over the red, green and blue channels and SSIM (Wang et al. 2004: 11 x 11
//     Gaussian window of sigma 1.5, K1 0.01, K2 0.03) of each channel, averaged, within
//     the rectangle when given.
#include "builder/PicturePreparation.h"

#include <QFile>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// One channel as doubles, row after row.
std::vector<double> channel(const QImage &img, int c)
{
    // One value per pixel, stored row after row at index y * width + x; the size_t casts keep
    // width * height from overflowing int on large pictures.
    std::vector<double> v(std::size_t(img.width()) * std::size_t(img.height()));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            // c picks the channel: 0 is red, 1 is green, and any other value is blue.
            v[std::size_t(y) * std::size_t(img.width()) + std::size_t(x)] = c == 0   ? qRed(p)
                                                                            : c == 1 ? qGreen(p)
                                                                                     : qBlue(p);
        }
    return v;
}

// Separable Gaussian blur (radius 5), the window cut at the picture's edges.
std::vector<double> blur(const std::vector<double> &in, int w, int h)
{
    double k[11], sum = 0;
    // Gaussian weights exp(-(i-5)^2 / 4.5) for i = 0..10, so the centre weight is 1 and the
    // outermost about 0.0039 before normalising.
    for (int i = 0; i < 11; ++i) sum += k[i] = std::exp(-(i - 5) * (i - 5) / (2 * 1.5 * 1.5));
    for (double &x : k) x /= sum;
    std::vector<double> tmp(in.size()), out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0, ws = 0;
            for (int i = -5; i <= 5; ++i)
                if (x + i >= 0 && x + i < w) s += k[i + 5] * in[std::size_t(y * w + x + i)], ws += k[i + 5];
            tmp[std::size_t(y * w + x)] = s / ws;
        }
    // The second pass runs down the columns of the horizontally blurred tmp, which makes the blur
    // separable.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 0, ws = 0;
            for (int i = -5; i <= 5; ++i)
                if (y + i >= 0 && y + i < h) s += k[i + 5] * tmp[std::size_t((y + i) * w + x)], ws += k[i + 5];
            out[std::size_t(y * w + x)] = s / ws;
        }
    return out;
}

double ssim(const std::vector<double> &a, const std::vector<double> &b, int w, int h)
{
    // c1 is 2.55^2 = 6.5025 and c2 is 7.65^2 = 58.5225; they keep the ratio finite on flat, dark
    // areas.
    const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    std::vector<double> aa(a.size()), bb(a.size()), ab(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) aa[i] = a[i] * a[i], bb[i] = b[i] * b[i], ab[i] = a[i] * b[i];
    const auto ma = blur(a, w, h), mb = blur(b, w, h), saa = blur(aa, w, h), sbb = blur(bb, w, h), sab = blur(ab, w, h);
    double total = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Local variance and covariance come from the blurred moments as E[xy] - E[x]E[y].
        const double va = saa[i] - ma[i] * ma[i], vb = sbb[i] - mb[i] * mb[i], cov = sab[i] - ma[i] * mb[i];
        // Per-pixel SSIM; two identical channels give exactly 1 at every pixel, so the mean is 1.
        total += (2 * ma[i] * mb[i] + c1) * (2 * cov + c2) / ((ma[i] * ma[i] + mb[i] * mb[i] + c1) * (va + vb + c2));
    }
    return total / double(a.size());
}

} // namespace

int prepare(const char *source, const char *screen, const char *out)
{
    // "1920x1080" splits into two parts; a screen with no 'x' gives one part and exit code 2.
    const QStringList wh = QString::fromLatin1(screen).split('x');
    if (wh.size() != 2) return 2;
    try {
        const QByteArray jpeg =
            PreparePicture(QString::fromLocal8Bit(source), QSize(wh[0].toInt(), wh[1].toInt()), MaskOption{});
        QFile f(QString::fromLocal8Bit(out));
        // Exit 0 only when the file opens and every byte is written.
        return f.open(QIODevice::WriteOnly) && f.write(jpeg) == jpeg.size() ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

int compare(int argc, char **argv)
{
    QImage ref(QString::fromLocal8Bit(argv[0])), pic(QString::fromLocal8Bit(argv[1]));
    if (ref.isNull() || pic.isNull() || ref.size() != pic.size()) {
        std::fprintf(stderr, "cannot read both pictures at one size\n");
        return 2;
    }
    // Six arguments mean the rectangle was given; both pictures are cut to it, so they keep one
    // size.
    if (argc == 6) {
        const QRect r(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
        ref = ref.copy(r);
        pic = pic.copy(r);
    }
    const int w = ref.width(), h = ref.height();
    double se = 0, s = 0;
    for (int c = 0; c < 3; ++c) {
        const auto a = channel(ref, c), b = channel(pic, c);
        // The squared error sums over all three channels, which is why the mean divides by 3 * w *
        // h.
        for (std::size_t i = 0; i < a.size(); ++i) se += (a[i] - b[i]) * (a[i] - b[i]);
        s += ssim(a, b, w, h);
    }
    const double mse = se / (3.0 * w * h);
    // Equal pictures give mse 0 and print 99.00 instead of an infinite PSNR; mse 1 gives 10 *
    // log10(65025), about 48.13.
    std::printf("%.2f %.4f\n", mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0, s / 3);
    return 0;
}

int main(int argc, char **argv)
{
    const QByteArray command = argc > 1 ? argv[1] : "";
    if (command == "prepare" && argc == 5) return prepare(argv[2], argv[3], argv[4]);
    // compare receives the arguments after the command: 2 without a rectangle, 6 with one.
    if (command == "compare" && (argc == 4 || argc == 8)) return compare(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: %s prepare SOURCE WxH OUT.jpg | compare REFERENCE PICTURE [X Y W H]\n", argv[0]);
    return 2;
}
