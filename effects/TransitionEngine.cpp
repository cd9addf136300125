#include "effects/TransitionEngine.h"

#include "effects/EffectPrimitives.h"
#include "effects/FrameChanges.h"
#include "effects/FramePresenter.h"
#include "effects/ShowEffect.h"

#include <QCoreApplication>

#include <chrono>
#include <utility>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// Qt's event queue is not built with ThreadSanitizer, so the hand-off of an event posted by
// the worker (allocated there, read and freed on the GUI thread) is invisible to it. These
// annotations state that hand-off; they compile to nothing in other builds.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
#define NUVIRA_HANDOFF_RELEASE(p) __tsan_release(p)
#define NUVIRA_HANDOFF_ACQUIRE(p) __tsan_acquire(p)
#else
#define NUVIRA_HANDOFF_RELEASE(p) ((void)(p))
#define NUVIRA_HANDOFF_ACQUIRE(p) ((void)(p))
#endif

namespace {

long long TickCount()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TTransitionEngine::TTransitionEngine(QObject &Receiver, QEvent::Type FrameReady, QEvent::Type Ended,
                                     SurfaceFactory NewSurface)
    : FReceiver(Receiver), FFrameReady(FrameReady), FEnded(Ended), FNewSurface(std::move(NewSurface))
{
}

TTransitionEngine::~TTransitionEngine() { Halt(); }

// ---- GUI thread, no worker running ------------------------------------------------------

void TTransitionEngine::Start(QImage Old, QImage Picture, bool DoubleBuffered, EffectRandom Random, bool OldShown)
{
    const QSize size = Picture.size();
    // The X server may still be reading frames put on the window.
    for (const auto &frame : FFrames)
        if (frame) frame->waitRead();
    // All of the other bitmap is to be restored before its first frame, unless it is kept
    // beside a frame on screen that holds the old screen: then only where the two differ.
    EffectRegion otherStale = RectRegion(QRect(QPoint(0, 0), size));
    if (OldShown) {
        // The frame on screen holds the old screen already: it stays, as the newest frame.
        std::lock_guard<std::mutex> g(Lock);
        if (ShownIndex() == 1) {
            std::swap(FFrames[0], FFrames[1]);
            std::swap(FContent[0], FContent[1]);
        }
        OldShown = FFrames[0] && FFrames[0]->image().size() == size;
        if (OldShown && FDouble && DoubleBuffered && FFrames[1]) otherStale = MayDiffer(FContent[0], FContent[1]);
    }
    // Frames of the same size are reused: they are overwritten below, and new ones would cost
    // their pages' faults on every transition.
    if (!FFrames[0] || FFrames[0]->image().size() != size) {
        FFrames[0] = FNewSurface(size);
        FFrames[1].reset();
    }
    FDouble = DoubleBuffered;
    if (!FDouble)
        FFrames[1].reset();
    else if (!FFrames[1])
        FFrames[1] = FNewSurface(size);
    // Until the first frame is rendered the newest frame is the old screen, so a paint in
    // between never shows uninitialised pixels.
    if (!OldShown) CopyImage(FFrames[0]->image(), Old);
    FContent[0] = ScreenContent();
    FContent[1] = {std::move(otherStale), EffectRegion()};
    FOld = std::move(Old);
    FOldKey = FOld.cacheKey();
    FPicture = std::move(Picture);
    FRandom = Random;
    std::lock_guard<std::mutex> g(Lock);
    Newest = 0;
    Pending = false;
    MayRender = true;
    // Nothing of an earlier transition is left to paint: each frame marks what it changed.
    Dirty = QRect();
    FProgress.store(Settings.Reverse.load() ? 100 : 0);
}

void TTransitionEngine::CheckOldScreen()
{
    if (FOld.cacheKey() == FOldKey) return;
    // Drawn on since Start: no frame bitmap holds it anywhere.
    const EffectRegion all = RectRegion(QRect(QPoint(0, 0), FPicture.size()));
    for (ScreenContent &content : FContent) content = {all, EffectRegion()};
}

QImage TTransitionEngine::ShownPicture() const
{
    std::lock_guard<std::mutex> g(Lock);
    const int shown = ShownIndex();
    const TSurface *frame = FFrames[shown].get();
    const QRect whole(QPoint(0, 0), FLastPicture.size());
    if (FLastPicture.isNull() || !frame || frame->image().size() != whole.size() ||
        FContent[shown].Held != RectRegion(whole))
        return QImage();
    return FLastPicture;
}

void TTransitionEngine::Finish()
{
    FBusy.store(false);
    // A bitmap of our own is kept for the next old screen, not a picture shared with others.
    FSpareOld = FOld.isDetached() ? std::move(FOld) : QImage();
    FOld = QImage();
    FLastPicture = std::move(FPicture);
    FPicture = QImage();
    FHooks = TFrameHooks();
}

QImage TTransitionEngine::OldScreenBitmap(const QSize &Size)
{
    QImage spare = std::exchange(FSpareOld, QImage());
    if (spare.size() == Size && spare.format() == QImage::Format_RGB32) return spare;
    return QImage(Size, QImage::Format_RGB32);
}

void TTransitionEngine::Clear()
{
    FSpareOld = QImage();
    FLastPicture = QImage();
    for (auto &frame : FFrames) {
        if (frame) frame->waitRead();
        frame.reset();
    }
}

void TTransitionEngine::Run(TThreadPriority Priority)
{
    Finished.store(false);
    {
        std::lock_guard<std::mutex> g(Lock);
        TerminateRequested = false;
    }
    FWorker = std::thread([this, Priority] { Work(Priority); });
}

// ---- GUI thread ---------------------------------------------------------------------------

bool TTransitionEngine::Halt()
{
    if (!FWorker.joinable()) return false;
    {
        std::lock_guard<std::mutex> g(Lock);
        TerminateRequested = true;
    }
    // A worker waiting for a paint or resting wakes and sees the request. It never waits
    // for the GUI thread otherwise: it posts its paint requests and its end.
    Wake.notify_all();
    Resting.notify_all();
    FWorker.join();
    return true;
}

bool TTransitionEngine::TakeEnd(std::exception_ptr &error)
{
    if (!Finished.exchange(false)) return false;
    if (FWorker.joinable()) FWorker.join();
    error = std::exchange(Error, nullptr);
    return true;
}

QRect TTransitionEngine::TakeDirty()
{
    std::lock_guard<std::mutex> g(Lock);
    PaintPosted = false;
    return std::exchange(Dirty, QRect());
}

bool TTransitionEngine::FramePending() const
{
    std::lock_guard<std::mutex> g(Lock);
    return Pending;
}

void TTransitionEngine::FrameShown()
{
    std::lock_guard<std::mutex> g(Lock);
    Pending = false;
}

void TTransitionEngine::Release()
{
    {
        std::lock_guard<std::mutex> g(Lock);
        if (Pending) return;
        MayRender = true;
    }
    Wake.notify_all();
}

TSurface *TTransitionEngine::ShownFrame()
{
    std::lock_guard<std::mutex> g(Lock);
    return FFrames[ShownIndex()].get();
}

TSurface *TTransitionEngine::NewestFrame()
{
    std::lock_guard<std::mutex> g(Lock);
    return FFrames[Newest].get();
}

TSurface *TTransitionEngine::BackFrame()
{
    std::lock_guard<std::mutex> g(Lock);
    return FFrames[FDouble ? 1 - Newest : Newest].get();
}

QRegion TTransitionEngine::PendingChanges(const QRect &Area) const
{
    int newest;
    {
        std::lock_guard<std::mutex> g(Lock);
        newest = Newest;
    }
    // The window shows the other frame. Both hold the old screen outside what they wrote,
    // and both hold the new picture where each holds it, so only the rest of what they
    // wrote can differ.
    EffectRegion differ = MayDiffer(FContent[newest], FContent[1 - newest]);
    if (!Area.contains(differ.boundingRect())) differ = differ.intersected(RectRegion(Area));
    return ChangedBoxes(differ, Area);
}

QImage TTransitionEngine::Snapshot() const
{
    const FrameHold hold(*this);
    std::lock_guard<std::mutex> g(Lock);
    return FFrames[Newest] ? FFrames[Newest]->image().copy() : QImage();
}

TTransitionEngine::FrameHold::FrameHold(const TTransitionEngine &engine) : Engine(engine)
{
    std::unique_lock<std::mutex> g(Engine.Lock);
    // Double-buffered, nothing waits; nor does the worker itself (in a frame handler).
    Held = !Engine.FDouble && std::this_thread::get_id() != Engine.WorkerId;
    if (!Held) return;
    Engine.Wake.wait(g, [this] { return !Engine.Rendering; });
    ++Engine.Holds;
}

TTransitionEngine::FrameHold::~FrameHold()
{
    if (!Held) return;
    {
        std::lock_guard<std::mutex> g(Engine.Lock);
        --Engine.Holds;
    }
    Engine.Wake.notify_all();
}

void TTransitionEngine::Received() const { NUVIRA_HANDOFF_ACQUIRE(const_cast<char *>(&PostMark)); }

void TTransitionEngine::Post(QEvent::Type type) const
{
    QEvent *e = new QEvent(type);
    NUVIRA_HANDOFF_RELEASE(const_cast<char *>(&PostMark));
    QCoreApplication::postEvent(&FReceiver, e);
}

// ---- the renderer -------------------------------------------------------------------------

bool TTransitionEngine::Render(int value)
{
    if (!Busy() || value == FProgress.load()) return false;
    FProgress.store(value);
    const int style = Settings.Style.load(), step = Settings.Step.load();
    // Only the renderer changes which frame is newest. The next frame goes into the back
    // frame, unless the newest is still waiting to be shown (a frame the GUI thread renders
    // before the last one was painted): then the back frame is on screen, and the new frame
    // replaces the newest.
    int target;
    {
        std::unique_lock<std::mutex> g(Lock);
        target = Pending || !FDouble ? Newest : 1 - Newest;
        if (!FDouble && std::this_thread::get_id() == WorkerId) {
            // The GUI thread may be reading the frame.
            Wake.wait(g, [this] { return Holds == 0; });
            Rendering = true;
        }
    }
    // Single-buffered, a frame that fails leaves the bitmap to the GUI thread all the same.
    struct Done {
        TTransitionEngine &engine;
        ~Done()
        {
            {
                std::lock_guard<std::mutex> g(engine.Lock);
                engine.Rendering = false;
            }
            engine.Wake.notify_all();
        }
    } done{*this};
    QImage &screen = FFrames[target]->image();
    ScreenContent &content = FContent[target];
    const QRect R(QPoint(0, 0), FPicture.size());
    // What the frame before drew, taken before content changes.
    const QRect before = FContent[Newest].Touched.boundingRect();
    QRect drawn = R;
    // A host's handler may look at the frame and draw anywhere: it gets the old screen
    // restored whole, and all of the frame counts as drawn.
    const bool custom = style == 0 && value > 0 && value < 100;
    if (FHooks.BeforeNewFrame || FHooks.AfterNewFrame || custom) {
        ClipAndDraw(screen, FOld, content.Touched);
        if (FHooks.BeforeNewFrame) FHooks.BeforeNewFrame(FPicture, screen);
        if (!custom)
            drawn = DrawEffectFrame(screen, FPicture, style, step, value, FRandom);
        else if (FHooks.CustomDraw)
            FHooks.CustomDraw(FPicture, screen);
        if (FHooks.AfterNewFrame) FHooks.AfterNewFrame(FPicture, screen);
        if (FHooks.BeforeNewFrame || FHooks.AfterNewFrame) drawn = R;
        content = {RectRegion(drawn), EffectRegion()};
    } else {
        // Only what was drawn on this bitmap before needs the old screen back, and only
        // where this frame does not draw over it whole.
        drawn = DrawEffectFrame(screen, FPicture, style, step, value, FOld, content, FRandom);
    }
    // The frame differs from the one before only where either of them was drawn. A frame
    // like the one before is still painted (one pixel): the animation paces on paints.
    const QRect changed = drawn | before;
    std::lock_guard<std::mutex> g(Lock);
    Newest = target;
    Pending = true;
    // A release that came while this frame was rendered was for the frame before.
    MayRender = false;
    Dirty |= changed.isEmpty() ? QRect(0, 0, 1, 1) & R : changed;
    return true;
}

// ---- the worker ---------------------------------------------------------------------------

bool TTransitionEngine::Terminated() const
{
    std::lock_guard<std::mutex> g(Lock);
    return TerminateRequested;
}

bool TTransitionEngine::WaitForRelease()
{
    std::unique_lock<std::mutex> g(Lock);
    Wake.wait(g, [this] { return MayRender || TerminateRequested; });
    if (TerminateRequested) return false;
    MayRender = false;
    return true;
}

void TTransitionEngine::Rest(int ms)
{
    std::unique_lock<std::mutex> g(Lock);
    Resting.wait_for(g, std::chrono::milliseconds(ms), [this] { return TerminateRequested; });
}

int TTransitionEngine::NextProgress() const
{
    const int p = Progress(), s = Settings.Step.load();
    if (Settings.Reverse.load()) return p > s ? p - s : 0;
    return p < 100 - s ? p + s : 100;
}

bool TTransitionEngine::EndReached() const { return Settings.Reverse.load() ? Progress() == 0 : Progress() == 100; }

bool TTransitionEngine::StepFrame()
{
    if (Render(NextProgress())) {
        // The GUI thread paints the frame and then releases the worker.
        bool post;
        {
            std::lock_guard<std::mutex> g(Lock);
            post = !PaintPosted;
            PaintPosted = true;
        }
        if (post) Post(FFrameReady);
        if (FHooks.Progress) FHooks.Progress();
    } else {
        // The host set this value first: nothing to render, and no paint to wait for.
        std::lock_guard<std::mutex> g(Lock);
        MayRender = true;
    }
    return EndReached();
}

void TTransitionEngine::Work(TThreadPriority Priority)
{
    {
        std::lock_guard<std::mutex> g(Lock);
        WorkerId = std::this_thread::get_id();
    }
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
        // Each step waits until the previous frame was painted, renders the next one, and
        // rests for what is left of the frame delay.
        for (;;) {
            const long long t0 = TickCount();
            if (!WaitForRelease() || StepFrame()) break;
            const long long rest = Settings.Delay.load() - (TickCount() - t0);
            if (rest >= 0) Rest(int(rest));
        }
    } catch (...) {
        // An error in a frame ends the animation; the GUI thread finishes the transition as
        // if it had reached its end and reports the error once it has joined this thread.
        Error = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> g(Lock);
        WorkerId = std::thread::id();
    }
    Finished.store(true);
    Post(FEnded);
}
