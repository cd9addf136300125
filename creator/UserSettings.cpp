/*
 * Keeps folders under the "folders" section of creator.ini through PrivateProfile. Reading drops a
 * folder that no longer exists, and writing skips empty folders and swallows a refused write.
 */
#include "creator/UserSettings.h"

#include "platform/PrivateProfile.h"

#include <QFileInfo>

namespace {
const QString File = QStringLiteral("creator.ini");
const QString Section = QStringLiteral("folders");
} // namespace

QString UserSettings::folder(const QString &key)
{
    const QString folder = PrivateProfile::readString(File, Section, key, QString());
    // Both a missing key and a path that is no longer a directory give an empty string.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void UserSettings::rememberFolder(const QString &key, const QString &folder)
{
    // An empty folder is never written, so the folder remembered earlier stays.
    if (folder.isEmpty()) return;
    try {
        PrivateProfile::writeString(File, Section, key, folder);
    } catch (const ProfileWriteError &) {
    }
}
