// effect-digest [--from N] [--to M] [--step S] [--seed R] OLD NEW
// Prints a checksum of the pixels of every frame of the effects N..M (default all), one
// line each, to tell whether a change to the effects alters any frame:
//  - "frame": each frame drawn alone over the old screen at progress 0, 1, 10, 33, 50, 77,
//    99, 100, and the part of the screen it reports changed;
//  - "single" / "double": every frame of a whole transition in steps of S, drawn as the
//    control draws it, on one screen bitmap that keeps what the frame before left, and on
//    two that take turns.
// The generator of random numbers starts from R (default 0) before each line's frame or
// transition.
#include "effects/EffectPrimitives.h"
#include "effects/FrameCanvas.h"
#include "effects/ShowEffect.h"
#include "effects/tools/EffectTool.h"

#include <QCryptographicHash>
#include <QStringList>
#include <climits>
#include <cstdio>

static void usage()
{
    std::fprintf(stderr,
                 "usage: effect-digest [--from N] [--to M] [--step S] [--seed R] OLD NEW\n"
                 "  N, M: effect numbers 1..%d; S: 1..100, default 4; R: 0..2147483647, default 0\n",
                 LastEffectNumber);
}

static QByteArray digest(const QImage &image)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(
            QByteArrayView(reinterpret_cast<const char *>(image.constScanLine(y)), qsizetype(image.width()) * 4));
    return hash.result().toHex().left(16);
}

int main(int argc, char **argv)
{
    const EffectToolApp app(argc, argv);
    int from = 1, to = LastEffectNumber, step = 4, seed = 0;
    QStringList files;
    if (const auto end = parseArguments(app.args,
                                        {{"--from", 1, LastEffectNumber, &from},
                                         {"--to", 1, LastEffectNumber, &to},
                                         {"--step", 1, 100, &step},
                                         {"--seed", 0, INT_MAX, &seed}},
                                        files, usage))
        return *end;
    if (files.size() != 2 || from > to) {
        usage();
        return 2;
    }
    const auto pictures = loadPicturePair(files[0], files[1]);
    if (!pictures) return 1;
    const auto &[oldScreen, picture] = *pictures;
    const int progresses[] = {0, 1, 10, 33, 50, 77, 99, 100};
    for (int n = from; n <= to; ++n) {
        for (const int p : progresses) {
            EffectRandom random{uint32_t(seed)};
            QImage screen = oldScreen.copy();
            const QRect r = DrawEffectFrame(screen, picture, n, step, p, random);
            std::printf("%d frame %d %s %d,%d,%d,%d\n", n, p, digest(screen).constData(), r.x(), r.y(), r.width(),
                        r.height());
        }
        for (const int buffers : {1, 2}) {
            EffectRandom random{uint32_t(seed)};
            QImage screens[2] = {oldScreen.copy(), oldScreen.copy()};
            ScreenContent contents[2];
            QCryptographicHash all(QCryptographicHash::Md5);
            int k = 0;
            for (int p = step;; p = std::min(100, p + step)) {
                QImage &screen = screens[k % buffers];
                DrawEffectFrame(screen, picture, n, step, p, oldScreen, contents[k % buffers], random);
                all.addData(digest(screen));
                ++k;
                if (p == 100) break;
            }
            std::printf("%d %s %s\n", n, buffers == 1 ? "single" : "double", all.result().toHex().left(16).constData());
        }
    }
    return 0;
}
