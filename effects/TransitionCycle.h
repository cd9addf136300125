#pragma once
// The life of a transition on the GUI thread: its start, the frames it steps through (on
// the engine's worker when threaded; on the GUI thread, serving the application's events
// between frames, when not; one at a time on request when manual), a pause for a frame
// asked for while the worker runs, its stop, and its end with the events it raises.
//
// It belongs to the picture show control, which hands it the transition's start and
// receives its events through TTransitionClient. Everything here runs on the GUI thread; a
// handler called from here may stop the transition, start the next one, or destroy the
// control (and with it this object), and each step checks for that before it goes on.
#include "effects/EffectMath.h"
#include "effects/TransitionEngine.h"

#include <QEvent>
#include <QImage>
#include <QPointer>

#include <exception>
#include <functional>

class QEventLoop;
class QObject;

// What a transition starts from, as the control makes it.
struct TTransitionStart {
    QImage Old, Picture;
    bool DoubleBuffered = false;
    bool OldShown = false;
};

// The control's side of a transition, called on the GUI thread.
struct TTransitionClient {
    std::function<TTransitionStart()> Prepare; // the old screen and the picture
    std::function<void()> Started;             // OnStart, on the engine's pictures
    std::function<TFrameHooks()> Hooks;        // the frame handlers as they are set now
    std::function<void()> ShowFrame;           // a frame rendered on the GUI thread waits
    std::function<void()> Progressed;          // after that frame was shown
    std::function<void()> Completed, Stopped;
    std::function<void(std::exception_ptr)> Failed;
};

class TTransitionCycle {
public:
    // Owner is the object the engine posts its events to, and whose destruction ends this.
    // Ended is the type of the engine's end event.
    TTransitionCycle(TTransitionEngine &Engine, QObject &Owner, QEvent::Type Ended, TTransitionClient Client);
    ~TTransitionCycle(); // a running transition ends without events
    TTransitionCycle(const TTransitionCycle &) = delete;
    TTransitionCycle &operator=(const TTransitionCycle &) = delete;

    bool Manual() const { return FManual; }
    void SetManual(bool value);
    bool Threaded = true;
    TThreadPriority Priority = tpNormal;
    // The generator a transition starts from; it takes the transition's state back when
    // the transition ends, unless it was set meanwhile.
    EffectRandom Random;

    // Starts a transition unless one runs.
    void Execute();
    void Stop();
    // Renders and shows the frame of this value (0..100) while a transition runs; a running
    // worker pauses for it.
    void SetProgress(int value);
    // On the engine's end event.
    void AnimationDone();

private:
    void Animate();
    void AnimateLoop();
    bool StopThread();
    void FinishTransition();
    // The owner still lives and the transition of generation still runs; cycle is not
    // touched when the owner has gone.
    static bool Current(const TTransitionCycle *cycle, const QPointer<QObject> &owner, unsigned generation);

    TTransitionEngine &Engine;
    QObject &Owner;
    const QEvent::Type Ended;
    TTransitionClient Client;

    bool FManual = false;
    bool Stopping = false;
    unsigned Generation = 0; // counts started transitions
    QEventLoop *LoopWait = nullptr;
    EffectRandom StartRandom; // Random as the transition started with it
};
