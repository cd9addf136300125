// Decoding a large photograph (8000 x 6000 JPEG) for the creator's previews: at the size
// of the preview box (libjpeg-turbo's scaled decoding) against a full decode, as a ratio.
// Run: build/bench/builder/bench_preview_decode
#include "bench/builder/Photograph.h"
#include "builder/PicturePreparation.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QSize SourceBox(167, 135); // the source page's preview
const QSize EffectBox(181, 157); // the effect preview panel's client area

const QString &photograph()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("big.jpg");
        WritePhotograph(p, 8000, 6000);
        return p;
    }();
    return path;
}

void BM_FullDecode(benchmark::State &state)
{
    for (auto _ : state) benchmark::DoNotOptimize(LoadSourcePicture(photograph()));
}
BENCHMARK(BM_FullDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewDecode(benchmark::State &state)
{
    const QSize box = state.range(0) == 0 ? SourceBox : EffectBox;
    for (auto _ : state) benchmark::DoNotOptimize(LoadSourcePicture(photograph(), box));
}
BENCHMARK(BM_PreviewDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in one run, so the ratio compares like with like on a shared machine.
void BM_FullOverPreviewRatio(benchmark::State &state)
{
    double full = 0, preview = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        benchmark::DoNotOptimize(LoadSourcePicture(photograph()));
        full += double(clock.nsecsElapsed());
        clock.start();
        benchmark::DoNotOptimize(LoadSourcePicture(photograph(), SourceBox));
        preview += double(clock.nsecsElapsed());
    }
    state.counters["full_ms"] = full / 1e6 / double(state.iterations());
    state.counters["preview_ms"] = preview / 1e6 / double(state.iterations());
    state.counters["ratio"] = full / preview;
}
BENCHMARK(BM_FullOverPreviewRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    photograph();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
