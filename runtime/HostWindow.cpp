/*
 * Opens a separate X connection, subscribes to structure events on the given window, and reads its
 * geometry; if any step fails, the object stays with exists() false and no notifier. Afterwards a
 * socket notifier drains the connection's events, emitting resized when that window's size changes
 * and gone once the window is destroyed or the connection breaks.
 */
#include "runtime/HostWindow.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <xcb/xcb.h>

HostWindow::HostWindow(quint32 id, QObject *parent) : QObject(parent), m_id(id)
{
    m_conn = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection marked with the error rather than null, so the destructor
    // still disconnects it.
    if (xcb_connection_has_error(m_conn)) return;
    // Events first, then the size: a change between the two still arrives as an event.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_void_cookie_t c = xcb_change_window_attributes_checked(m_conn, id, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t *err = xcb_request_check(m_conn, c)) {
        std::free(err);
        return;
    }
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, id), nullptr);
    if (!g) return;
    m_size = QSize(g->width, g->height);
    std::free(g);
    m_exists = true;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_conn), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HostWindow::readEvents);
}

HostWindow::~HostWindow()
{
    delete m_notifier;
    if (m_conn) xcb_disconnect(m_conn);
}

void HostWindow::readEvents()
{
    while (xcb_generic_event_t *e = xcb_poll_for_event(m_conn)) {
        // Masking with 0x7f drops the bit that marks events sent by another client.
        const auto type = e->response_type & 0x7f;
        if (type == XCB_CONFIGURE_NOTIFY) {
            const auto *c = reinterpret_cast<xcb_configure_notify_event_t *>(e);
            const QSize s(c->width, c->height);
            if (c->window == m_id && s != m_size) {
                m_size = s;
                emit resized(s);
            }
        } else if (type == XCB_DESTROY_NOTIFY && reinterpret_cast<xcb_destroy_notify_event_t *>(e)->window == m_id) {
            m_exists = false;
        }
        std::free(e);
    }
    if (xcb_connection_has_error(m_conn)) m_exists = false;
    if (!m_exists) {
        m_notifier->setEnabled(false);
        emit gone();
    }
}
