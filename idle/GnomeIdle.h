#pragma once
// Idleness on GNOME: mutter's org.gnome.Mutter.IdleMonitor on the session bus (GNOME on
// Wayland offers no Wayland idle protocol). Its watches live as long as the bus connection
// that added them, so the watcher keeps its own. GNOME keeps them from firing while an
// application holds an idle inhibitor (org.gnome.SessionManager.Inhibit).
#include "idle/IdleMonitor.h"

#include <QDBusConnection>

class GnomeIdle : public IdleMonitor {
    Q_OBJECT
public:
    explicit GnomeIdle(QObject *parent = nullptr);
    ~GnomeIdle() override;
    QString name() const override { return QStringLiteral("GNOME's IdleMonitor"); }
    // Whether mutter's IdleMonitor answers on the session bus.
    static bool available();
    QString start(int delaySeconds) override;

private slots:
    void watchFired(uint id);
    void busLost();

private:
    QDBusConnection m_bus;
    uint m_idleWatch = 0;
    uint m_activeWatch = 0;
};
