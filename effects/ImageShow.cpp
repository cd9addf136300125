#include "effects/ImageShow.h"

#include "effects/EffectPrimitives.h"
#include "effects/RegionBuilders.h"
#include "effects/RegionDraw.h"
#include "effects/ShowEffect.h"
#include "platform/PictureFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEventLoop>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cstring>

// Qt's event queue is not built with ThreadSanitizer, so the hand-off of an event posted by
// the animation thread (allocated there, read and freed on the GUI thread) is invisible to
// it. These annotations state that hand-off; they compile to nothing in other builds.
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

constexpr QImage::Format FrameFormat = QImage::Format_RGB32;

bool IsPixelStyle(int style) { return style >= 118 && style <= 122; }

} // namespace

// ---- TCustomImageShow: life -------------------------------------------------------------

TCustomImageShow::TCustomImageShow(QWidget *parent) : QWidget(parent)
{
    // The control paints every pixel of its client area itself, from BackBuffer.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    FColor = palette().color(QPalette::Base);
    resize(100, 100);
}

TCustomImageShow::~TCustomImageShow() { BeginDestroy(); }

void TCustomImageShow::BeginDestroy()
{
    Destroying = true;
    Stop();
    // A thread halted by Manual may still be referenced (its end not yet handled).
    if (AnimThread) {
        AnimThread->Halt();
        AnimThread.reset();
    }
    if (LoopWait) LoopWait->quit();
    if (AlignParent) AlignParent->removeEventFilter(this);
    if (ExposeWatch) ExposeWatch->removeEventFilter(this);
}

// ---- properties -------------------------------------------------------------------------

void TCustomImageShow::SetStyle(int value)
{
    const int current = FStyle.load();
    if (value == current || value < 0 || value > MaxStyle) return;
    if (Busy() && IsPixelStyle(value) && !IsPixelStyle(current)) {
        // The pixel effects address 32-bit rows directly.
        {
            std::lock_guard<std::recursive_mutex> g(NewPictureLock);
            Ensure32(NewPicture);
        }
        {
            std::lock_guard<std::recursive_mutex> g(FrameBitmapLock);
            Ensure32(FrameBitmap);
        }
    }
    FStyle.store(value);
}

QString TCustomImageShow::StyleName() const { return EffectNameOf(Style()); }

void TCustomImageShow::SetStyleName(const QString &value)
{
    if (const auto number = EffectNumberOf(value)) SetStyle(*number);
}

void TCustomImageShow::SetStep(int value) { FStep.store(std::clamp(value, 1, 100)); }

void TCustomImageShow::SetDelay(int value) { FDelay.store(std::clamp(value, 0, 65535)); }

void TCustomImageShow::SetManual(bool value)
{
    if (value == Manual()) return;
    FManual.store(value);
    if (value && LoopWait) LoopWait->quit();
    StopThread();
    if (!Busy())
        FProgress.store(Reverse() ? 100 : 0);
    else if (!value)
        Animate();
}

void TCustomImageShow::SetStretch(bool value)
{
    if (value == FStretch) return;
    FStretch = value;
    UpdateIfShowingFrame();
}

void TCustomImageShow::SetStretchFine(bool value)
{
    if (value == FStretchFine) return;
    FStretchFine = value;
    UpdateIfShowingFrame();
}

void TCustomImageShow::SetCenter(bool value)
{
    if (value == FCenter) return;
    FCenter = value;
    // The frame is placed whether or not Picture still holds a graphic: a frame left on
    // show after Picture was cleared must move too.
    CalcPicRect();
    UpdateIfShowingFrame();
}

void TCustomImageShow::SetAutoSize(bool value)
{
    if (value == FAutoSize) return;
    FAutoSize = value;
    if (value) AdjustClientSize();
}

void TCustomImageShow::SetAlign(TAlign value)
{
    FAlign = value;
    if (AlignParent && AlignParent != parentWidget()) {
        AlignParent->removeEventFilter(this);
        AlignParent = nullptr;
    }
    if (!AlignParent && parentWidget()) {
        AlignParent = parentWidget();
        AlignParent->installEventFilter(this);
    }
    ApplyAlign();
}

void TCustomImageShow::ApplyAlign()
{
    QWidget *p = parentWidget();
    if (!p || FAlign == alNone || FAlign == alCustom) return;
    const int pw = p->width(), ph = p->height();
    switch (FAlign) {
    case alTop: setGeometry(0, 0, pw, height()); break;
    case alBottom: setGeometry(0, ph - height(), pw, height()); break;
    case alLeft: setGeometry(0, 0, width(), ph); break;
    case alRight: setGeometry(pw - width(), 0, width(), ph); break;
    case alClient: setGeometry(0, 0, pw, ph); break;
    default: break;
    }
}

bool TCustomImageShow::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == AlignParent && e->type() == QEvent::Resize) ApplyAlign();
    // Marked before the window handles the exposure, which then paints the control instead
    // of showing the toolkit's older copy.
    if (watched == ExposeWatch && e->type() == QEvent::Expose && StoreStale) {
        StoreStale = false;
        update();
    }
    return QWidget::eventFilter(watched, e);
}

void TCustomImageShow::SetColor(const QColor &value)
{
    if (value == FColor) return;
    FColor = value;
    if (!Painting) update();
}

void TCustomImageShow::SetBgMode(TBackgroundMode value)
{
    if (value == FBgMode) return;
    FBgMode = value;
    if (!FBgPicture.isNull() && !Painting) update();
}

void TCustomImageShow::SetBgPicture(const QImage &value)
{
    FBgPicture = value;
    BgPictureChanged();
}

void TCustomImageShow::BgPictureChanged()
{
    if (FBgMode != bmNone && !Painting) update();
}

void TCustomImageShow::SetPicture(const QImage &value)
{
    FPicture = value;
    PictureChanged();
}

namespace {
// Within the picture memory budget: a package's picture is read from a file anyone may
// have handed over.
bool ReadImage(const QString &fileName, QImage &out, QString *error)
{
    try {
        out = ReadPicture(fileName);
        return true;
    } catch (const PictureError &e) {
        if (error) *error = QString::fromStdString(e.what());
        return false;
    }
}
} // namespace

bool TCustomImageShow::LoadPicture(const QString &fileName, QString *error)
{
    QImage image;
    if (!ReadImage(fileName, image, error)) return false;
    SetPicture(image);
    return true;
}

bool TCustomImageShow::LoadBgPicture(const QString &fileName, QString *error)
{
    QImage image;
    if (!ReadImage(fileName, image, error)) return false;
    SetBgPicture(image);
    return true;
}

void TCustomImageShow::PictureChanged()
{
    if (Destroying) return;
    if (!FPicture.isNull() && FAutoSize) AdjustClientSize();
    DoChange();
}

void TCustomImageShow::SetProgress(int value)
{
    if (!RenderProgress(std::clamp(value, 0, 100))) return;
    PaintFramePending();
    DoProgress();
}

bool TCustomImageShow::StepFrame()
{
    if (RenderProgress(NextProgress())) {
        // The GUI thread paints the frame and its paint signals FrameEvent.
        if (HandOff.RequestPaint()) PostToGui(WM_FRAMEREADY);
        DoProgress();
    } else {
        // The host set this value first: nothing to render, and no paint to wait for.
        HandOff.FrameEvent.SetEvent();
    }
    return EndReached();
}

bool TCustomImageShow::RenderProgress(int value)
{
    std::lock_guard<std::recursive_mutex> g(FrameLock);
    if (!Busy() || value == FProgress.load()) return false;
    FProgress.store(value);
    RenderFrame();
    return true;
}

// ---- geometry ---------------------------------------------------------------------------

QRect TCustomImageShow::FitRect(const QRect &A, const QRect &B)
{
    // A rectangle without area has no proportions to keep.
    if (A.width() <= 0 || A.height() <= 0) return QRect(B.left() + B.width() / 2, B.top() + B.height() / 2, 0, 0);
    int w, h;
    if (double(B.height()) / A.height() > double(B.width()) / A.width()) {
        w = B.width();
        h = MulDiv(A.height(), B.width(), A.width());
    } else {
        w = MulDiv(A.width(), B.height(), A.height());
        h = B.height();
    }
    return QRect(B.left() + (B.width() - w) / 2, B.top() + (B.height() - h) / 2, w, h);
}

void TCustomImageShow::CalcPicRect()
{
    if (FrameSize.isEmpty()) return;
    QRect r(0, 0, FrameSize.width(), FrameSize.height());
    if (FCenter) r.translate((width() - r.width()) / 2, (height() - r.height()) / 2);
    FPicRect = r;
}

void TCustomImageShow::AdjustClientSize()
{
    if (FPicture.isNull() || FAlign == alClient) return;
    int w = width(), h = height();
    if (FAlign == alNone || FAlign == alLeft || FAlign == alRight || FAlign == alCustom) w = FPicture.width();
    if (FAlign == alNone || FAlign == alTop || FAlign == alBottom || FAlign == alCustom) h = FPicture.height();
    resize(w, h);
    ApplyAlign();
}

QRect TCustomImageShow::MapFrameRect(const QRect &r) const
{
    if (r.isEmpty()) return {};
    if (FStretch) {
        if (FPicRect.width() <= 0 || FPicRect.height() <= 0) return {};
        const QRect T = FStretchFine ? FitRect(FPicRect, rect()) : rect();
        const int left = T.left() + MulDiv(r.left(), T.width(), FPicRect.width());
        const int right = T.left() + MulDiv(r.left() + r.width(), T.width(), FPicRect.width());
        const int top = T.top() + MulDiv(r.top(), T.height(), FPicRect.height());
        const int bottom = T.top() + MulDiv(r.top() + r.height(), T.height(), FPicRect.height());
        return QRect(left, top, right - left, bottom - top);
    }
    return r.translated(FPicRect.topLeft()) & FPicRect;
}

QImage TCustomImageShow::FrameSnapshot() const
{
    std::lock_guard<std::recursive_mutex> g(FrameBitmapLock);
    return FrameBitmap.copy();
}

QImage TCustomImageShow::BackBufferSnapshot() const
{
    std::lock_guard<std::recursive_mutex> frameLock(FrameBitmapLock);
    std::lock_guard<std::recursive_mutex> backLock(BackBufferLock);
    QImage copy = BackBuffer.copy();
    // What the window shows, including frames put on it past BackBuffer.
    if (!BackBufferLag.isEmpty() && !copy.isNull()) ComposeWindow(copy, BackBufferLag);
    return copy;
}

bool TCustomImageShow::FrameEmpty() const { return FrameSize.isEmpty(); }

// ---- operations -------------------------------------------------------------------------

void TCustomImageShow::Execute()
{
    if (FPicture.isNull() || Busy()) return;
    FBusy.store(true);
    QPointer<TCustomImageShow> self(this);
    const unsigned generation = Generation + 1;
    try {
        PrepareTransition();
        // OnStart may have stopped the transition (or stopped it and started another).
        if (!Manual() && !Stopping && Busy() && Generation == generation) Animate();
    } catch (...) {
        // Only the transition started here is undone; a handler may have stopped it and
        // started another, or destroyed the control.
        if (self && Generation == generation && Busy()) {
            StopThread();
            ReleaseTransitionBitmaps();
            FBusy.store(false);
        }
        throw;
    }
}

// Asks for a repaint when a frame is on show and no paint is under way.
void TCustomImageShow::UpdateIfShowingFrame()
{
    if (!FrameEmpty() && !Painting) update();
}

// Frees the old screen and the incoming picture once a transition is over.
void TCustomImageShow::ReleaseTransitionBitmaps()
{
    {
        std::lock_guard<std::recursive_mutex> g(NewPictureLock);
        NewPicture = QImage();
    }
    {
        std::lock_guard<std::recursive_mutex> g(OldScreenLock);
        OldScreen = QImage();
    }
}

void TCustomImageShow::PrepareTransition()
{
    // BackBuffer becomes the old screen: it catches up with the screen while the frame and
    // its place are still those on screen.
    SyncBackBuffer();
    ++Generation;
    PicWidth = FPicture.width();
    PicHeight = FPicture.height();
    const QRect whole(0, 0, PicWidth, PicHeight);

    QImage old(PicWidth, PicHeight, FrameFormat);
    {
        std::lock_guard<std::recursive_mutex> g(FrameBitmapLock);
        // The X server may still be reading frames put on the window.
        for (const auto &shared : {SharedFrame.get(), SharedSpare.get()})
            if (shared) shared->waitRead();
        // Frames of the same size are reused: they are overwritten below, and new ones would
        // cost their pages' faults on every transition.
        if (FrameBitmap.size() != whole.size() || FrameBitmap.format() != FrameFormat) {
            SharedFrame = XShmImage::create(whole.size());
            SharedSpare = SharedFrame ? XShmImage::create(whole.size()) : nullptr;
            if (SharedSpare) {
                FrameBitmap = SharedFrame->image();
                SpareFrame = SharedSpare->image();
            } else {
                SharedFrame.reset();
                FrameBitmap = QImage(PicWidth, PicHeight, FrameFormat);
                SpareFrame = QImage();
            }
        }
        // A frame that was ever shared by value became a copy of its own.
        DoubleBuffered = !FStretch && SharedFrame && SharedSpare && FrameBitmap.constBits() == SharedFrame->bits() &&
                         SpareFrame.constBits() == SharedSpare->bits();
        FrameAhead = false;
        // All of the spare is to be restored before its first frame.
        SpareContent = {RectRegion(whole), EffectRegion()};
        FrameSize = FrameBitmap.size();
    }
    CalcPicRect();

    const QRect client = rect();
    const QRect S = !FStretch ? FPicRect : (FStretchFine ? FitRect(FPicRect, client) : client);

    EnsureBackBufferSize();
    {
        std::lock_guard<std::recursive_mutex> g(BackBufferLock);
        if ((FirstPaintPending || !FOverDraw) && !BackBuffer.isNull()) {
            if (SharedBack) SharedBack->waitRead();
            QPainter p(&BackBuffer);
            PaintBackground(p, client);
            BackBufferOffScreen = true;
        }
        // Color shows where the last screen does not cover the old screen. A one-to-one
        // copy of an S that lies on BackBuffer covers all of it.
        const bool covered = !BackBuffer.isNull() && S.size() == whole.size() && BackBuffer.rect().contains(S);
        if (!covered) old.fill(FColor);
        if (!BackBuffer.isNull() && !S.isEmpty()) {
            QPainter p(&old);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            if (S.size() == whole.size()) {
                // One to one: copy the part of S that lies on BackBuffer; the rest keeps Color.
                const QRect on = S & BackBuffer.rect();
                if (!on.isEmpty()) p.drawImage(on.topLeft() - S.topLeft(), BackBuffer, on);
            } else {
                p.drawImage(whole, BackBuffer, S);
            }
        }
    }

    // Shared, not copied: the worker only reads it, and a later change of Picture on this
    // thread makes Picture a copy of its own first.
    QImage picture = FPicture.format() == FrameFormat ? FPicture : FPicture.convertToFormat(FrameFormat);
    if (picture.isNull()) {
        picture = QImage(PicWidth, PicHeight, FrameFormat);
        picture.fill(FColor);
        QPainter p(&picture);
        p.drawImage(0, 0, FPicture);
    }
    {
        std::lock_guard<std::recursive_mutex> g(NewPictureLock);
        NewPicture = std::move(picture);
    }
    {
        // Until the first frame is rendered the frame is the old screen, so a paint in
        // between never shows uninitialised pixels.
        std::lock_guard<std::recursive_mutex> g(FrameBitmapLock);
        CopyImage(FrameBitmap, old);
        FrameContent = ScreenContent();
    }
    {
        std::lock_guard<std::recursive_mutex> g(OldScreenLock);
        OldScreen = std::move(old);
    }
    // Nothing of an earlier transition is left to paint: each frame marks what it changed.
    HandOff.Reset();
    FProgress.store(Reverse() ? 100 : 0);
    DoStart(NewPicture, OldScreen);
}

void TCustomImageShow::Animate()
{
    if (FThreaded) {
        TAnimationTarget &target = *this;
        AnimThread = std::make_unique<TAnimateThread>(target, HandOff, FThreadPriority);
        AnimThread->Start();
    } else {
        AnimateLoop();
    }
}

int TCustomImageShow::NextProgress() const
{
    const int p = Progress(), s = Step();
    if (Reverse()) return p > s ? p - s : 0;
    return p < 100 - s ? p + s : 100;
}

bool TCustomImageShow::EndReached() const { return Reverse() ? Progress() == 0 : Progress() == 100; }

void TCustomImageShow::AnimateLoop()
{
    QPointer<TCustomImageShow> self(this);
    const unsigned generation = Generation;
    auto interrupted = [&] { return !self || !Busy() || Generation != generation || Manual(); };
    bool done = false;
    for (;;) {
        QElapsedTimer clock;
        clock.start();
        SetProgress(NextProgress());
        if (interrupted()) return;
        if (EndReached()) {
            done = true;
            break;
        }
        // Serve the application's events until more than Delay milliseconds have passed.
        while (!interrupted()) {
            const qint64 elapsed = clock.elapsed();
            if (elapsed > Delay()) break;
            QEventLoop wait;
            QTimer timer;
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, &wait, &QEventLoop::quit);
            timer.start(int(Delay() - elapsed + 1));
            QEventLoop *outer = LoopWait;
            LoopWait = &wait;
            wait.exec();
            if (!self) return; // destroyed by a handler; nothing of it may be touched
            LoopWait = outer;
        }
        if (interrupted()) return;
    }
    if (done) FinishTransition();
}

void TCustomImageShow::Stop()
{
    if (!Busy() || Stopping) return;
    Stopping = true;
    try {
        if (LoopWait) LoopWait->quit();
        // With a thread, its end handler finishes the transition (Stopping is set). Its
        // OnStop handler may already have started the next transition: that one stays.
        const unsigned generation = Generation;
        const bool hadThread = StopThread();
        if ((Manual() || !hadThread) && Busy() && Generation == generation) FinishTransition();
    } catch (...) {
        Stopping = false;
        throw;
    }
    Stopping = false;
}

bool TCustomImageShow::StopThread()
{
    if (!AnimThread) return false;
    AnimThread->Halt(); // a step waiting for the previous paint wakes and sees the request
    // The worker never waits for the GUI thread except through FrameEvent (just signalled):
    // it posts its paint requests and its end event. Joining it here cannot block on a
    // paint request that this thread would have to serve.
    AnimThread->WaitFor();
    // Its end event is in the queue (the body posts it last); take it out and handle it now.
    QCoreApplication::removePostedEvents(this, WM_ANIMATIONDONE);
    AnimationDone();
    return true;
}

void TCustomImageShow::AnimationDone()
{
    // An end event of a thread that was already handled (or of none still running) is stale.
    if (!AnimThread || !AnimThread->Finished.load()) return;
    AnimThread->WaitFor();
    const std::exception_ptr error = AnimThread->Error;
    AnimThread.reset();
    // A frame that failed was never handed over, so no paint will signal the event that
    // the next transition's thread waits on first.
    if (error) HandOff.FrameEvent.SetEvent();
    if (Stopping || !Manual()) FinishTransition();
    if (error && !Destroying) DoError(error);
}

void TCustomImageShow::FinishTransition()
{
    if (!Busy()) return;
    FBusy.store(false);
    ReleaseTransitionBitmaps();
    if (LoopWait) LoopWait->quit();
    if (Destroying) return;
    // The stop is over for this transition: a handler that starts the next one with
    // Execute gets it animated, not left prepared.
    const bool stopped = Stopping;
    Stopping = false;
    if (!stopped) DoComplete();
    DoStop();
}

void TCustomImageShow::Clear()
{
    if (Busy() || FrameEmpty()) return;
    {
        std::lock_guard<std::recursive_mutex> g(FrameBitmapLock);
        FrameBitmap = QImage();
        FrameSize = QSize();
    }
    update();
}

// ---- frames -----------------------------------------------------------------------------

void TCustomImageShow::RenderFrame()
{
    std::lock_guard<std::recursive_mutex> pictureLock(NewPictureLock);
    std::lock_guard<std::recursive_mutex> frameLock(FrameBitmapLock);
    std::lock_guard<std::recursive_mutex> oldLock(OldScreenLock);
    const QRect R(0, 0, PicWidth, PicHeight);
    const int progress = Progress(), style = Style();
    // Double-buffered, the frame goes into the spare, unless the frame before is still
    // waiting to be shown: then the spare is on screen and the new frame replaces the other.
    const bool swap = DoubleBuffered && !FrameAhead;
    QImage &screen = swap ? SpareFrame : FrameBitmap;
    ScreenContent &content = swap ? SpareContent : FrameContent;
    // What the frame before drew (FrameBitmap's part), taken before content changes.
    const QRect before = FrameContent.Touched.boundingRect();
    QRect drawn = R;
    // A host's handler may look at the frame and draw anywhere: it gets the old screen
    // restored whole, and all of the frame counts as drawn.
    const bool custom = style == 0 && progress > 0 && progress < 100;
    if (OnBeforeNewFrame || OnAfterNewFrame || custom) {
        ClipAndDraw(screen, OldScreen, content.Touched);
        DoBeforeNewFrame(NewPicture, screen);
        if (custom)
            DoCustomDraw(NewPicture, screen);
        else
            drawn = DrawEffectFrame(screen, NewPicture, style, Step(), progress);
        DoAfterNewFrame(NewPicture, screen);
        if (OnBeforeNewFrame || OnAfterNewFrame) drawn = R;
        content = {RectRegion(drawn), EffectRegion()};
    } else {
        // Only what was drawn on this bitmap before needs the old screen back, and only
        // where this frame does not draw over it whole.
        drawn = DrawEffectFrame(screen, NewPicture, style, Step(), progress, OldScreen, content);
    }
    // The frame differs from the one before only where either of them was drawn. A frame
    // like the one before is still painted (one pixel): the animation paces on paints.
    const QRect changed = drawn | before;
    HandOff.MarkDirty(changed.isEmpty() ? QRect(0, 0, 1, 1) & R : changed);
    if (swap) {
        FrameBitmap.swap(SpareFrame);
        std::swap(FrameContent, SpareContent);
        std::swap(SharedFrame, SharedSpare);
    }
    FrameAhead = DoubleBuffered;
}

void TCustomImageShow::PaintFramePending()
{
    const QRect r = HandOff.TakeDirty();
    const unsigned paintsBefore = PaintCount;
    if (!r.isEmpty() && !Painting && isVisible()) {
        const QRegion target = BackBufferOffScreen ? QRegion(rect()) : ChangedArea(MapFrameRect(r));
        if (!target.isEmpty() && !PutOnWindow(target)) {
            {
                // The toolkit paints the newest frame, which is on screen from now on.
                std::lock_guard<std::recursive_mutex> g(FrameBitmapLock);
                FrameAhead = false;
            }
            repaint(target);
        }
    }
    // The paint signalled FrameEvent, and the worker may already be rendering the next
    // frame: signalling again would let it render the one after that before this one is
    // painted, and clearing FrameAhead now would take that frame for one on screen. When
    // nothing could be painted (hidden, not exposed, or nothing changed), the next frame
    // follows this one all the same, and the animation must still go on.
    if (PaintCount == paintsBefore) {
        {
            std::lock_guard<std::recursive_mutex> g(FrameBitmapLock);
            FrameAhead = false;
        }
        HandOff.FrameEvent.SetEvent();
    }
}

bool TCustomImageShow::PutOnWindow(const QRegion &region)
{
    // The toolkit paints until the window has shown BackBuffer whole once.
    if (!SharedBack || BackBufferOffScreen) return false;
    const QRect area = region.boundingRect();
    QWidget *host = internalWinId() ? this : nativeParentWidget();
    if (!host || !UncoveredOnWindow(area, host)) return false;
    const WId window = host->winId();
    {
        std::lock_guard<std::recursive_mutex> frameLock(FrameBitmapLock);
        std::lock_guard<std::recursive_mutex> backLock(BackBufferLock);
        if (DoubleBuffered) {
            // Straight from the frame; BackBuffer follows when something reads it.
            const QRect frame(FPicRect.topLeft(), FrameBitmap.size());
            if (!frame.contains(area) || FrameBitmap.constBits() != SharedFrame->bits() || !SharedFrame->suits(window))
                return false;
            for (const QRect &part : region)
                SharedFrame->put(window, part.translated(-FPicRect.topLeft()), mapTo(host, part.topLeft()));
            BackBufferLag |= area;
            // On screen now, before FrameEvent below lets the worker render the next frame.
            FrameAhead = false;
            // The next frame is rendered into the spare: the server must be done with it.
            SharedSpare->waitRead();
        } else {
            // A BackBuffer that was ever shared by value has become a copy of its own.
            if (BackBuffer.constBits() != SharedBack->bits() || !SharedBack->suits(window)) return false;
            ComposeBackBuffer(area);
            for (const QRect &part : region) SharedBack->put(window, part, mapTo(host, part.topLeft()));
        }
    }
    if (QWindow *w = host->windowHandle(); w != ExposeWatch) {
        if (ExposeWatch) ExposeWatch->removeEventFilter(this);
        ExposeWatch = w;
        if (w) w->installEventFilter(this);
    }
    StoreStale = true;
    ++PaintCount;
    HandOff.FrameEvent.SetEvent();
    return true;
}

bool TCustomImageShow::UncoveredOnWindow(const QRect &area, const QWidget *host) const
{
    const QWindow *window = host->windowHandle();
    if (!window || !window->isExposed() || !isVisible() || !updatesEnabled() || devicePixelRatioF() != 1.0)
        return false;
    for (const QObject *o : children())
        if (auto *w = qobject_cast<const QWidget *>(o);
            w && !w->isWindow() && w->isVisible() && w->geometry().intersects(area))
            return false;
    // Siblings later in their parent's list lie above: the control's, and its parents' up
    // to the native window.
    for (const QWidget *w = this; w != host; w = w->parentWidget()) {
        if (w->graphicsEffect()) return false;
        const QObjectList &siblings = w->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(w)) + 1; i < siblings.size(); ++i)
            if (auto *s = qobject_cast<const QWidget *>(siblings[i]);
                s && !s->isWindow() && s->isVisible() && s->geometry().intersects(w->geometry()))
                return false;
    }
    // The parents must not cut any of it off.
    return QRegion(area).subtracted(visibleRegion()).isEmpty();
}

QRegion TCustomImageShow::ChangedArea(const QRect &target)
{
    // A stretched frame does not map pixel for pixel onto BackBuffer.
    if (FStretch || target.isEmpty()) return target;
    std::lock_guard<std::recursive_mutex> frameLock(FrameBitmapLock);
    std::lock_guard<std::recursive_mutex> backLock(BackBufferLock);
    if (!FrameAhead) SyncBackBuffer();
    const QRect area = target & BackBuffer.rect() & QRect(FPicRect.topLeft(), FrameBitmap.size());
    if (area.isEmpty() || FrameBitmap.format() != BackBuffer.format()) return target;
    // The box (window coordinates) of the pixels that differ from what the window shows.
    // Columns l..r already hold a difference; a span that differs only widens them where
    // it differs outside, so only its margins are scanned (memcmp passes over an equal
    // margin far faster than a loop over its pixels).
    struct Box {
        int top = -1, bottom = -1, l, r;
        QRect rect() const { return top < 0 ? QRect() : QRect(QPoint(l, top), QPoint(r, bottom)); }
    };
    // Compares columns a..b-1 of row y; shown[i] and frame[i] are the pixels of column a + i.
    auto compare = [](Box &box, int y, const quint32 *shown, const quint32 *frame, int a, int b) {
        if (std::memcmp(shown, frame, size_t(b - a) * 4) == 0) return;
        int &l = box.l, &r = box.r;
        if (const int e = std::min(b, l); a < e && std::memcmp(shown, frame, size_t(e - a) * 4) != 0)
            for (int x = a; x < e; ++x)
                if (shown[x - a] != frame[x - a]) {
                    l = x;
                    break;
                }
        if (const int st = std::max(a, r + 1);
            st < b && std::memcmp(shown + (st - a), frame + (st - a), size_t(b - st) * 4) != 0)
            for (int x = b - 1; x >= st; --x)
                if (shown[x - a] != frame[x - a]) {
                    r = x;
                    break;
                }
        box.top = box.top < 0 ? y : box.top;
        box.bottom = y;
    };
    auto frameRow = [&](int y) {
        return reinterpret_cast<const quint32 *>(FrameBitmap.constScanLine(y - FPicRect.top()));
    };
    QRegion changed;
    if (FrameAhead) {
        // The window shows the spare. Both frames hold the old screen outside what they
        // wrote, and both hold the new picture where each holds it, so only the rest of
        // what they wrote can differ.
        const QPoint at = FPicRect.topLeft();
        const QRect frameArea = area.translated(-at);
        EffectRegion differ = MayDiffer(FrameContent, SpareContent);
        if (!frameArea.contains(differ.boundingRect())) differ = differ.intersected(RectRegion(frameArea));
        // Parts of the frame far apart are boxed apart, so that the X server copies only
        // around what changed: the rows go in stripes, and in each stripe the columns the
        // region reaches in clusters.
        constexpr int kStripe = 64, kGap = 64, kMaxClusters = 4, kMaxSpans = 1024;
        const auto &bands = differ.bands();
        const auto &spans = differ.spans();
        std::vector<RegionSpan> clusters;
        std::vector<int> starts;
        size_t first = 0;   // the first band not boxed to its bottom yet
        int next = INT_MIN; // the rows above it are boxed
        while (first < bands.size()) {
            const int stripeTop = int(FloorDiv(std::max(bands[first].top, next), kStripe)) * kStripe;
            const int stripeEnd = stripeTop + kStripe;
            auto inStripe = [&](size_t b) { return b < bands.size() && bands[b].top < stripeEnd; };
            // The columns reached, by blocks of kGap: runs of reached blocks are clusters.
            // Each span adds one where its blocks start and takes it off after them. A
            // stripe of very many spans is one cluster: they reach everywhere anyway.
            int count = 0;
            for (size_t b = first; inStripe(b); ++b) count += bands[b].count;
            starts.assign(size_t(frameArea.width() + kGap - 1) / kGap + 1, 0);
            for (size_t b = first; inStripe(b) && count <= kMaxSpans; ++b)
                for (int i = bands[b].first; i < bands[b].first + bands[b].count; ++i) {
                    const RegionSpan &span = spans[size_t(i)];
                    ++starts[size_t(span.left - frameArea.left()) / kGap];
                    --starts[size_t(span.right - 1 - frameArea.left()) / kGap + 1];
                }
            clusters.clear();
            int depth = 0;
            for (size_t k = 0; k < starts.size(); ++k) {
                const bool before = depth > 0;
                depth += starts[k];
                if (!before && depth > 0)
                    clusters.push_back({frameArea.left() + int(k) * kGap, 0});
                else if (before && depth == 0)
                    clusters.back().right = frameArea.left() + int(k) * kGap;
            }
            if (count > kMaxSpans || clusters.size() > size_t(kMaxClusters))
                clusters = {{frameArea.left(), frameArea.left() + frameArea.width()}};
            for (const RegionSpan &cluster : clusters) {
                Box box{-1, -1, cluster.right + at.x(), cluster.left + at.x() - 1};
                for (size_t b = first; inStripe(b); ++b) {
                    const RegionBand &band = bands[b];
                    for (int fy = std::max(band.top, stripeTop); fy < std::min(band.bottom, stripeEnd); ++fy) {
                        const int y = fy + at.y();
                        const auto *shownRow = reinterpret_cast<const quint32 *>(SpareFrame.constScanLine(fy));
                        const quint32 *row = frameRow(y);
                        for (int i = band.first; i < band.first + band.count; ++i) {
                            int left = spans[size_t(i)].left, right = spans[size_t(i)].right;
                            if (clusters.size() > 1) {
                                left = std::max(left, cluster.left);
                                right = std::min(right, cluster.right);
                            }
                            if (left < right)
                                compare(box, y, shownRow + left, row + left, left + at.x(), right + at.x());
                        }
                    }
                }
                changed += box.rect();
            }
            // A band that reaches past the stripe is taken up again in the next one.
            next = stripeEnd;
            while (first < bands.size() && bands[first].bottom <= stripeEnd) ++first;
        }
    } else {
        Box box{-1, -1, area.right() + 1, area.left() - 1};
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto *shown = reinterpret_cast<const quint32 *>(BackBuffer.constScanLine(y)) + area.left();
            const quint32 *frame = frameRow(y) + (area.left() - FPicRect.left());
            compare(box, y, shown, frame, area.left(), area.right() + 1);
        }
        changed = box.rect();
    }
    // A frame that shows what is on screen is still painted (one pixel): the animation
    // paces on paints.
    if (changed.isEmpty()) return QRect(area.topLeft(), QSize(1, 1));
    return changed;
}

void TCustomImageShow::EnsureBackBufferSize()
{
    std::lock_guard<std::recursive_mutex> frameLock(FrameBitmapLock);
    std::lock_guard<std::recursive_mutex> g(BackBufferLock);
    if (BackBuffer.size() == size()) return;
    SyncBackBuffer();
    if (width() <= 0 || height() <= 0) {
        if (SharedBack) SharedBack->waitRead();
        BackBuffer = QImage();
        SharedBack.reset();
        return;
    }
    // The last screen shown stays in the top-left corner; new area shows Color. Where the X
    // server can read our memory, BackBuffer lives in memory shared with it.
    std::unique_ptr<XShmImage> shared = XShmImage::create(size());
    QImage resized = shared ? shared->image() : QImage(size(), FrameFormat);
    resized.fill(FColor);
    if (!BackBuffer.isNull()) {
        QPainter p(&resized);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, BackBuffer);
    }
    if (SharedBack) SharedBack->waitRead();
    BackBuffer = std::move(resized);
    SharedBack = std::move(shared);
    BackBufferOffScreen = true;
}

void TCustomImageShow::Paint()
{
    const QRect area = PaintArea & rect();
    EnsureBackBufferSize();
    SyncBackBuffer();
    std::lock_guard<std::recursive_mutex> frameLock(FrameBitmapLock);
    std::lock_guard<std::recursive_mutex> backLock(BackBufferLock);
    if (BackBuffer.isNull() || area.isEmpty()) return;
    ComposeBackBuffer(area);
    QPainter window(this);
    window.setCompositionMode(QPainter::CompositionMode_Source);
    window.drawImage(area.topLeft(), BackBuffer, area);
    if (area == rect()) BackBufferOffScreen = false;
}

void TCustomImageShow::ComposeBackBuffer(const QRect &area)
{
    // The X server may still be reading the last screen put on the window.
    if (SharedBack) SharedBack->waitRead();
    ComposeWindow(BackBuffer, area);
}

void TCustomImageShow::SyncBackBuffer()
{
    std::lock_guard<std::recursive_mutex> frameLock(FrameBitmapLock);
    std::lock_guard<std::recursive_mutex> backLock(BackBufferLock);
    const QRect lag = BackBufferLag;
    BackBufferLag = QRect();
    if (!lag.isEmpty() && !BackBuffer.isNull()) ComposeBackBuffer(lag);
}

void TCustomImageShow::ComposeWindow(QImage &Canvas, const QRect &area) const
{
    // Only the area asked for is composed: the rest of the canvas already is what the
    // window shows.
    const QRect R = rect();
    const QImage &frame = ScreenFrame();
    QPainter canvas(&Canvas);
    QRect target;
    if (!frame.isNull())
        target = !FStretch ? QRect(FPicRect.topLeft(), frame.size()) : (FStretchFine ? FitRect(FPicRect, R) : R);
    // The frame is opaque, so the background is only needed around it.
    const QRegion around = QRegion(area).subtracted(QRegion(target));
    if (!around.isEmpty()) {
        canvas.setClipRegion(around);
        const_cast<TCustomImageShow *>(this)->PaintBackground(canvas, R);
    }
    if (!frame.isNull()) {
        canvas.setClipRect(area);
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        if (!FStretch)
            canvas.drawImage(target.topLeft(), frame);
        else
            canvas.drawImage(target, frame);
    }
}

void TCustomImageShow::PaintBackground(QPainter &Canvas, const QRect &R)
{
    Canvas.fillRect(R, FColor);
    if (FBgPicture.isNull()) return;
    const int gw = FBgPicture.width(), gh = FBgPicture.height();
    switch (FBgMode) {
    case bmTiled: {
        // Copies at R.topLeft + (j*gw, i*gh) for i in 0..height div gh, j in 0..width div
        // gw: one more row and column than fit whole. A texture fill draws the same pixels.
        const QRect tiles(R.left(), R.top(), (R.width() / gw + 1) * gw, (R.height() / gh + 1) * gh);
        Canvas.save();
        Canvas.setBrushOrigin(R.topLeft());
        Canvas.fillRect(tiles, QBrush(FBgPicture));
        Canvas.restore();
        break;
    }
    case bmStretched: Canvas.drawImage(R, FBgPicture); break;
    case bmCentered: Canvas.drawImage((R.width() - gw) / 2, (R.height() - gh) / 2, FBgPicture); break;
    case bmNone: break;
    }
}

// ---- Qt events --------------------------------------------------------------------------

void TCustomImageShow::PostToGui(QEvent::Type type)
{
    QEvent *e = new QEvent(type);
    NUVIRA_HANDOFF_RELEASE(&PostMark);
    QCoreApplication::postEvent(this, e);
}

bool TCustomImageShow::event(QEvent *e)
{
    NUVIRA_HANDOFF_ACQUIRE(&PostMark);
    if (e->type() == WM_ANIMATIONDONE) {
        AnimationDone();
        return true;
    }
    if (e->type() == WM_FRAMEREADY) {
        PaintFramePending();
        return true;
    }
    if (e->type() == QEvent::ParentChange && FAlign != alNone) SetAlign(FAlign);
    return QWidget::event(e);
}

void TCustomImageShow::paintEvent(QPaintEvent *e)
{
    if (Painting) return;
    Painting = true;
    struct Done {
        TCustomImageShow *self;
        ~Done()
        {
            ++self->PaintCount;
            self->HandOff.FrameEvent.SetEvent();
            self->Painting = false;
        }
    } done{this};
    PaintArea = e->rect();
    Paint();
    PaintArea = rect();
    FirstPaintPending = false;
}

void TCustomImageShow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    EnsureBackBufferSize();
    // Placed also when Picture was cleared after the last transition (see SetCenter).
    CalcPicRect();
    UpdateIfShowingFrame();
}

void TCustomImageShow::enterEvent(QEnterEvent *e)
{
    QWidget::enterEvent(e);
    if (OnMouseEnter) OnMouseEnter(this);
}

void TCustomImageShow::leaveEvent(QEvent *e)
{
    QWidget::leaveEvent(e);
    if (OnMouseLeave) OnMouseLeave(this);
}

// ---- events -----------------------------------------------------------------------------

void TCustomImageShow::DoChange()
{
    if (OnChange) OnChange(this);
}

void TCustomImageShow::DoProgress()
{
    if (OnProgress) OnProgress(this);
}

void TCustomImageShow::DoCustomDraw(const QImage &Picture, QImage &Screen)
{
    if (OnCustomDraw) OnCustomDraw(this, Picture, Screen);
}

void TCustomImageShow::DoBeforeNewFrame(const QImage &Picture, QImage &Screen)
{
    if (OnBeforeNewFrame) OnBeforeNewFrame(this, Picture, Screen);
}

void TCustomImageShow::DoAfterNewFrame(const QImage &Picture, QImage &Screen)
{
    if (OnAfterNewFrame) OnAfterNewFrame(this, Picture, Screen);
}

void TCustomImageShow::DoComplete()
{
    if (OnComplete) OnComplete(this);
}

void TCustomImageShow::DoStart(const QImage &Picture, QImage &Screen)
{
    if (OnStart) OnStart(this, Picture, Screen);
}

void TCustomImageShow::DoStop()
{
    if (OnStop) OnStop(this);
}

void TCustomImageShow::DoError(std::exception_ptr Error)
{
    if (OnError) {
        OnError(this, Error);
        return;
    }
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception &e) {
        qWarning("A transition effect failed: %s", e.what());
    } catch (...) {
        qWarning("A transition effect failed");
    }
}
