/*
 * Works out the control's geometry as stateless functions: a picture's size in the window,
 * rectangles scaled to device pixels or fitted to keep proportions, the control's place under
 * Align and AutoSize, where the frame lies and how its rectangles map onto the window, what the
 * background covers, and the old screen drawn from the window's picture. MapFrameRect builds on
 * ScaledOut and FrameTarget, and FrameTarget on FitRect.
 */
#include "effects/ShowLayout.h"

#include "effects/EffectMath.h"

#include <QPainter>

QSize WindowSize(const QImage &Picture)
{
    const qreal ratio = Picture.devicePixelRatio();
    // A 200x100 picture at ratio 2 takes 100x50; toSize rounds a fractional result.
    return ratio == 1.0 ? Picture.size() : (QSizeF(Picture.size()) / ratio).toSize();
}

QRect ScaledOut(const QRect &R, qreal Ratio)
{
    if (Ratio == 1.0) return R;
    // toAlignedRect takes the smallest whole-pixel rectangle that contains the scaled one, so
    // fractions grow outward: (1,1,1,1) at 1.5 spans 1.5..3 and becomes (1,1,2,2).
    return QRectF(R.x() * Ratio, R.y() * Ratio, R.width() * Ratio, R.height() * Ratio).toAlignedRect();
}

QRect FitRect(const QRect &A, const QRect &B)
{
    // A rectangle without area has no proportions to keep.
    if (A.width() <= 0 || A.height() <= 0) return QRect(B.left() + B.width() / 2, B.top() + B.height() / 2, 0, 0);
    int w, h;
    // When B is taller relative to A, its width limits the fit. A 4x3 into 100x100: 100/3 > 100/4,
    // so w=100 and h=MulDiv(3,100,4)=75, with a top offset of 12.
    if (double(B.height()) / A.height() > double(B.width()) / A.width()) {
        w = B.width();
        h = MulDiv(A.height(), B.width(), A.width());
    } else {
        w = MulDiv(A.width(), B.height(), A.height());
        h = B.height();
    }
    return QRect(B.left() + (B.width() - w) / 2, B.top() + (B.height() - h) / 2, w, h);
}

std::optional<QRect> AlignedGeometry(TAlign Align, const QSize &Parent, const QRect &Current)
{
    const int pw = Parent.width(), ph = Parent.height();
    switch (Align) {
    case alTop: return QRect(0, 0, pw, Current.height());
    case alBottom: return QRect(0, ph - Current.height(), pw, Current.height());
    case alLeft: return QRect(0, 0, Current.width(), ph);
    case alRight: return QRect(pw - Current.width(), 0, Current.width(), ph);
    case alClient: return QRect(0, 0, pw, ph);
    case alNone:
    case alCustom: break;
    }
    return std::nullopt;
}

QSize AutoSizedClient(TAlign Align, const QSize &Current, const QSize &Picture)
{
    QSize size = Current;
    if (Align == alNone || Align == alLeft || Align == alRight || Align == alCustom) size.setWidth(Picture.width());
    if (Align == alNone || Align == alTop || Align == alBottom || Align == alCustom) size.setHeight(Picture.height());
    return size;
}

QRect PlaceFrame(const QSize &Frame, const QSize &Client, bool Center)
{
    QRect r(QPoint(0, 0), Frame);
    // A frame larger than Client gets a negative offset, so its middle still lines up with the
    // client's.
    if (Center) r.translate((Client.width() - r.width()) / 2, (Client.height() - r.height()) / 2);
    return r;
}

QRect FrameTarget(const FrameLayout &Layout, const QSize &Size)
{
    if (!Layout.Stretch) return QRect(Layout.PicRect.topLeft(), Size);
    return Layout.StretchFine ? FitRect(Layout.PicRect, Layout.Client) : Layout.Client;
}

QRect MapFrameRect(const FrameLayout &Layout, const QRect &FrameRect)
{
    if (FrameRect.isEmpty()) return {};
    const QRect &P = Layout.PicRect;
    // In the window's pixels first.
    const QRect r = ScaledOut(FrameRect, 1.0 / Layout.Scale);
    if (Layout.Stretch) {
        if (P.width() <= 0 || P.height() <= 0) return {};
        const QRect T = FrameTarget(Layout, P.size());
        // Each edge is scaled from frame coordinates on its own, so two rectangles that share an
        // edge in the frame also share it in the window.
        const int left = T.left() + MulDiv(r.left(), T.width(), P.width());
        const int right = T.left() + MulDiv(r.left() + r.width(), T.width(), P.width());
        const int top = T.top() + MulDiv(r.top(), T.height(), P.height());
        const int bottom = T.top() + MulDiv(r.top() + r.height(), T.height(), P.height());
        return QRect(left, top, right - left, bottom - top);
    }
    // Unstretched, the mapped rectangle is clipped to the frame's place.
    return r.translated(P.topLeft()) & P;
}

QRect BackgroundArea(TBackgroundMode Mode, const QRect &R, const QSize &Picture)
{
    const int gw = Picture.width(), gh = Picture.height();
    if (gw <= 0 || gh <= 0) return {};
    switch (Mode) {
    case bmTiled:
        // Copies at R.topLeft + (j*gw, i*gh) for i in 0..height div gh, j in 0..width div gw.
        return QRect(R.left(), R.top(), (R.width() / gw + 1) * gw, (R.height() / gh + 1) * gh);
    case bmStretched:
        return R;
        // Centred by R's size alone, without R's own offset.
    case bmCentered: return QRect((R.width() - gw) / 2, (R.height() - gh) / 2, gw, gh);
    case bmNone: break;
    }
    return {};
}

void DrawOldScreen(QImage &Old, const QImage *Window, const QRect &Source, const QColor &Color)
{
    const QSize size = Old.size();
    const bool oneToOne = Source.size() == size;
    // Color shows where the window's picture does not cover the old screen. A one-to-one copy
    // of a Source that lies on it covers all of it.
    if (!Window || !oneToOne || !Window->rect().contains(Source)) Old.fill(Color);
    if (!Window || Source.isEmpty()) return;
    QPainter p(&Old);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (oneToOne) {
        // Only the part of Source that lies on the window's picture; the rest keeps Color.
        const QRect on = Source & Window->rect();
        // The target point is relative to Source's corner: a Source starting at x -10 puts the
        // window's column 0 at x 10 of Old.
        if (!on.isEmpty()) p.drawImage(on.topLeft() - Source.topLeft(), *Window, on);
    } else {
        p.drawImage(QRect(QPoint(0, 0), size), *Window, Source);
    }
}
