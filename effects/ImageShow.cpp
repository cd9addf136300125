#include "effects/ImageShow.h"

#include "effects/EffectPrimitives.h"
#include "effects/FrameChanges.h"
#include "effects/FramePresenter.h"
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

#include <algorithm>
#include <utility>

namespace {

constexpr QImage::Format FrameFormat = QImage::Format_RGB32;

// The image's pixels, addressed as such by a painter whatever the image's device pixel
// ratio: for reading while the image stays as it is, without a copy.
QImage PixelView(const QImage &image)
{
    return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
}

} // namespace

// ---- TCustomImageShow: life -------------------------------------------------------------

TCustomImageShow::TCustomImageShow(QWidget *parent)
    : QWidget(parent), Presenter(TFramePresenter::create(*this)),
      Engine(std::make_unique<TTransitionEngine>(*this, WM_FRAMEREADY, WM_ANIMATIONDONE,
                                                 [this](const QSize &size) { return Presenter->newSurface(size); }))
{
    // The control paints every pixel of its client area itself, from BackBuffer.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    FColor = palette().color(QPalette::Base);
    resize(100, 100);
}

TCustomImageShow::~TCustomImageShow()
{
    // A running transition ends without events; the worker calls nothing of the control
    // but the handlers it was given.
    Engine->Halt();
    if (LoopWait) LoopWait->quit();
    if (AlignParent) AlignParent->removeEventFilter(this);
}

// ---- properties -------------------------------------------------------------------------

void TCustomImageShow::SetStyle(int value)
{
    if (value < 0 || value > MaxStyle) return;
    Engine->Settings.Style.store(value);
}

QString TCustomImageShow::StyleName() const { return EffectNameOf(Style()); }

void TCustomImageShow::SetStyleName(const QString &value)
{
    if (const auto number = EffectNumberOf(value)) SetStyle(*number);
}

void TCustomImageShow::SetStep(int value) { Engine->Settings.Step.store(std::clamp(value, 1, 100)); }

void TCustomImageShow::SetDelay(int value) { Engine->Settings.Delay.store(std::clamp(value, 0, 65535)); }

void TCustomImageShow::SetManual(bool value)
{
    if (value == Manual()) return;
    FManual = value;
    if (value && LoopWait) LoopWait->quit();
    StopThread();
    if (!Busy())
        Engine->SetProgress(Reverse() ? 100 : 0);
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
    if (const QWidget *p = parentWidget())
        if (const auto r = AlignedGeometry(FAlign, p->size(), geometry())) setGeometry(*r);
}

bool TCustomImageShow::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == AlignParent && e->type() == QEvent::Resize) ApplyAlign();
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
    if (!FPicture.isNull() && FAutoSize) AdjustClientSize();
    DoChange();
}

TFrameHooks TCustomImageShow::Hooks()
{
    auto bind = [this](const TCustomDrawEvent &handler) -> TFrameHooks::Draw {
        if (!handler) return nullptr;
        return [handler, self = this](const QImage &Picture, QImage &Screen) { handler(self, Picture, Screen); };
    };
    TFrameHooks hooks{bind(OnBeforeNewFrame), bind(OnCustomDraw), bind(OnAfterNewFrame), nullptr};
    if (OnProgress) hooks.Progress = [handler = OnProgress, self = this] { handler(self); };
    return hooks;
}

void TCustomImageShow::SetProgress(int value)
{
    if (!Busy()) return;
    // The frame is rendered here: a running worker pauses for it, and goes on from it.
    const bool paused = Engine->Running();
    if (paused) {
        Engine->Halt();
        QCoreApplication::removePostedEvents(this, WM_ANIMATIONDONE);
        std::exception_ptr error;
        if (Engine->TakeEnd(error) && error) {
            // Its last frame failed: the transition ends as with the error reported.
            FinishTransition();
            DoError(error);
            return;
        }
    }
    Engine->SetHooks(Hooks());
    if (Engine->Render(std::clamp(value, 0, 100))) {
        PaintFramePending();
        if (OnProgress) OnProgress(this);
    }
    if (paused) Animate();
}

// ---- geometry ---------------------------------------------------------------------------

void TCustomImageShow::CalcPicRect()
{
    if (!FrameSize.isEmpty()) FPicRect = PlaceFrame(FrameSize, size(), FCenter);
}

void TCustomImageShow::AdjustClientSize()
{
    if (FPicture.isNull() || FAlign == alClient) return;
    resize(AutoSizedClient(FAlign, size(), WindowSize(FPicture)));
    ApplyAlign();
}

QRect TCustomImageShow::MapFrameRect(const QRect &frameRect) const { return ::MapFrameRect(Layout(), frameRect); }

QImage TCustomImageShow::FrameSnapshot() const { return Engine->Snapshot(); }

QImage TCustomImageShow::BackBufferSnapshot() const
{
    if (!BackBuffer) return QImage();
    QImage copy = BackBuffer->image().copy();
    // What the window shows, including frames put on it past BackBuffer.
    if (!BackBufferLag.isEmpty() && !copy.isNull())
        const_cast<TCustomImageShow *>(this)->ComposeWindow(copy, BackBufferLag);
    return copy;
}

bool TCustomImageShow::FrameEmpty() const { return FrameSize.isEmpty(); }

// ---- operations -------------------------------------------------------------------------

void TCustomImageShow::Execute()
{
    if (FPicture.isNull() || Busy()) return;
    Engine->SetBusy(true);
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
            Engine->Finish();
        }
        throw;
    }
}

// Asks for a repaint when a frame is on show and no paint is under way.
void TCustomImageShow::UpdateIfShowingFrame()
{
    if (!FrameEmpty() && !Painting) update();
}

void TCustomImageShow::PrepareTransition()
{
    // A frame of the same pixels in the place of the one on screen, pixel for pixel on a
    // window that shows BackBuffer and the frames alone: the frame on screen is the old
    // screen, and the engine starts from it. BackBuffer may then go on lagging behind the
    // window where frames were put on it past BackBuffer: the frames take the same place.
    const TSurface *shown = Engine->ShownFrame();
    const QRect placed = FPicRect;
    bool inPlace = shown && BackBuffer && !BackBufferOffScreen && !FirstPaintPending && FOverDraw && !FStretch &&
                   FrameScale == 1.0 && FPicture.devicePixelRatio() == 1.0 && BackBufferRatio() == 1.0 &&
                   shown->image().size() == FPicture.size() && FrameSize == FPicture.size() &&
                   placed.size() == FrameSize && BackBuffer->image().rect().contains(placed);
    // Otherwise BackBuffer becomes the old screen: it catches up with the screen while the
    // frame and its place are still those on screen.
    if (!inPlace) SyncBackBuffer();
    ++Generation;
    // The frame has the picture's pixels; it takes its size over its device pixel ratio in
    // the window.
    const QRect whole(QPoint(0, 0), FPicture.size());
    FrameSize = WindowSize(FPicture);
    FrameScale = FPicture.devicePixelRatio();
    CalcPicRect();
    if (inPlace && FPicRect != placed) {
        const QRect next = std::exchange(FPicRect, placed);
        SyncBackBuffer();
        FPicRect = next;
        inPlace = false;
    }
    const QRect S = FrameTarget(Layout(), FPicRect.size());

    EnsureBackBufferSize();
    QImage old = Engine->OldScreenBitmap(whole.size());
    if (inPlace) CopyImage(old, shown->image());
    if ((FirstPaintPending || !FOverDraw) && BackBuffer) {
        BackBuffer->waitRead();
        QPainter p(&BackBuffer->image());
        PaintBackground(p, rect());
        BackBufferOffScreen = true;
    }
    // The old screen is copied pixel for pixel, from S in BackBuffer's pixels.
    const QImage *back = BackBuffer ? &BackBuffer->image() : nullptr;
    const QImage backPixels = back && back->devicePixelRatio() != 1.0 ? PixelView(*back) : QImage();
    if (!backPixels.isNull()) back = &backPixels;
    if (!inPlace) DrawOldScreen(old, back, ScaledOut(S, back ? BackBuffer->image().devicePixelRatio() : 1.0), FColor);

    // Shared, not copied: the worker only reads it, and a later change of Picture on this
    // thread makes Picture a copy of its own first.
    QImage picture = FPicture.format() == FrameFormat ? FPicture : FPicture.convertToFormat(FrameFormat);
    if (picture.isNull()) {
        picture = QImage(whole.size(), FrameFormat);
        picture.fill(FColor);
        QPainter p(&picture);
        p.drawImage(0, 0, FPicture);
    }
    // The effects work in the frame's pixels.
    picture.setDevicePixelRatio(1.0);
    // Double-buffered where the X server copies frames straight from their bitmaps.
    StartRandom = FRandom;
    Engine->Start(std::move(old), std::move(picture), !FStretch && Presenter->putsPastToolkit(), FRandom, inPlace);
    DoStart(Engine->NewPicture(), Engine->OldScreen());
}

void TCustomImageShow::Animate()
{
    if (FThreaded) {
        Engine->SetHooks(Hooks());
        Engine->Run(FThreadPriority);
    } else {
        AnimateLoop();
    }
}

void TCustomImageShow::AnimateLoop()
{
    QPointer<TCustomImageShow> self(this);
    const unsigned generation = Generation;
    auto interrupted = [&] { return !self || !Busy() || Generation != generation || Manual(); };
    auto endReached = [&] { return Reverse() ? Progress() == 0 : Progress() == 100; };
    for (;;) {
        QElapsedTimer clock;
        clock.start();
        const int p = Progress(), s = Step();
        SetProgress(Reverse() ? (p > s ? p - s : 0) : (p < 100 - s ? p + s : 100));
        if (interrupted()) return;
        if (endReached()) break;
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
    FinishTransition();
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
    if (!Engine->Halt()) return false;
    // Its end event is in the queue (the worker posts it last); take it out and handle it
    // now.
    QCoreApplication::removePostedEvents(this, WM_ANIMATIONDONE);
    AnimationDone();
    return true;
}

void TCustomImageShow::AnimationDone()
{
    // An end event of a worker that was already handled (or of none) is stale.
    std::exception_ptr error;
    if (!Engine->TakeEnd(error)) return;
    if (Stopping || !Manual()) FinishTransition();
    if (error) DoError(error);
}

void TCustomImageShow::FinishTransition()
{
    if (!Busy()) return;
    Engine->Finish();
    if (FRandom == StartRandom) FRandom = Engine->RandomState();
    if (LoopWait) LoopWait->quit();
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
    Engine->Clear();
    FrameSize = QSize();
    update();
}

// ---- painting ---------------------------------------------------------------------------

void TCustomImageShow::PaintFramePending()
{
    const QRect r = Engine->TakeDirty();
    const unsigned paintsBefore = PaintCount;
    if (!r.isEmpty() && !Painting && isVisible()) {
        const QRegion target = BackBufferOffScreen ? QRegion(rect()) : ChangedArea(MapFrameRect(r));
        if (!target.isEmpty() && !PutOnWindow(target)) {
            // The toolkit paints the newest frame, which is on screen from now on, in one
            // box: Qt's raster engine draws through a clip of several on threads of its own.
            Engine->FrameShown();
            repaint(target.boundingRect());
        }
    }
    // The paint released the worker, which may already be rendering the next frame. When
    // nothing could be painted (hidden, not exposed, or nothing changed), the next frame
    // follows this one all the same, and the animation must still go on.
    if (PaintCount == paintsBefore && !r.isEmpty()) {
        Engine->FrameShown();
        Engine->Release();
    }
}

QRegion TCustomImageShow::ChangedArea(const QRect &target)
{
    // A stretched frame, or one of another pixel size, does not map pixel for pixel onto
    // BackBuffer.
    if (FStretch || target.isEmpty() || !BackBuffer || !Engine->FramePending() || FrameScale != 1.0 ||
        BackBufferRatio() != 1.0)
        return target;
    const QPoint at = FPicRect.topLeft();
    const QRect area = target & BackBuffer->image().rect() & QRect(at, FrameSize);
    if (area.isEmpty()) return target;
    QRegion changed;
    if (Engine->DoubleBuffered()) {
        changed = Engine->PendingChanges(area.translated(-at)).translated(at);
    } else {
        // The window shows BackBuffer, which catches up with the screen first.
        SyncBackBuffer();
        changed =
            ChangedBox(BackBuffer->image(), at, Engine->NewestFrame()->image(), area.translated(-at)).translated(at);
    }
    // A frame that shows what is on screen is still painted (one pixel): the animation
    // paces on paints.
    if (changed.isEmpty()) return QRect(area.topLeft(), QSize(1, 1));
    return changed;
}

bool TCustomImageShow::PutOnWindow(const QRegion &region)
{
    // The toolkit paints until the window has shown BackBuffer whole once. The server copies
    // a bitmap's pixels one to one onto the window's: not at another device pixel ratio.
    if (!BackBuffer || BackBufferOffScreen || BackBuffer->image().devicePixelRatio() != 1.0) return false;
    const QRect area = region.boundingRect();
    TSurface *frame = Engine->NewestFrame();
    if (Engine->DoubleBuffered() && FrameScale == 1.0 && QRect(FPicRect.topLeft(), FrameSize).contains(area) &&
        Presenter->canPut(*frame, area)) {
        // Straight from the frame; BackBuffer follows when something reads it.
        Presenter->put(*frame, region, FPicRect.topLeft());
        BackBufferLag |= area;
        Engine->FrameShown();
        // The next frame is rendered into the other: the server must be done with it.
        Engine->BackFrame()->waitRead();
    } else if (Presenter->canPut(*BackBuffer, area)) {
        Engine->FrameShown();
        BackBuffer->waitRead();
        ComposeWindow(BackBuffer->image(), area);
        Presenter->put(*BackBuffer, region, QPoint(0, 0));
    } else {
        return false;
    }
    ++PaintCount;
    Engine->Release();
    return true;
}

qreal TCustomImageShow::BackBufferRatio() const
{
    const qreal ratio = devicePixelRatioF();
    return ratio > 1.0 ? ratio : 1.0;
}

void TCustomImageShow::EnsureBackBufferSize()
{
    // At the screen's device pixels, where it has more than one to a window pixel.
    const qreal ratio = BackBufferRatio();
    const QSize pixels = ratio == 1.0 ? size() : size() * ratio;
    if (BackBuffer && BackBuffer->image().size() == pixels && BackBuffer->image().devicePixelRatio() == ratio) return;
    SyncBackBuffer();
    if (width() <= 0 || height() <= 0) {
        BackBuffer.reset();
        return;
    }
    // The last screen shown stays in the top-left corner; new area shows Color. Only the
    // toolkit paints one at a device pixel ratio: plain memory holds it.
    std::unique_ptr<TSurface> resized =
        ratio == 1.0 ? Presenter->newSurface(size()) : std::make_unique<TSurface>(QImage(pixels, FrameFormat));
    resized->image().setDevicePixelRatio(ratio);
    resized->image().fill(FColor);
    if (BackBuffer) {
        QPainter p(&resized->image());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, BackBuffer->image());
    }
    BackBuffer = std::move(resized);
    BackBufferOffScreen = true;
}

void TCustomImageShow::Paint()
{
    const QRect area = PaintArea & rect();
    EnsureBackBufferSize();
    SyncBackBuffer();
    if (!BackBuffer || area.isEmpty()) return;
    // The X server may still be reading the last screen put on the window.
    BackBuffer->waitRead();
    ComposeWindow(BackBuffer->image(), area);
    Presenter->paint(BackBuffer->image(), area);
    if (area == rect()) BackBufferOffScreen = false;
}

void TCustomImageShow::SyncBackBuffer()
{
    const QRect lag = std::exchange(BackBufferLag, QRect());
    if (lag.isEmpty() || !BackBuffer) return;
    BackBuffer->waitRead();
    ComposeWindow(BackBuffer->image(), lag);
}

void TCustomImageShow::ComposeWindow(QImage &Canvas, const QRect &area)
{
    // Only the area asked for is composed: the rest of the canvas already is what the
    // window shows.
    const TSurface *shown = Engine->ShownFrame();
    const QImage *frame = shown ? &shown->image() : nullptr;
    QPainter canvas(&Canvas);
    // A frame of other pixels than the window's takes FrameSize in it.
    const bool onePerPixel = FrameScale == 1.0;
    const QRect target = frame ? FrameTarget(Layout(), onePerPixel ? frame->size() : FrameSize) : QRect();
    // The frame is opaque, so the background is only needed around it.
    const QRegion around = QRegion(area).subtracted(QRegion(target));
    if (!around.isEmpty()) {
        canvas.setClipRegion(around);
        PaintBackground(canvas, rect());
    }
    if (frame) {
        const TTransitionEngine::FrameHold hold(*Engine);
        canvas.setClipRect(area);
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        // On a canvas of the frame's device pixel ratio, the frame's pixels land one to one
        // on the canvas's.
        if (!FStretch && onePerPixel)
            canvas.drawImage(target.topLeft(), *frame);
        else
            canvas.drawImage(target, *frame);
    }
}

void TCustomImageShow::PaintBackground(QPainter &Canvas, const QRect &R)
{
    Canvas.fillRect(R, FColor);
    const QRect at = BackgroundArea(FBgMode, R, FBgPicture.size());
    if (at.isEmpty()) return;
    if (FBgMode == bmTiled) {
        // A texture fill draws the same pixels as copies side by side from R's corner.
        Canvas.save();
        Canvas.setBrushOrigin(R.topLeft());
        Canvas.fillRect(at, QBrush(FBgPicture));
        Canvas.restore();
    } else if (FBgMode == bmStretched) {
        Canvas.drawImage(at, FBgPicture);
    } else {
        Canvas.drawImage(at.topLeft(), FBgPicture);
    }
}

// ---- Qt events --------------------------------------------------------------------------

bool TCustomImageShow::event(QEvent *e)
{
    // The event may come from the worker.
    Engine->Received();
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
            // The worker goes on once the frame it rendered last is on screen.
            self->Engine->Release();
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
