#include "builder/Install.h"

#include "builder/BuildCommand.h"
#include "builder/XScreenSaverPrefs.h"
#include "platform/Desktop.h"
#include "platform/Registry.h"

#include <QFileInfo>

#include <stdexcept>

QStringList InstallSaver(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    if (HasControlCharacters(path)) throw std::runtime_error("a screensaver's path must not hold control characters");
    Registry::writeString(Registry::CurrentUserDesktop, QStringLiteral("SCRNSAVE.EXE"), path);
    Desktop::current().broadcastSettingsChange();
    QStringList changes{QStringLiteral("%1: SCRNSAVE.EXE = %2").arg(Registry::storePath(), path)};
    return changes + InstallInXScreenSaver(QFileInfo(path).absoluteFilePath());
}

QStringList UninstallSaver(const QString &path)
{
    return UninstallFromXScreenSaver(QFileInfo(path).absoluteFilePath());
}
