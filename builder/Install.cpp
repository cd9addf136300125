/*
 * Decides from the desktop session who runs a saver, and installs or removes it there.
 * InstallSaver records the path in the registry store and broadcasts the change. It then passes
 * the absolute path to the idle watcher or to xscreensaver, whichever ChooseSaverHost picks.
 * UninstallSaver asks both hosts, whatever the session.
 */
#include "builder/Install.h"

#include "builder/BuildCommand.h"
#include "builder/IdleAutostart.h"
#include "builder/XScreenSaverPrefs.h"
#include "platform/Registry.h"

#include <QFileInfo>

#include <stdexcept>

SaverHost ChooseSaverHost(const DesktopSession &session)
{
    using Display = DesktopSession::Display;
    if (session.display == Display::Wayland) return SaverHost::IdleWatcher;
    // X11 with xscreensaver running, and any other display value, fall through to xscreensaver.
    if (session.display == Display::X11 && !session.xscreensaverRunning) return SaverHost::IdleWatcher;
    return SaverHost::XScreenSaver;
}

QStringList InstallSaver(const QString &path, std::optional<int> idleDelay)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    // Checked before the registry write, so a path that fails here changes nothing.
    if (HasControlCharacters(path)) throw std::runtime_error("a screensaver's path must not hold control characters");
    Registry::writeString(Registry::CurrentUserDesktop, QStringLiteral("SCRNSAVE.EXE"), path);
    Desktop &desktop = Desktop::current();
    desktop.broadcastSettingsChange();
    QStringList changes{QStringLiteral("%1: SCRNSAVE.EXE = %2").arg(Registry::storePath(), path)};
    // The hosts get the absolute path, while the registry keeps the path as given.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const DesktopSession session = desktop.session();
    if (ChooseSaverHost(session) == SaverHost::IdleWatcher)
        return changes + InstallIdleWatcher(absolute, idleDelay,
                                            session.desktop.contains(QLatin1String("sway"), Qt::CaseInsensitive));
    return changes + InstallInXScreenSaver(absolute);
}

QStringList UninstallSaver(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return UninstallIdleWatcher(absolute) + UninstallFromXScreenSaver(absolute);
}
