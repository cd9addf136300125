#pragma once
// The picture show control: a widget that shows one picture and, on request, changes from
// whatever it shows at that moment to a new picture through a numbered transition effect,
// frame by frame. TCustomImageShow holds all behaviour; TImageShow is the control that the
// programs place on their windows.
//
// The control is the widget part: properties, events and painting; its geometry is worked
// out by the plain functions of effects/ShowLayout, which also declares TAlign and
// TBackgroundMode. A transition's start, steps, stop and end are run by its
// TTransitionCycle (effects/TransitionCycle); the frames are rendered by its transition
// engine (effects/TransitionEngine), on a worker thread of the engine's own with Threaded
// (the default), and reach the window through its presenter (effects/FramePresenter): the X
// server's shared memory where it can, the toolkit's painter otherwise.
//
// Threads: setters, Execute, Stop, Clear, painting and the events OnStart, OnComplete, OnStop,
// OnChange, OnMouseEnter, OnMouseLeave and OnError run on the GUI thread. OnBeforeNewFrame,
// OnCustomDraw, OnAfterNewFrame and OnProgress run where the frame is rendered: on the
// animation thread in a threaded transition, which calls the handlers set when the
// transition started (or resumed); their handlers must be safe off the GUI thread.
#include "effects/EffectMath.h"
#include "effects/ShowLayout.h"
#include "effects/TransitionCycle.h"
#include "effects/TransitionEngine.h"

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

class QPainter;
class TCustomImageShow;
class TFramePresenter;
class TSurface;

using TNotifyEvent = std::function<void(TCustomImageShow *Sender)>;
// GUI thread: an error ended a threaded transition early (the transition was finished as
// if it had reached its end).
using TErrorEvent = std::function<void(TCustomImageShow *Sender, std::exception_ptr Error)>;
// Picture is always the transition's NewPicture; Screen is the frame being rendered, except
// for OnStart where it is OldScreen.
using TCustomDrawEvent = std::function<void(TCustomImageShow *Sender, const QImage &Picture, QImage &Screen)>;

class TCustomImageShow : public QWidget {
    Q_OBJECT

public:
    // Posted by the animation thread when its body has ended.
    static constexpr QEvent::Type WM_ANIMATIONDONE = QEvent::Type(QEvent::User + 1025);
    // Posted by the animation thread when a rendered frame waits to be painted.
    static constexpr QEvent::Type WM_FRAMEREADY = QEvent::Type(QEvent::User + 1026);
    static constexpr int MaxStyle = 150;

    explicit TCustomImageShow(QWidget *parent = nullptr);
    ~TCustomImageShow() override;

    // ---- properties --------------------------------------------------------------------
    int Style() const { return Engine->Settings.Style.load(); }
    void SetStyle(int value); // ignored above 150 (and below 0)
    QString StyleName() const;
    void SetStyleName(const QString &value); // no matching name: nothing changes

    int Step() const { return Engine->Settings.Step.load(); }
    void SetStep(int value); // clamped to 1..100
    int Delay() const { return Engine->Settings.Delay.load(); }
    void SetDelay(int value); // milliseconds, clamped to 0..65535

    bool Manual() const { return Cycle->Manual(); }
    void SetManual(bool value) { Cycle->SetManual(value); }
    bool Reverse() const { return Engine->Settings.Reverse.load(); }
    void SetReverse(bool value) { Engine->Settings.Reverse.store(value); }
    bool OverDraw() const { return FOverDraw; }
    void SetOverDraw(bool value) { FOverDraw = value; }
    bool Threaded() const { return Cycle->Threaded; }
    void SetThreaded(bool value) { Cycle->Threaded = value; }
    TThreadPriority ThreadPriority() const { return Cycle->Priority; }
    void SetThreadPriority(TThreadPriority value) { Cycle->Priority = value; }

    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool StretchFine() const { return FStretchFine; }
    void SetStretchFine(bool value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);

    QColor Color() const { return FColor; }
    void SetColor(const QColor &value);
    TBackgroundMode BgMode() const { return FBgMode; }
    void SetBgMode(TBackgroundMode value);
    const QImage &BgPicture() const { return FBgPicture; }
    void SetBgPicture(const QImage &value); // a null image clears it

    const QImage &Picture() const { return FPicture; }
    // A null image clears it. A picture with a device pixel ratio takes its pixels over
    // that ratio in the window (and in AutoSize), and its frames are shown pixel for pixel
    // on a screen of that ratio.
    void SetPicture(const QImage &value);
    // Loads Picture from a file by its extension (JPEG, BMP, GIF first frame, PNG...). On
    // failure Picture keeps its graphic, the reason goes to *error, and false is returned.
    bool LoadPicture(const QString &fileName, QString *error = nullptr);
    bool LoadBgPicture(const QString &fileName, QString *error = nullptr);

    // The generator that the effects with random parts (shreds, speckles) draw from, by its
    // state: a transition starts from it and, when it ends, leaves it where its frames took it
    // (unless it was set meanwhile). Set it before Execute to repeat a transition's frames.
    quint32 RandomSeed() const { return Cycle->Random.state(); }
    void SetRandomSeed(quint32 value) { Cycle->Random = EffectRandom(value); }

    int Progress() const { return Engine->Progress(); }
    // GUI thread: renders and paints the frame of this value; only while Busy; above 100 is
    // 100. A running animation thread pauses for that frame.
    void SetProgress(int value) { Cycle->SetProgress(value); }
    bool Busy() const { return Engine->Busy(); }

    // ---- operations --------------------------------------------------------------------
    virtual void Execute();
    virtual void Stop();
    virtual void Clear();

    // ---- geometry helpers --------------------------------------------------------------
    // The largest rectangle with A's proportions centred in B.
    static QRect FitRect(const QRect &A, const QRect &B) { return ::FitRect(A, B); }
    // a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
    static int MulDiv(int a, int b, int c) { return ::MulDiv(a, b, c); }
    QRect PicRect() const { return FPicRect; }
    void CalcPicRect();
    void AdjustClientSize();
    // Maps a rectangle of the frame (picture coordinates) to the window.
    QRect MapFrameRect(const QRect &r) const;

    // Copies, for hosts and tests that look at the frames: the newest frame (any thread),
    // and what the window shows (GUI thread).
    QImage FrameSnapshot() const;
    QImage BackBufferSnapshot() const;
    bool FrameEmpty() const;

    // ---- events ------------------------------------------------------------------------
    TNotifyEvent OnChange;
    TCustomDrawEvent OnStart;
    TCustomDrawEvent OnBeforeNewFrame;
    TCustomDrawEvent OnCustomDraw;
    TCustomDrawEvent OnAfterNewFrame;
    TNotifyEvent OnProgress;
    TNotifyEvent OnComplete;
    TNotifyEvent OnStop;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    // Without a handler the error is logged as a warning.
    TErrorEvent OnError;

protected:
    virtual void PaintBackground(QPainter &Canvas, const QRect &R);
    virtual void DoChange();
    virtual void DoComplete();
    virtual void DoStart(const QImage &Picture, QImage &Screen);
    virtual void DoStop();
    virtual void DoError(std::exception_ptr Error);

    // What the control paints: the window's picture recomposed with the background and the
    // frame.
    virtual void Paint();

    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // What the transition cycle calls.
    TTransitionClient CycleClient();
    // The old screen (from what the window shows) and the picture of the next transition.
    TTransitionStart PrepareTransition();
    // The frame handlers as they are set now, for the renderer.
    TFrameHooks Hooks();
    void UpdateIfShowingFrame();
    void PaintFramePending(); // paints the frame area that a render left to paint
    // Composes this area (window coordinates) of Canvas from the background and the frame
    // on screen.
    void ComposeWindow(QImage &Canvas, const QRect &area);
    // Brings the window's picture up to the screen where frames were put on the window
    // past it.
    void SyncBackBuffer();
    // Puts the area on the window past the toolkit, straight from the frame where it can,
    // else from the window's picture; false when that cannot be done here.
    bool PutOnWindow(const QRegion &region);
    // The part of target (window coordinates) where the pending frame differs from what
    // the window shows, in a few boxes.
    QRegion ChangedArea(const QRect &target);
    void PictureChanged();
    void BgPictureChanged();
    void EnsureBackBufferSize();
    // Pixels of the window's picture to a pixel of the window: the device pixel ratio of
    // the screen where that is above 1, else 1.
    qreal BackBufferRatio() const;
    void ApplyAlign();
    FrameLayout Layout() const { return {rect(), FPicRect, FrameScale, FStretch, FStretchFine}; }

    std::unique_ptr<TFramePresenter> Presenter;
    // Declared after the presenter, which makes its frames, and ended first: it joins the
    // worker before anything the worker reaches goes.
    std::unique_ptr<TTransitionEngine> Engine;
    std::unique_ptr<TTransitionCycle> Cycle; // ended before the engine
    // The window's picture: what the toolkit last painted, composed of the background and
    // the frame, in a surface of the presenter.
    std::unique_ptr<TSurface> BackBuffer;
    QRect BackBufferLag; // where it is behind the screen (frames put on the window past it)
    // It was changed without being shown: the next frame is painted whole.
    bool BackBufferOffScreen = true;

    QRect FPicRect;
    QSize FrameSize; // size of the frame in the window as the GUI thread last set it
    // Pixels of the frame to a pixel of the window: the device pixel ratio of the picture
    // the transition started with.
    qreal FrameScale = 1.0;

    bool Painting = false;
    unsigned PaintCount = 0; // paints performed
    bool FirstPaintPending = true;
    QRect PaintArea{0, 0, 1 << 20, 1 << 20}; // what the current paint covers

    bool FOverDraw = true;
    bool FStretch = false;
    bool FStretchFine = false;
    bool FCenter = false;
    bool FAutoSize = true;
    TAlign FAlign = alNone;
    QPointer<QWidget> AlignParent;
    QColor FColor;
    TBackgroundMode FBgMode = bmTiled;
    QImage FBgPicture;
    QImage FPicture;
};

// The control as the programs use it; all behaviour is in TCustomImageShow.
class TImageShow : public TCustomImageShow {
    Q_OBJECT
public:
    explicit TImageShow(QWidget *parent = nullptr) : TCustomImageShow(parent) {}
};
