#pragma once
// Turns a source picture (JPEG, BMP, GIF) into a screen-sized JPEG: decoded, centred on a
// black canvas of the screen's size (shrunk when it does not fit, never enlarged), masked
// when the mask option is on, encoded as baseline colour JPEG at quality 80.
#include "platform/PictureFile.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// The hidden mask option: applied only when checked and a mask file is named.
struct MaskOption {
    bool checked = true; // chkMask starts checked
    QString maskFile;    // relative to the creator's folder; empty: no mask
    QString baseFolder;  // the creator's own folder, ending with '/'
    bool active() const { return checked && !maskFile.isEmpty(); }
};

// The source kinds, from the last four characters of the name, lower-cased.
enum class PictureKind { Unsupported, Bmp, Jpeg, Gif };
PictureKind PictureKindOf(const QString &path);

// The size a picture takes on the screen: its own when it fits, else shrunk keeping its
// proportions until it does (integer arithmetic, never enlarged).
QSize FittedSize(QSize picture, QSize screen);
// Replaces the picture by its screen canvas: black, with the picture at its fitted size
// in the middle. A picture that fits is copied pixel for pixel; a larger one is reduced
// by a Lanczos filter over the whole reduction, so fine detail comes out smooth rather
// than aliased. original, when given, is the size the picture stands for (a JPEG decoded
// at a reduced scale) and decides the fitted size. A picture of another format than
// RGB32 is converted row by row as it is drawn, never copied whole.
void FitToScreen(QImage &picture, QSize screen, QSize original = {});
// The widest vector instructions the reduction may use (by default the widest the
// processor has); every width gives the same pixels. Tests narrow it to check each path.
enum class ReductionVectors { Plain, Sse2, Avx2 };
void LimitReductionVectors(ReductionVectors widest);
// Darkens the picture by the luminance of the mask picture, stretched to its size.
void ApplyMask(QImage &picture, const QImage &mask);

// Loads a source picture by its kind, within the picture memory budget, a JPEG turned
// upright by its EXIF orientation. With a box atLeast (a preview), a JPEG is decoded
// only as large as needed to cover it; the caller stretches the result. Throws
// PictureError; an unsupported kind throws UnsupportedPicture (after which the caller
// shows "file not support").
class UnsupportedPicture : public PictureError {
public:
    using PictureError::PictureError;
};
QImage LoadSourcePicture(const QString &path, QSize atLeast = {});

// The whole preparation of one file: load, fit, mask, encode.
QByteArray PreparePicture(const QString &path, QSize screen, const MaskOption &mask);
