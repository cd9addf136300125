#include "effects/ImageShow.h"

#include "effects/EffectPrimitives.h"
#include "effects/FrameChanges.h"
#include "effects/FramePresenter.h"
#include "effects/ShowEffect.h"
#include "platform/PictureFile.h"

#include <QEnterEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>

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
                                                 [this](const QSize &size) { return Presenter->newSurface(size); })),
      Cycle(std::make_unique<TTransitionCycle>(*Engine, *this, WM_ANIMATIONDONE, CycleClient()))
{
    // The control paints every pixel of its client area itself, from BackBuffer.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    FColor = palette().color(QPalette::Base);
    resize(100, 100);
}

TCustomImageShow::~TCustomImageShow()
{
    // A running transition ends without events, while all of the control still exists.
    Cycle.reset();
    if (AlignParent) AlignParent->removeEventFilter(this);
}

TTransitionClient TCustomImageShow::CycleClient()
{
    TTransitionClient client;
    client.Prepare = [this] { return PrepareTransition(); };
    client.Started = [this] { DoStart(Engine->NewPicture(), Engine->OldScreen()); };
    client.Hooks = [this] { return Hooks(); };
    client.ShowFrame = [this] { PaintFramePending(); };
    client.Progressed = [this] {
        if (OnProgress) OnProgress(this);
    };
    client.Completed = [this] { DoComplete(); };
    client.Stopped = [this] { DoStop(); };
    client.Failed = [this](std::exception_ptr error) { DoError(error); };
    return client;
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
    if (!FPicture.isNull()) Cycle->Execute();
}

void TCustomImageShow::Stop() { Cycle->Stop(); }

// Asks for a repaint when a frame is on show and no paint is under way.
void TCustomImageShow::UpdateIfShowingFrame()
{
    if (!FrameEmpty() && !Painting) update();
}

TTransitionStart TCustomImageShow::PrepareTransition()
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
    // In place, the old screen is the frame on screen: the last picture itself where the
    // frame holds it whole, shared rather than copied.
    QImage old = inPlace ? Engine->ShownPicture() : QImage();
    if (old.isNull()) {
        old = Engine->OldScreenBitmap(whole.size());
        if (inPlace) CopyImage(old, shown->image());
    }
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
    return {std::move(old), std::move(picture), !FStretch && Presenter->putsPastToolkit(), inPlace};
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
        Cycle->AnimationDone();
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
