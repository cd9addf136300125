// effect-sheet [--step S] [--from N] [--to M] [--thumb WIDTH] [--seed R] OLD NEW OUT.png
// A contact sheet of the effects N..M (default all) at progress 25, 50 and 75, each row of
// three thumbnails labelled with the effect's number and name. The effects with random
// parts draw them, one frame after the other, from one generator started at R.
#include "effects/ShowEffect.h"
#include "effects/tools/EffectTool.h"

#include <QPainter>
#include <QStringList>
#include <climits>
#include <cstdio>

// parseArguments calls this on --help and on a bad option, and main calls it when the files or the
// range are wrong.
static void usage()
{
    std::fprintf(stderr,
                 "usage: effect-sheet [--step S] [--from N] [--to M] [--thumb WIDTH] [--seed R] OLD NEW OUT.png\n"
                 "  S: 1..100, default 4; N, M: effect numbers 1..%d; WIDTH: thumbnail width "
                 "16..1024, default 160; R: 0..2147483647, default 0\n",
                 LastEffectNumber);
}

int main(int argc, char **argv)
{
    const EffectToolApp app(argc, argv);
    int step = 4, from = 1, to = LastEffectNumber, thumbW = 160, seed = 0;
    QStringList files;
    if (const auto end = parseArguments(app.args,
                                        {{"--step", 1, 100, &step},
                                         {"--from", 1, LastEffectNumber, &from},
                                         {"--to", 1, LastEffectNumber, &to},
                                         {"--thumb", 16, 1024, &thumbW},
                                         {"--seed", 0, INT_MAX, &seed}},
                                        files, usage))
        return *end;
    // Also rejects from > to, which would leave no effects to lay out.
    if (files.size() != 3 || from > to) {
        usage();
        return 2;
    }
    const auto pictures = loadPicturePair(files[0], files[1]);
    if (!pictures) return 1;
    const QImage &oldScreen = pictures->first;
    const QImage &picture = pictures->second;

    // Keeps the picture's aspect: a 640x480 picture at width 160 gives 160*480/640 = 120; the
    // floor of 1 covers very wide pictures.
    const int thumbH = std::max(1, thumbW * picture.height() / picture.width());
    const int progresses[] = {25, 50, 75};
    const int gap = 6, label = 16;
    // Three thumbnails with 2 pixels between each pair, plus the gap: 3*160 + 4 + 6 = 490 at the
    // defaults.
    const int cellW = 3 * thumbW + 2 * 2 + gap;
    const int cellH = label + thumbH + gap;
    const int count = to - from + 1;
    // As many cells as fit in 1900 pixels, at least one and never more than there are effects:
    // 1900/490 gives 3 columns.
    const int columns = std::min(count, std::max(1, 1900 / cellW));
    // Rounds up, so 10 effects in 3 columns take 4 rows.
    const int rows = (count + columns - 1) / columns;
    QImage sheet(columns * cellW + gap, rows * cellH + gap, QImage::Format_RGB32);
    sheet.fill(QColor(40, 40, 40));
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // One generator runs through every frame in turn, so an effect's random parts also depend on
    // the frames drawn before it; changing --from changes them.
    EffectRandom random{uint32_t(seed)};
    for (int n = from; n <= to; ++n) {
        const int k = n - from;
        // Cells fill row by row: effect k goes to column k % columns, row k / columns.
        const int x0 = gap + (k % columns) * cellW;
        const int y0 = gap + (k / columns) * cellH;
        p.setPen(Qt::white);
        p.drawText(QRect(x0, y0, cellW - gap, label), Qt::AlignLeft | Qt::AlignVCenter,
                   QString("%1 %2").arg(n).arg(EffectNameOf(n)));
        for (int j = 0; j < 3; ++j) {
            const QImage frame = RenderEffectFrame(oldScreen, picture, n, step, progresses[j], random);
            // The full frame is scaled into the thumbnail box, smoothed by the hint set above.
            p.drawImage(QRect(x0 + j * (thumbW + 2), y0 + label, thumbW, thumbH), frame);
        }
    }
    // The painter is ended so all drawing is finished before the sheet is saved.
    p.end();
    return savePng(sheet, files[2]) ? 0 : 1;
}
