// Preparing a 4000x3000 JPEG for a 1920x1080 screen, against
// - the floor: libjpeg-turbo decoding the source at full size plus encoding one
//   1920x1080 picture at quality 80 (nothing else), and
// - ImageMagick doing the same job on the command line.
// and the stages of the preparation one by one: decoding at each of libjpeg-turbo's fast
// scales, the reduction of a decoded picture to its fitted size (the kernel), and the
// encoding of the screen picture.
// Run: build/bench/builder/bench_prepare  (needs ImageMagick's convert on PATH)
#include "bench/builder/Photograph.h"
#include "builder/PicturePreparation.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

const QString &source()
{
    static const QString path = [] {
        const QString p = workDir().filePath("src.jpg");
        WritePhotograph(p, 4000, 3000);
        return p;
    }();
    return path;
}

const QSize Screen(1920, 1080);

void BM_PreparePicture(benchmark::State &state)
{
    const MaskOption noMask{true, {}, {}};
    for (auto _ : state) benchmark::DoNotOptimize(PreparePicture(source(), Screen, noMask));
}
BENCHMARK(BM_PreparePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Floor_DecodeFullPlusEncodeScreen(benchmark::State &state)
{
    // The same screen picture the preparation encodes, so both encode the same content.
    const QImage screenPicture = DecodeJpegData(PreparePicture(source(), Screen, MaskOption{true, {}, {}}));
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeJpeg(source()));
        benchmark::DoNotOptimize(EncodeJpeg(screenPicture, 80));
    }
}
BENCHMARK(BM_Floor_DecodeFullPlusEncodeScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decoding the source at num/8 of its size (8, 4: what a 4000x3000 or a 6000x4000 photo
// takes for a 1920x1080 screen).
void BM_Stage_Decode(benchmark::State &state)
{
    const QByteArray data = ReadPictureFile(source());
    const QSize full = JpegPictureSize(data);
    const QSize box = full * int(state.range(0)) / 8;
    for (auto _ : state) benchmark::DoNotOptimize(DecodeJpegData(data, box, JpegScales::FastOnly));
}
BENCHMARK(BM_Stage_Decode)->Arg(8)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reduction of a decoded RGB32 picture of w x h to its fitted size on the screen:
// 4000x3000 (a full decode), 3000x2000 and 2300x1725 (half-scale decodes of 24 and 16
// megapixels), 1999x1500 (a reduction by less than 1.4).
void BM_Stage_FitToScreen(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const QImage decoded = DecodeJpeg(source()).scaled(size);
    for (auto _ : state) {
        QImage picture = decoded;
        FitToScreen(picture, Screen);
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_Stage_FitToScreen)
    ->Args({4000, 3000})
    ->Args({3000, 2000})
    ->Args({2300, 1725})
    ->Args({1999, 1500})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Stage_EncodeScreen(benchmark::State &state)
{
    const QImage screenPicture = DecodeJpegData(PreparePicture(source(), Screen, MaskOption{true, {}, {}}));
    for (auto _ : state) benchmark::DoNotOptimize(EncodeJpeg(screenPicture, 80));
}
BENCHMARK(BM_Stage_EncodeScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageMagick(benchmark::State &state)
{
    const QString out = workDir().filePath("magick.jpg");
    const QByteArray cmd = QStringLiteral("convert '%1' -sample 1920x1080 -background black -gravity center "
                                          "-extent 1920x1080 -quality 80 '%2'")
                               .arg(source(), out)
                               .toLocal8Bit();
    for (auto _ : state)
        if (std::system(cmd.constData()) != 0) state.SkipWithError("convert failed");
}
BENCHMARK(BM_ImageMagick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    source();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
