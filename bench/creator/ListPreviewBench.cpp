// Ten presses of Down through a list of 8000 x 6000 photographs on the creator's source
// page: the time the ten presses take (the window's own work) and the time until the
// tenth photograph's preview shows (the decoding runs on a worker thread).
// Run: build/bench/creator/bench_list_preview
#include "bench/builder/Photograph.h"
#include "creator/mainUnit.h"
#include "platform/Application.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

void BM_TenPressesOfDown(benchmark::State &state)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    const QString photo = home.filePath("big.jpg");
    WritePhotograph(photo, 8000, 6000);
    TSaverForm window;
    window.show();
    window.SelectFiles1_oldClick();
    for (int i = 0; i < 11; ++i) window.lbSourcefiles->addItem(photo); // each line decoded anew
    double pressesMs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        state.PauseTiming();
        window.lbSourcefiles->setCurrentRow(0);
        window.lbSourcefiles->setFocus();
        while (window.previewPending()) QTest::qWait(1);
        state.ResumeTiming();
        clock.start();
        for (int i = 0; i < 10; ++i) QTest::keyClick(window.lbSourcefiles, Qt::Key_Down);
        pressesMs += double(clock.nsecsElapsed()) / 1e6;
        while (window.previewPending()) QTest::qWait(1);
    }
    if (window.lbSourcefiles->currentRow() != 10 || window.imgpreview->pixmap().isNull())
        state.SkipWithError("the selection did not move or no preview shows");
    state.counters["presses_ms"] = pressesMs / double(state.iterations());
}
BENCHMARK(BM_TenPressesOfDown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
