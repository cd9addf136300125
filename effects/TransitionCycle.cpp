#include "effects/TransitionCycle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <utility>

TTransitionCycle::TTransitionCycle(TTransitionEngine &Engine, QObject &Owner, QEvent::Type Ended,
                                   TTransitionClient Client)
    : Engine(Engine), Owner(Owner), Ended(Ended), Client(std::move(Client))
{
}

TTransitionCycle::~TTransitionCycle()
{
    // The worker calls nothing of the control but the handlers it was given.
    Engine.Halt();
    if (LoopWait) LoopWait->quit();
}

bool TTransitionCycle::Current(const TTransitionCycle *cycle, const QPointer<QObject> &owner, unsigned generation)
{
    return owner && cycle->Generation == generation && cycle->Engine.Busy();
}

void TTransitionCycle::SetManual(bool value)
{
    if (value == FManual) return;
    FManual = value;
    if (value && LoopWait) LoopWait->quit();
    const QPointer<QObject> owner(&Owner);
    StopThread();
    if (!owner) return;
    if (!Engine.Busy())
        Engine.SetProgress(Engine.Settings.Reverse.load() ? 100 : 0);
    else if (!value)
        Animate();
}

void TTransitionCycle::Execute()
{
    if (Engine.Busy()) return;
    Engine.SetBusy(true);
    const QPointer<QObject> owner(&Owner);
    const unsigned generation = ++Generation;
    try {
        TTransitionStart start = Client.Prepare();
        StartRandom = Random;
        Engine.Start(std::move(start.Old), std::move(start.Picture), start.DoubleBuffered, Random, start.OldShown);
        Client.Started();
        // OnStart may have stopped the transition (or stopped it and started another), or
        // destroyed the control; or drawn on the old screen.
        if (!Current(this, owner, generation)) return;
        Engine.CheckOldScreen();
        if (!FManual && !Stopping) Animate();
    } catch (...) {
        // Only the transition started here is undone.
        if (Current(this, owner, generation)) {
            StopThread();
            Engine.Finish();
        }
        throw;
    }
}

void TTransitionCycle::Animate()
{
    if (Threaded) {
        Engine.SetHooks(Client.Hooks());
        Engine.Run(Priority);
    } else {
        AnimateLoop();
    }
}

void TTransitionCycle::AnimateLoop()
{
    const QPointer<QObject> owner(&Owner);
    const unsigned generation = Generation;
    auto interrupted = [&] { return !Current(this, owner, generation) || FManual; };
    for (;;) {
        QElapsedTimer clock;
        clock.start();
        SetProgress(Engine.NextProgress());
        if (interrupted()) return;
        if (Engine.EndReached()) break;
        // Serve the application's events until more than Delay milliseconds have passed.
        while (!interrupted()) {
            const qint64 elapsed = clock.elapsed();
            const int delay = Engine.Settings.Delay.load();
            if (elapsed > delay) break;
            QEventLoop wait;
            QTimer timer;
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, &wait, &QEventLoop::quit);
            timer.start(int(delay - elapsed + 1));
            QEventLoop *outer = std::exchange(LoopWait, &wait);
            wait.exec();
            if (!owner) return; // destroyed by a handler; nothing of it may be touched
            LoopWait = outer;
        }
        if (interrupted()) return;
    }
    FinishTransition();
}

void TTransitionCycle::SetProgress(int value)
{
    if (!Engine.Busy()) return;
    const QPointer<QObject> owner(&Owner);
    const unsigned generation = Generation;
    // The frame is rendered here: a running worker pauses for it, and goes on from it.
    const bool paused = Engine.Running();
    if (paused) {
        Engine.Halt();
        QCoreApplication::removePostedEvents(&Owner, Ended);
        std::exception_ptr error;
        if (Engine.TakeEnd(error) && error) {
            // Its last frame failed: the transition ends as with the error reported.
            FinishTransition();
            if (owner) Client.Failed(error);
            return;
        }
    }
    Engine.SetHooks(Client.Hooks());
    if (Engine.Render(std::clamp(value, 0, 100))) {
        Client.ShowFrame();
        if (owner) Client.Progressed();
    }
    // Unless a handler stopped it, made it manual, or destroyed the control.
    if (paused && Current(this, owner, generation) && !FManual) Animate();
}

void TTransitionCycle::Stop()
{
    if (!Engine.Busy() || Stopping) return;
    Stopping = true;
    const QPointer<QObject> owner(&Owner);
    try {
        if (LoopWait) LoopWait->quit();
        // With a thread, its end finishes the transition (Stopping is set). Its OnStop
        // handler may already have started the next transition: that one stays.
        const unsigned generation = Generation;
        const bool hadThread = StopThread();
        if (owner && (FManual || !hadThread) && Current(this, owner, generation)) FinishTransition();
    } catch (...) {
        if (owner) Stopping = false;
        throw;
    }
    if (owner) Stopping = false;
}

bool TTransitionCycle::StopThread()
{
    if (!Engine.Halt()) return false;
    // Its end event is in the queue (the worker posts it last); take it out and handle it
    // now.
    QCoreApplication::removePostedEvents(&Owner, Ended);
    AnimationDone();
    return true;
}

void TTransitionCycle::AnimationDone()
{
    // An end event of a worker that was already handled (or of none) is stale.
    std::exception_ptr error;
    if (!Engine.TakeEnd(error)) return;
    const QPointer<QObject> owner(&Owner);
    if (Stopping || !FManual) FinishTransition();
    if (error && owner) Client.Failed(error);
}

void TTransitionCycle::FinishTransition()
{
    if (!Engine.Busy()) return;
    Engine.Finish();
    if (Random == StartRandom) Random = Engine.RandomState();
    if (LoopWait) LoopWait->quit();
    // The stop is over for this transition: a handler that starts the next one with
    // Execute gets it animated, not left prepared.
    const bool stopped = std::exchange(Stopping, false);
    const QPointer<QObject> owner(&Owner);
    if (!stopped) Client.Completed();
    if (owner) Client.Stopped();
}
