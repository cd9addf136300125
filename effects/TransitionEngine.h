#pragma once
// The transition engine of the picture show control: the old screen and the incoming
// picture of one transition, the two frame bitmaps its frames are rendered into, and the
// worker thread that steps a threaded transition.
//
// Where the X server copies frames onto the window straight from their bitmaps, they are
// double-buffered: the newest frame is the one the window shows or is about to show; the next
// frame is rendered into the other bitmap (the back frame), which the GUI thread never reads
// while it is being written, and then handed over: it becomes the newest frame, pending until
// the GUI thread has shown it. Otherwise the window shows the control's own copy of the
// frames, and one bitmap serves (a double-buffered frame would have to catch up with two
// frames' changes each time): the GUI thread reads it when a frame is pending, and otherwise
// holds it (FrameHold) so that the worker does not start a frame meanwhile. The worker renders a frame only when the
// GUI thread has released it, which it does once the pending frame is on screen (or could
// not be shown), and it never touches the widget: it posts its paint requests and its end
// to the receiver, and calls the frame handlers it was given as copies. One plain mutex
// guards the hand-over (which bitmap is newest, whether it is pending, the worker's
// release and stop) and the changed area the frames leave to paint.
//
// Without a worker (a manual or non-threaded transition) the GUI thread renders the frames
// itself through the same steps. When and how a transition runs is TTransitionCycle's.
#include "effects/FrameCanvas.h"

#include <QEvent>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QObject;
class TSurface;

// Priority of the animation thread. On Linux only lowering is generally permitted; a raise
// that the system refuses leaves the thread at normal priority.
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// The frame handlers of a transition, bound to their sender. They run on the thread that
// renders the frame.
struct TFrameHooks {
    using Draw = std::function<void(const QImage &Picture, QImage &Screen)>;
    Draw BeforeNewFrame, CustomDraw, AfterNewFrame;
    std::function<void()> Progress;
};

// What the renderer reads from either thread.
struct TTransitionSettings {
    std::atomic<int> Style{51};
    std::atomic<int> Step{4};
    std::atomic<int> Delay{40};
    std::atomic<bool> Reverse{false};
};

class TTransitionEngine {
public:
    using SurfaceFactory = std::function<std::unique_ptr<TSurface>(const QSize &)>;

    // The worker posts events of type FrameReady (a frame waits to be painted) and Ended
    // (its body has ended) to Receiver. Frame bitmaps come from NewSurface.
    TTransitionEngine(QObject &Receiver, QEvent::Type FrameReady, QEvent::Type Ended, SurfaceFactory NewSurface);
    ~TTransitionEngine(); // halts and joins the worker
    TTransitionEngine(const TTransitionEngine &) = delete;
    TTransitionEngine &operator=(const TTransitionEngine &) = delete;

    TTransitionSettings Settings;

    int Progress() const { return FProgress.load(); }
    void SetProgress(int value) { FProgress.store(value); } // between transitions
    bool Busy() const { return FBusy.load(); }
    void SetBusy(bool value) { FBusy.store(value); }

    // ---- GUI thread, no worker running ------------------------------------------------
    // A transition from Old to Picture (both 32-bit, of one size) begins: the newest frame
    // becomes Old, nothing is left to paint, Progress is at its start, and its effect draws
    // its random numbers from Random on. OldShown: the frame on screen holds Old's pixels
    // already, and becomes the newest frame as it is.
    void Start(QImage Old, QImage Picture, bool DoubleBuffered, EffectRandom Random, bool OldShown = false);
    // After OnStart: where it drew on the old screen, no frame bitmap holds the old screen.
    void CheckOldScreen();
    // The transition's generator: where its frames so far have left it.
    EffectRandom RandomState() const { return FRandom; }
    // The old screen (which OnStart may still draw on) and the incoming picture.
    QImage &OldScreen() { return FOld; }
    const QImage &NewPicture() const { return FPicture; }
    void SetHooks(TFrameHooks Hooks) { FHooks = std::move(Hooks); }
    // The transition is over: the pictures and the handlers go.
    void Finish();
    // A bitmap for the next old screen (32-bit, of Size): the last one of the engine's own,
    // which spares a new one's page faults.
    QImage OldScreenBitmap(const QSize &Size);
    // The last transition's picture when the frame on screen holds it everywhere (the
    // transition reached its end with no frame handler drawing); null otherwise.
    QImage ShownPicture() const;
    // No frame any more.
    void Clear();
    // Starts the worker, which steps from Progress to the end.
    void Run(TThreadPriority Priority);

    // ---- the renderer (the worker, or the GUI thread when none runs) ------------------
    // Sets Progress and renders its frame; false when not Busy or already at that value.
    bool Render(int value);
    // The value of the next step from Progress, and whether Progress is at the end.
    int NextProgress() const;
    bool EndReached() const;

    // ---- GUI thread -------------------------------------------------------------------
    bool Running() const { return FWorker.joinable(); }
    bool DoubleBuffered() const { return FDouble; }
    // Stops and joins the worker; false when there was none.
    bool Halt();
    // On the Ended event: joins the worker and hands over what ended it early, if
    // anything; false when the event is stale (its worker already handled, or none).
    bool TakeEnd(std::exception_ptr &Error);
    // The area of the newest frame (frame coordinates) rendered and not yet painted; the
    // paint request for it is served.
    QRect TakeDirty();
    bool FramePending() const;
    // The pending frame is on screen (or will not be shown): the window shows the newest.
    void FrameShown();
    // Lets the worker render the next frame; only once no frame is pending.
    void Release();
    // The bitmap the window shows (the one before the newest while that is pending), and
    // the newest. Null before the first transition and after Clear.
    TSurface *ShownFrame();
    TSurface *NewestFrame();
    TSurface *BackFrame(); // the one the next frame is rendered into
    // Where the pending frame may differ from the one on screen, within Area (frame
    // coordinates), in a few boxes.
    QRegion PendingChanges(const QRect &Area) const;
    // A copy of the newest frame (any thread).
    QImage Snapshot() const;

    // GUI thread: while it lives, the worker renders no frame into a bitmap the GUI thread
    // may read.
    class FrameHold {
    public:
        explicit FrameHold(const TTransitionEngine &engine);
        ~FrameHold();
        FrameHold(const FrameHold &) = delete;
        FrameHold &operator=(const FrameHold &) = delete;

    private:
        const TTransitionEngine &Engine;
        bool Held;
    };

    // Marks the posted events as received by the GUI thread (for ThreadSanitizer, which does
    // not see Qt's event queue).
    void Received() const;

private:
    void Work(TThreadPriority Priority);
    bool WaitForRelease(); // false when asked to stop
    bool Terminated() const;
    void Rest(int ms);
    bool StepFrame();
    // The frame the window shows: the one before the newest while that is pending (Lock held).
    int ShownIndex() const { return Pending && FDouble ? 1 - Newest : Newest; }
    void Post(QEvent::Type type) const;

    QObject &FReceiver;
    const QEvent::Type FFrameReady, FEnded;
    SurfaceFactory FNewSurface;

    // Set on the GUI thread while no worker runs; the worker reads them.
    QImage FOld, FPicture;
    qint64 FOldKey = 0;  // FOld's cache key at Start
    QImage FSpareOld;    // the last old screen, kept for the next
    QImage FLastPicture; // the last transition's picture
    TFrameHooks FHooks;
    EffectRandom FRandom; // the renderer's alone while a worker runs
    // The two frame bitmaps and what each holds. The renderer writes the back frame and
    // the contents, and swaps which is newest under Lock.
    std::unique_ptr<TSurface> FFrames[2];
    ScreenContent FContent[2];
    bool FDouble = false;

    mutable std::mutex Lock;
    mutable std::condition_variable Wake;
    // The worker rests between frames on this one, which a release does not wake.
    std::condition_variable Resting;
    int Newest = 0;           // index of the newest frame
    bool Pending = false;     // the newest frame is not on screen yet
    bool MayRender = true;    // the worker may render its next frame
    bool PaintPosted = false; // a FrameReady event is in the queue
    bool TerminateRequested = false;
    bool Rendering = false; // single-buffered: the renderer writes the frame
    mutable int Holds = 0;  // single-buffered: the GUI thread reads it
    QRect Dirty;            // of the newest frame, not painted yet
    std::thread::id WorkerId;

    std::atomic<int> FProgress{0};
    std::atomic<bool> FBusy{false};
    std::thread FWorker;
    std::atomic<bool> Finished{false}; // the worker's body has ended, and TakeEnd has not run
    std::exception_ptr Error;          // set on the worker before Finished
    char PostMark = 0;                 // marks the events the worker posts
};
