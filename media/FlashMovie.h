#pragma once
// What a Flash movie's header says - stage size, frame rate, frame count and the stage
// background colour - read without a widget (the builder checks each movie with it,
// the Flash control reads its movies with it). Movies are uncompressed ("FWS"),
// zlib-compressed ("CWS") or LZMA-compressed ("ZWS", SWF 13 and later).
#include <QColor>
#include <QString>
#include <optional>

// What a movie's header holds. Pure data, readable without a widget.
struct FlashMovieInfo {
    char signature[4] = {0, 0, 0, 0}; // "FWS", "CWS" or "ZWS"
    int version = 0;
    quint32 fileLength = 0; // uncompressed length the header declares
    int stageWidth = 0;     // pixels (twips / 20)
    int stageHeight = 0;
    double frameRate = 0.0; // frames per second (8.8 fixed point in the file)
    int frameCount = 0;
    QColor background = Qt::white; // SetBackgroundColor, white when the movie sets none
};

// A declared (uncompressed) length beyond this makes a movie unplayable (256 MB).
constexpr quint32 FlashMaxMovieBytes = 256u << 20;
// How much of a movie's body the header reader looks at, inflated or not: the fixed
// fields and the tags before the first frame, where the stage colour is set (64 KB).
constexpr quint32 FlashHeaderWindow = 64u << 10;

// Reads the header of the movie at path, never more than FlashHeaderWindow bytes of
// its body, so a compressed movie costs the same whatever it claims to hold. Returns
// nothing for a missing or garbage file, a header cut short, an uncompressed
// movie cut short, or a declared length beyond FlashMaxMovieBytes; never throws.
std::optional<FlashMovieInfo> readFlashMovie(const QString &path);
