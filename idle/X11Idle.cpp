/*
 * Follows the X server's own screen saver through xcb and its MIT-SCREEN-SAVER extension.
 * connectToServer opens the connection and finds the extension's event base and the root window.
 * start saves the server's saver settings, sets the timeout to the delay, registers the watcher as
 * the external saver and subscribes to saver notify events. readEvents turns changes of the saver
 * state into idle() and active(). The destructor undoes the registration and puts the saved
 * settings back.
 */
#include "idle/X11Idle.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstdlib>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

X11Idle::X11Idle(QObject *parent) : IdleMonitor(parent) {}

X11Idle::~X11Idle()
{
    // Without a connection, nothing was changed on any server.
    if (!m_c) return;
    // Only when the registration in start succeeded, so another client's external saver is left
    // alone.
    if (m_saverWindow) xcb_screensaver_unset_attributes(m_c, m_root);
    if (m_changedSettings)
        xcb_set_screen_saver(m_c, int16_t(m_oldTimeout), int16_t(m_oldInterval), uint8_t(m_oldBlanking),
                             uint8_t(m_oldExposures));
    // A round trip, so that the server has done all this before anyone asks it after us.
    std::free(xcb_get_screen_saver_reply(m_c, xcb_get_screen_saver(m_c), nullptr));
    delete m_notifier;
    xcb_disconnect(m_c);
}

QString X11Idle::connectToServer()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return QStringLiteral("no X display (DISPLAY is not set)");
    m_c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, so it is checked for an error
    // and freed.
    if (xcb_connection_has_error(m_c)) {
        xcb_disconnect(m_c);
        m_c = nullptr;
        return QStringLiteral("cannot connect to the X server %1").arg(qEnvironmentVariable("DISPLAY"));
    }
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(m_c, &xcb_screensaver_id);
    if (!ext || !ext->present) return QStringLiteral("the X server has no MIT-SCREEN-SAVER extension");
    // Saver notify events are numbered from this base; readEvents adds XCB_SCREENSAVER_NOTIFY to
    // it.
    m_firstEvent = ext->first_event;
    // The root window of the first screen in the setup, on which the saver attributes and event
    // selection are set.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    return {};
}

std::optional<int> X11Idle::serverTimeout() const
{
    if (!m_c) return std::nullopt;
    // A blocking round trip. A null reply gives nullopt, and a timeout of 0 means the server's
    // saver is off.
    xcb_get_screen_saver_reply_t *r = xcb_get_screen_saver_reply(m_c, xcb_get_screen_saver(m_c), nullptr);
    if (!r) return std::nullopt;
    const int t = r->timeout;
    std::free(r);
    return t;
}

QString X11Idle::start(int delaySeconds)
{
    if (!m_c) return QStringLiteral("not connected to an X server");
    xcb_get_screen_saver_reply_t *r = xcb_get_screen_saver_reply(m_c, xcb_get_screen_saver(m_c), nullptr);
    if (!r) return QStringLiteral("cannot read the X server's screen saver settings");
    m_oldTimeout = r->timeout;
    m_oldInterval = r->interval;
    m_oldBlanking = r->prefer_blanking;
    m_oldExposures = r->allow_exposures;
    std::free(r);
    // The timeout field is a signed 16-bit value, so a delay of 86400 s becomes 32767 s.
    const int timeout = std::min(delaySeconds, 32767); // the protocol's limit
    // Settings change only when they differ, and m_changedSettings then makes the destructor
    // restore the four saved values. Blanking and exposures keep their old values.
    if (timeout != m_oldTimeout || m_oldInterval != 0) {
        // No cycling: one activation per idle period.
        xcb_set_screen_saver(m_c, int16_t(timeout), 0, uint8_t(m_oldBlanking), uint8_t(m_oldExposures));
        m_changedSettings = true;
    }
    // An external saver of ours (an input-only window that shows nothing): when the server's
    // saver comes on, it maps that window instead of blanking the screen itself.
    const xcb_void_cookie_t set = xcb_screensaver_set_attributes_checked(
        m_c, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, 0, XCB_COPY_FROM_PARENT, 0, nullptr);
    // xcb_request_check waits for the server's answer to the checked request, so success or
    // failure is known here.
    if (xcb_generic_error_t *e = xcb_request_check(m_c, set))
        std::free(e); // another client is the external saver: the server blanks by itself then
    else
        m_saverWindow = m_root;
    xcb_screensaver_select_input(m_c, m_root, XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
    // A saver already on when watching starts sends no notify event, so its state is asked for
    // once here.
    xcb_screensaver_query_info_reply_t *info =
        xcb_screensaver_query_info_reply(m_c, xcb_screensaver_query_info(m_c, m_root), nullptr);
    const bool onAlready = info && info->state == XCB_SCREENSAVER_STATE_ON;
    std::free(info);
    // Sends the queued settings and event-selection requests before the socket is watched.
    xcb_flush(m_c);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11Idle::readEvents);
    // idle() is emitted from inside start, so its receivers must be connected before start is
    // called.
    if (onAlready) {
        m_on = true;
        emit idle();
    }
    return {};
}

void X11Idle::readEvents()
{
    // Drains every queued event, since one wake-up of the notifier may cover several.
    while (xcb_generic_event_t *ev = xcb_poll_for_event(m_c)) {
        // The 0x7f mask drops the bit that marks an event as sent by another client.
        if ((ev->response_type & 0x7f) == m_firstEvent + XCB_SCREENSAVER_NOTIFY) {
            const auto *n = reinterpret_cast<xcb_screensaver_notify_event_t *>(ev);
            // On and Cycle: showing; Off and Disabled: not.
            const bool on = n->state == XCB_SCREENSAVER_STATE_ON || n->state == XCB_SCREENSAVER_STATE_CYCLE;
            // m_on drops repeats, such as Cycle after On, so idle() and active() alternate.
            if (on != m_on) {
                m_on = on;
                if (on)
                    emit idle();
                else
                    emit active();
            }
        }
        std::free(ev);
    }
    // xcb_poll_for_event also returns null when the connection breaks, so the error is checked
    // after the loop. The notifier is disabled so it stops firing on the dead socket.
    if (xcb_connection_has_error(m_c)) {
        m_notifier->setEnabled(false);
        emit lost(QStringLiteral("the connection to the X server was lost"));
    }
}
