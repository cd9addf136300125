#pragma once
// Watches a window of another program (the screensaver daemon's, or the settings
// program's preview pane) through a connection of our own to the X server: its size,
// its changes of size, and its end. Our own connection neither disturbs Qt's nor depends
// on what Qt's native interfaces offer.
#include <QObject>
#include <QSize>

class QSocketNotifier;
struct xcb_connection_t;

class HostWindow : public QObject {
    Q_OBJECT
public:
    explicit HostWindow(quint32 id, QObject *parent = nullptr);
    ~HostWindow() override;

    // False when there is no X server to ask or no such window.
    bool exists() const { return m_exists; }
    QSize size() const { return m_size; }

signals:
    void resized(QSize size);
    // The window was destroyed (or the X server went away).
    void gone();

private:
    void readEvents();

    xcb_connection_t *m_conn = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    quint32 m_id;
    bool m_exists = false;
    QSize m_size;
};
