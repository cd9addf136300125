/*
 * Finds /run/user/<uid> (or the folder given) only when XDG_RUNTIME_DIR is not an absolute path
 * and lstat shows a directory owned by uid with no group or other bits; AdoptUserRuntimeDir then
 * exports it.
 */
#include "platform/UserRuntimeDir.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

QString MissingRuntimeDir(const QString &current, uint uid, const QString &runUser)
{
    if (current.startsWith(QLatin1Char('/'))) return {};
    const QString folder = runUser.isEmpty() ? QStringLiteral("/run/user/%1").arg(uid) : runUser;
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0) return {};
    if (!S_ISDIR(st.st_mode) || st.st_uid != uid || (st.st_mode & 077) != 0) return {};
    return folder;
}

QString AdoptUserRuntimeDir()
{
    const QString folder = MissingRuntimeDir(qEnvironmentVariable("XDG_RUNTIME_DIR"), ::geteuid());
    if (!folder.isEmpty()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    return folder;
}
