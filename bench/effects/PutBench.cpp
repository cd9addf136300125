// What one whole frame costs when frames come 40 ms apart, as a transition plays them,
// against the same frames back to back: this process copying a picture into a bitmap shared
// with the X server, and the server copying that bitmap onto a full-screen window (one put,
// waited for as the control waits). Each frame copies the other of two pictures, so every
// pixel changes. The counters are nanoseconds per pixel:
//   copy_ns_px   this thread's processor time for the copy
//   put_ns_px    the X server's processor time for the put (needs NUVIRA_X_PID)
//
//   bench/effects/put-cost.sh BUILD [WxH]   under a private Xvfb, then again with both
//                                           processors kept busy at the lowest priority
#include "bench/effects/ServerCpu.h"
#include "platform/XShmImage.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <QScreen>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <time.h>

namespace {

double ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

void BM_Frame(benchmark::State &state)
{
    const int delayMs = int(state.range(0));
    const QSize size = QGuiApplication::primaryScreen()->size();
    QRasterWindow window;
    window.resize(size);
    window.showFullScreen();
    while (!window.isExposed()) QGuiApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::unique_ptr<XShmImage> shared = XShmImage::create(size);
    if (!shared || !shared->suits(window.winId())) {
        state.SkipWithError("no shared memory with an X server");
        return;
    }
    QImage frame = shared->image();
    // A copy costs the same whatever the pixels: two plain colours differ everywhere.
    QImage pictures[2] = {QImage(size, QImage::Format_RGB32), QImage(size, QImage::Format_RGB32)};
    pictures[0].fill(0xff2060a0);
    pictures[1].fill(0xffa06020);
    const QRegion whole(frame.rect());
    double copyNs = 0, putMs = 0;
    int n = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        const auto start = std::chrono::steady_clock::now();
        const double c0 = ThreadCpuNs();
        std::memcpy(frame.bits(), pictures[n % 2].constBits(), size_t(frame.sizeInBytes()));
        copyNs += ThreadCpuNs() - c0;
        const double s0 = ServerCpuMs();
        shared->put(window.winId(), whole, QPoint(0, 0));
        shared->flush();
        shared->waitRead();
        putMs += ServerCpuMs() - s0;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ++n;
    }
    const double pixels = double(n) * size.width() * size.height();
    state.counters["copy_ns_px"] = copyNs / pixels;
    state.counters["put_ns_px"] = putMs * 1e6 / pixels;
}

BENCHMARK(BM_Frame)->Arg(0)->Arg(40)->Iterations(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
