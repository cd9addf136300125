// The creator as a user with a folder of camera photographs meets it: the time the
// window takes to open and show, and, over a list of 30 different 6000 x 4000 photos,
// the time from a press of Down to the pressed line's preview (median and worst).
// Run: build/bench/creator/bench_photo_walk
#include "bench/builder/Photograph.h"
#include "creator/mainUnit.h"
#include "platform/Application.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int PhotoCount = 30;

// Thirty files, written once for every run of the program.
const QStringList &photos()
{
    static QTemporaryDir folder;
    static const QStringList paths = [] {
        QStringList out;
        const QString first = folder.filePath("photo-00.jpg");
        WritePhotograph(first, 6000, 4000);
        out << first;
        for (int i = 1; i < PhotoCount; ++i) {
            const QString path = folder.filePath(QStringLiteral("photo-%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            QFile::copy(first, path); // a copy is decoded anew: nothing is cached by path
            out << path;
        }
        return out;
    }();
    return paths;
}

void BM_WindowOpens(benchmark::State &state)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    for (auto _ : state) {
        TSaverForm window;
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) state.SkipWithError("the window was not shown");
    }
}
BENCHMARK(BM_WindowOpens)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_DownThroughThirtyPhotos(benchmark::State &state)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    TSaverForm window;
    window.show();
    window.SelectFiles1_oldClick();
    window.addSourceFiles(photos());
    std::vector<double> latencies;
    QElapsedTimer clock;
    for (auto _ : state) {
        state.PauseTiming();
        window.lbSourcefiles->setCurrentRow(0);
        window.lbSourcefiles->setFocus();
        while (window.previewPending()) QTest::qWait(1);
        QTest::qWait(200); // whatever else the window does in the background settles
        state.ResumeTiming();
        for (int i = 1; i < PhotoCount; ++i) {
            const qint64 before = window.imgpreview->pixmap().cacheKey();
            clock.start();
            QTest::keyClick(window.lbSourcefiles, Qt::Key_Down);
            while (window.previewPending() || window.imgpreview->pixmap().cacheKey() == before) QTest::qWait(0);
            latencies.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    if (window.lbSourcefiles->currentRow() != PhotoCount - 1) state.SkipWithError("the selection did not move");
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["worst_ms"] = latencies.back();
}
BENCHMARK(BM_DownThroughThirtyPhotos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
