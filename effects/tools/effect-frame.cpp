// effect-frame --style N --progress P [--step S] [--seed R] OLD NEW OUT.png
// Renders one frame of effect N: the screen starts as OLD, NEW is the picture coming in; an
// effect with random parts draws them from a generator started at R.
#include "effects/ShowEffect.h"
#include "effects/tools/EffectTool.h"

#include <QStringList>
#include <climits>
#include <cstdio>

static void usage()
{
    std::fprintf(stderr,
                 "usage: effect-frame --style N --progress P [--step S] [--seed R] OLD NEW OUT.png\n"
                 "  N: effect number 1..%d; P: 0..100 (0 the old screen, 100 the new "
                 "picture); S: 1..100, default 4; R: 0..2147483647, default 0\n",
                 LastEffectNumber);
}

int main(int argc, char **argv)
{
    const EffectToolApp app(argc, argv);
    int style = 0, progress = -1, step = 4, seed = 0; // 0 and -1: not given
    QStringList files;
    if (const auto end = parseArguments(app.args,
                                        {{"--style", 1, LastEffectNumber, &style},
                                         {"--progress", 0, 100, &progress},
                                         {"--step", 1, 100, &step},
                                         {"--seed", 0, INT_MAX, &seed}},
                                        files, usage))
        return *end;
    if (style == 0 || progress < 0 || files.size() != 3) {
        usage();
        return 2;
    }
    const auto pictures = loadPicturePair(files[0], files[1]);
    if (!pictures) return 1;
    const auto &[oldScreen, picture] = *pictures;
    EffectRandom random{uint32_t(seed)};
    return savePng(RenderEffectFrame(oldScreen, picture, style, step, progress, random), files[2]) ? 0 : 1;
}
