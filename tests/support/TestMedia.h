#pragma once
// Files the tests make for themselves: short PCM WAV tracks, Standard MIDI Files and
// Flash movies written byte by byte, and a plain file writer.
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace testmedia {

// Writes the bytes to path, replacing what was there; false when it cannot.
bool WriteFile(const QString &path, const QByteArray &bytes);

// Little-endian 16- and 32-bit values.
QByteArray Le16(int v);
QByteArray Le32(quint32 v);

// The JPEG with an EXIF segment (APP1, little-endian TIFF) right after its start marker
// whose first directory holds the orientation tag with the given value.
QByteArray WithExifOrientation(const QByteArray &jpeg, int orientation);

// A 440 Hz tone: 22050 Hz, mono, 16-bit PCM.
QByteArray Wav(int milliseconds);

// Standard MIDI File pieces: a variable-length quantity, a big-endian number of the
// given width, a chunk, a whole file (format, division, one MTrk per track), a tempo
// event and an end-of-track event.
QByteArray Vlq(quint32 v);
QByteArray Be(quint32 v, int bytes);
QByteArray MidiChunk(const char *id, const QByteArray &body);
QByteArray Smf(int format, quint16 division, const std::vector<QByteArray> &tracks);
QByteArray MidiTempo(quint32 delta, quint32 usPerQuarter);
QByteArray MidiEndOfTrack(quint32 delta = 0);

// A Flash movie: signature "FWS" (plain), "CWS" (zlib body) or "ZWS" (LZMA body), stage size in pixels,
// frame rate in 8.8 fixed point, frame count, tags placed before the first frame, and
// tags placed in each frame (given its index) before it is shown.
struct SwfMovie {
    QByteArray signature = "FWS";
    int width = 550, height = 400;
    int rate88 = 12 << 8;
    int frames = 15;
    QByteArray tagsBeforeFrame;
    std::function<QByteArray(int frame)> frameTags;
};

// A tag record, in short form when the body allows it unless longForm is asked.
QByteArray SwfTag(int code, const QByteArray &body, bool longForm = false);
// A SetBackgroundColor tag.
QByteArray SwfBackground(int r, int g, int b);
// A DefineShape tag: a filled rectangle of the colour, width x height pixels, with its
// top-left corner at the shape's origin.
QByteArray SwfRectangle(int id, int width, int height, int r, int g, int b);
// A PlaceObject2 tag putting shape id at depth with its origin at (x, y) pixels.
QByteArray SwfPlace(int id, int depth, int x, int y);
// A device font (DefineFont2 named name, no glyphs) and a read-only text field of the
// given size in pixels using it, black, its characters pixelHeight high.
QByteArray SwfDeviceText(int fontId, int textId, int width, int height, int pixelHeight, const QString &text,
                         const QByteArray &name = "_sans");
// A PlaceObject2 tag moving what is at depth to (x, y) pixels.
QByteArray SwfMove(int depth, int x, int y);
// The whole movie: header, tags, one ShowFrame per frame, End.
QByteArray Swf(const SwfMovie &movie);

} // namespace testmedia
