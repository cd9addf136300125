#pragma once
// The geometry of the picture show control as plain functions of what it depends on: where
// the control goes in its parent (Align) and what size AutoSize gives it, where the frame
// lies in the window (at its corner or centred, at its own size, stretched or fitted), how a
// part of the frame maps onto the window, where the background picture goes, and which part
// of the window's picture becomes the old screen of a transition.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include <optional>

// How BgPicture is drawn behind the frame.
enum TBackgroundMode { bmNone, bmTiled, bmStretched, bmCentered };

// Placement of the control inside its parent, kept up to date when the parent is resized.
// alCustom behaves like alNone for placement but lets AutoSize change both dimensions.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

// The size a picture takes in the window: its pixels over its device pixel ratio.
QSize WindowSize(const QImage &Picture);
// The pixels that R covers at Ratio pixels a unit.
QRect ScaledOut(const QRect &R, qreal Ratio);
// The largest rectangle with A's proportions centred in B; A without area gives B's centre.
QRect FitRect(const QRect &A, const QRect &B);

// The control's geometry under Align in a parent of size Parent, the control being Current
// now; nothing when Align does not place it (alNone, alCustom).
std::optional<QRect> AlignedGeometry(TAlign Align, const QSize &Parent, const QRect &Current);
// The control's size once AutoSize fitted it to a picture taking Picture in the window: the
// sides that Align leaves free take the picture's, the others stay as in Current.
QSize AutoSizedClient(TAlign Align, const QSize &Current, const QSize &Picture);

// The frame's place at its own size Frame in a client area of size Client: its top-left
// corner, or with Center its middle.
QRect PlaceFrame(const QSize &Frame, const QSize &Client, bool Center);

// Where the frame lies in the window.
struct FrameLayout {
    QRect Client;      // the control's client area
    QRect PicRect;     // the frame's place at its own size
    qreal Scale = 1.0; // pixels of the frame to a pixel of the window
    bool Stretch = false;
    bool StretchFine = false;
};
// The rectangle a frame taking Size in the window covers: Size at PicRect's corner, or with
// Stretch the client area (with StretchFine, the largest part of it with PicRect's
// proportions).
QRect FrameTarget(const FrameLayout &Layout, const QSize &Size);
// A rectangle of the frame (its pixels) in the window; nothing for an empty one or a
// stretched frame without a place.
QRect MapFrameRect(const FrameLayout &Layout, const QRect &FrameRect);

// What a background picture of size Picture covers in R: the tiles from R's corner (one more
// row and column than fit whole), R itself stretched, or the picture at its size centred by
// R's size (R's offset left out); nothing without a mode or a picture.
QRect BackgroundArea(TBackgroundMode Mode, const QRect &R, const QSize &Picture);

// Draws the old screen of a transition into Old (the frame's size and format; a bitmap of
// an earlier transition may be reused, so every pixel is written), taken from Window (the
// window's picture; null when there is none) where the frame's place Source (in Window's
// pixels) lies on it: one to one when Source has the frame's size, else scaled. Color fills
// what Window does not give.
void DrawOldScreen(QImage &Old, const QImage *Window, const QRect &Source, const QColor &Color);
