#include "platform/XShmImage.h"

#include <QGuiApplication>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

xcb_connection_t *XConnection()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The depth of Visual on the connection's screens when its pixels are 32-bit xRGB in this
// machine's byte order (what Format_RGB32 holds); 0 otherwise.
uint8_t XrgbDepth(xcb_connection_t *c, xcb_visualid_t visual)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return 0;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->visual_id != visual) continue;
                if (v.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR || v.data->red_mask != 0xff0000 ||
                    v.data->green_mask != 0xff00 || v.data->blue_mask != 0xff)
                    return 0;
                for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
                    if (f.data->depth == d.data->depth) return f.data->bits_per_pixel == 32 ? d.data->depth : 0;
                return 0;
            }
    return 0;
}

} // namespace

std::unique_ptr<XShmImage> XShmImage::create(const QSize &size)
{
    xcb_connection_t *c = XConnection();
    if (!c || size.isEmpty() || qEnvironmentVariableIsSet("NUVIRA_NO_XSHM")) return nullptr;
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_shm_id);
    if (!ext || !ext->present) return nullptr;
    const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return nullptr;
    void *memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void *>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    const uint32_t segment = xcb_generate_id(c);
    // A server on another machine cannot attach the segment: the check fails and the image
    // is not used.
    xcb_generic_error_t *error = xcb_request_check(c, xcb_shm_attach_checked(c, segment, uint32_t(id), 1));
    // The segment goes when the last of us and the server lets go of it.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(memory);
        return nullptr;
    }
    return std::unique_ptr<XShmImage>(new XShmImage(c, segment, static_cast<uchar *>(memory), size));
}

XShmImage::XShmImage(xcb_connection_t *connection, uint32_t segment, uchar *memory, const QSize &size)
    : m_connection(connection), m_segment(segment), m_memory(memory), m_size(size)
{
}

QImage XShmImage::image() const
{
    return QImage(m_memory, m_size.width(), m_size.height(), m_size.width() * 4, QImage::Format_RGB32);
}

XShmImage::~XShmImage()
{
    // The connection ends with the application; without it there is nothing left to tell.
    if (XConnection() == m_connection) {
        waitRead();
        if (m_gc) xcb_free_gc(m_connection, m_gc);
        xcb_shm_detach(m_connection, m_segment);
        xcb_flush(m_connection);
    }
    shmdt(m_memory);
}

bool XShmImage::suits(WId window)
{
    if (window == m_window) return m_windowOk;
    if (m_gc) xcb_free_gc(m_connection, m_gc);
    m_gc = 0;
    m_clipped = false;
    m_window = window;
    m_windowOk = false;
    auto *attributes = xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, xcb_window_t(window)), nullptr);
    if (!attributes) return false;
    m_depth = XrgbDepth(m_connection, attributes->visual);
    std::free(attributes);
    if (m_depth == 0) return false;
    m_gc = xcb_generate_id(m_connection);
    // No GraphicsExpose or NoExpose events: the window's own expose handling is enough.
    const uint32_t noExposures = 0;
    xcb_create_gc(m_connection, m_gc, xcb_drawable_t(window), XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    m_windowOk = true;
    return true;
}

void XShmImage::put(WId window, const QRegion &source, const QPoint &offset)
{
    const QRegion parts = source & QRect(QPoint(0, 0), m_size);
    if (parts.isEmpty() || !suits(window)) return;
    const QRect s = parts.boundingRect();
    // A clip of very many parts would cost the server more than the pixels between them.
    constexpr int kMaxClip = 4096;
    if (parts.rectCount() > 1 && parts.rectCount() <= kMaxClip) {
        // QRegion keeps its rectangles in bands from top to bottom, left to right in each,
        // which is the order the server takes fastest.
        std::vector<xcb_rectangle_t> clip;
        clip.reserve(size_t(parts.rectCount()));
        for (const QRect &r : parts)
            clip.push_back({int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
        xcb_set_clip_rectangles(m_connection, XCB_CLIP_ORDERING_YX_BANDED, m_gc, int16_t(offset.x()),
                                int16_t(offset.y()), uint32_t(clip.size()), clip.data());
        m_clipped = true;
    } else if (m_clipped) {
        const uint32_t none = XCB_NONE;
        xcb_change_gc(m_connection, m_gc, XCB_GC_CLIP_MASK, &none);
        m_clipped = false;
    }
    const xcb_void_cookie_t cookie = xcb_shm_put_image_checked(
        m_connection, xcb_drawable_t(window), m_gc, uint16_t(m_size.width()), uint16_t(m_size.height()),
        uint16_t(s.x()), uint16_t(s.y()), uint16_t(s.width()), uint16_t(s.height()), int16_t(s.x() + offset.x()),
        int16_t(s.y() + offset.y()), m_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, 0);
    m_lastPut = cookie.sequence;
    m_putPending = true;
}

void XShmImage::flush() { xcb_flush(m_connection); }

void XShmImage::waitRead()
{
    if (!m_putPending) return;
    // The server handles requests in order: once it has answered for the put, it has copied.
    // A window that went away meanwhile only makes the put fail, which changes nothing here.
    if (xcb_generic_error_t *error = xcb_request_check(m_connection, xcb_void_cookie_t{m_lastPut})) std::free(error);
    m_putPending = false;
}
