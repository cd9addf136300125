#include "effects/AnimateThread.h"

#include <chrono>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

long long TickCount()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// ---- TFrameEvent ------------------------------------------------------------------------

void TFrameEvent::SetEvent()
{
    {
        std::lock_guard<std::mutex> g(Lock);
        Signalled = true;
    }
    Cond.notify_all();
}

void TFrameEvent::ResetEvent()
{
    std::lock_guard<std::mutex> g(Lock);
    Signalled = false;
}

void TFrameEvent::WaitFor()
{
    std::unique_lock<std::mutex> g(Lock);
    Cond.wait(g, [this] { return Signalled; });
}

// ---- TFrameHandOff ----------------------------------------------------------------------

void TFrameHandOff::MarkDirty(const QRect &r)
{
    std::lock_guard<std::mutex> g(Lock);
    Dirty |= r;
}

bool TFrameHandOff::RequestPaint()
{
    bool post = false, nothing = false;
    {
        std::lock_guard<std::mutex> g(Lock);
        nothing = Dirty.isEmpty();
        post = !nothing && !PaintPosted;
        if (post) PaintPosted = true;
    }
    if (nothing) FrameEvent.SetEvent();
    return post;
}

QRect TFrameHandOff::TakeDirty()
{
    std::lock_guard<std::mutex> g(Lock);
    const QRect r = Dirty;
    Dirty = QRect();
    PaintPosted = false;
    return r;
}

void TFrameHandOff::Reset()
{
    std::lock_guard<std::mutex> g(Lock);
    Dirty = QRect();
}

// ---- TAnimateThread ---------------------------------------------------------------------

TAnimateThread::TAnimateThread(TAnimationTarget &target, TFrameHandOff &handOff, TThreadPriority priority)
    : Target(target), HandOff(handOff), Priority(priority)
{
}

TAnimateThread::~TAnimateThread()
{
    Halt();
    WaitFor();
}

void TAnimateThread::Start()
{
    Thread = std::thread([this] { Execute(); });
}

void TAnimateThread::Terminate()
{
    {
        std::lock_guard<std::mutex> g(Lock);
        TerminateRequested = true;
    }
    Wake.notify_all();
}

void TAnimateThread::Halt()
{
    Terminate();
    if (Thread.joinable()) HandOff.FrameEvent.SetEvent(); // a step waiting for a paint must see the request
}

bool TAnimateThread::Terminated()
{
    std::lock_guard<std::mutex> g(Lock);
    return TerminateRequested;
}

void TAnimateThread::WaitFor()
{
    if (Thread.joinable()) Thread.join();
}

void TAnimateThread::Rest(int ms)
{
    std::unique_lock<std::mutex> g(Lock);
    Wake.wait_for(g, std::chrono::milliseconds(ms), [this] { return TerminateRequested; });
}

void TAnimateThread::Execute()
{
    // Priority of this thread only. Linux lets an unprivileged thread lower its priority;
    // a refused raise keeps the normal priority, which is what the user gets anyway.
    if (Priority == tpIdle) {
        sched_param param{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
    } else if (Priority != tpNormal) {
        static const int niceness[] = {19, 10, 5, 0, -5, -10, -15};
        setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), niceness[Priority]);
    }
    try {
        while (!Terminated()) {
            const long long t0 = TickCount();
            Step();
            if (!Terminated()) {
                const long long rest = Target.FrameDelay() - (TickCount() - t0);
                if (rest >= 0) Rest(int(rest));
            }
        }
    } catch (...) {
        // An error in a frame ends the animation; the target is still told below and
        // finishes the transition as if it had reached its end, and the GUI thread reports
        // the error once it has joined this thread.
        Error = std::current_exception();
    }
    Finished.store(true);
    Target.AnimationEnded();
}

void TAnimateThread::Step()
{
    // The previous frame must have been painted before the next one is rendered.
    HandOff.FrameEvent.WaitFor();
    if (Terminated()) return;
    HandOff.FrameEvent.ResetEvent();
    if (Target.StepFrame()) Terminate();
}
