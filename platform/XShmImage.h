#pragma once
// A 32-bit image in memory shared with the X server, put on a window by the server itself:
// the picture goes from our memory straight into the window, without a copy of its own on
// our side. Where the display is not an X server on this machine (another platform, a
// remote display, no MIT-SHM), there is no such image and callers draw as usual.
//
// GUI thread only: the image uses the application's own connection to the X server, so
// its requests keep their order with the toolkit's.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <qwindowdefs.h>

#include <cstdint>
#include <memory>

struct xcb_connection_t;

class XShmImage {
public:
    // Null when the application does not draw on an X server that can share memory with it.
    static std::unique_ptr<XShmImage> create(const QSize &size);
    ~XShmImage();
    XShmImage(const XShmImage &) = delete;
    XShmImage &operator=(const XShmImage &) = delete;

    // A new QImage (Format_RGB32) over the shared pixels, never a copy of them. It must not
    // outlive this object.
    QImage image() const;
    const uchar *bits() const { return m_memory; }

    // True when the window's pixels are 32-bit xRGB, so that the image can be put on it.
    bool suits(WId window);
    // Asks the server to copy the parts Source of the image onto the window (one that suits),
    // each moved by Offset. Several parts go as one copy of their bounding box, clipped to
    // them: the server copies only their pixels. The requests go out with the next flush.
    void put(WId window, const QRegion &source, const QPoint &offset);
    // Sends the requests made so far.
    void flush();
    // Returns once the server has read what was put: the image may then change.
    void waitRead();

private:
    XShmImage(xcb_connection_t *connection, uint32_t segment, uchar *memory, const QSize &size);

    xcb_connection_t *m_connection;
    uint32_t m_segment;
    uchar *m_memory;
    QSize m_size;
    WId m_window = 0; // the window the checks below were made for
    bool m_windowOk = false;
    uint8_t m_depth = 0;
    uint32_t m_gc = 0;         // graphics context for m_window
    bool m_clipped = false;    // it clips to the parts last put
    bool m_putPending = false; // the last put may not have been read yet
    unsigned m_lastPut = 0;    // its sequence number
};
