#pragma once
// The animation thread of a threaded transition and its pacing: the thread steps one frame
// at a time, never faster than the frame delay, and never renders a frame before the GUI
// thread has painted the previous one. What it steps is a TAnimationTarget; the hand-off of
// each rendered frame to the GUI thread's paint is a TFrameHandOff.
#include <QRect>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

// Priority of the animation thread. On Linux only lowering is generally permitted; a raise
// that the system refuses leaves the thread at normal priority.
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// A manual-reset event: stays signalled until reset; waiting returns at once while signalled.
class TFrameEvent {
public:
    explicit TFrameEvent(bool signalled) : Signalled(signalled) {}
    void SetEvent();
    void ResetEvent();
    void WaitFor();

private:
    std::mutex Lock;
    std::condition_variable Cond;
    bool Signalled;
};

// The frame area rendered on the worker and not yet painted on the GUI thread, and the
// event that lets the worker render the next frame once the paint has happened.
class TFrameHandOff {
public:
    TFrameEvent FrameEvent{true};

    // Render (either thread): this area of the frame changed.
    void MarkDirty(const QRect &r);
    // Worker, after a render: true when the GUI thread must be asked to paint. A request that
    // is still pending paints this frame too; with nothing to paint the worker may go on.
    bool RequestPaint();
    // GUI thread: the area to paint now; the pending request is served.
    QRect TakeDirty();
    // A transition starts: nothing is pending.
    void Reset();

private:
    std::mutex Lock;
    QRect Dirty;
    bool PaintPosted = false;
};

// What an animation thread drives.
class TAnimationTarget {
public:
    // Minimum time of one frame in milliseconds.
    virtual int FrameDelay() const = 0;
    // Renders the next frame on the worker and hands it to the GUI thread; true when it was
    // the last frame.
    virtual bool StepFrame() = 0;
    // Called last on the worker when the body has ended, also after an error (which the
    // thread then holds in Error).
    virtual void AnimationEnded() = 0;

protected:
    ~TAnimationTarget() = default;
};

// The animation thread of one threaded transition. Each step waits for the hand-off's
// event (the previous frame painted), resets it and steps the target; then the thread rests
// for what is left of the frame delay.
class TAnimateThread {
public:
    TAnimateThread(TAnimationTarget &target, TFrameHandOff &handOff, TThreadPriority priority);
    ~TAnimateThread(); // halts and joins

    void Start();
    // Asks the body to end after the current step; wakes a resting body at once.
    void Terminate();
    // Terminate, and also wake a step that waits for a paint.
    void Halt();
    bool Terminated();
    void WaitFor(); // joins the thread (idempotent)

    std::atomic<bool> Finished{false}; // the body has ended and told its target
    // What ended the body early, if anything: set on the worker before Finished, for the GUI
    // thread to report once it has joined the thread.
    std::exception_ptr Error;

private:
    void Execute();
    void Step();
    void Rest(int ms);

    TAnimationTarget &Target;
    TFrameHandOff &HandOff;
    TThreadPriority Priority;
    std::thread Thread;
    std::mutex Lock;
    std::condition_variable Wake;
    bool TerminateRequested = false;
};
