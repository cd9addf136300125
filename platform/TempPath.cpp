#include "platform/TempPath.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TempPath {

QString ensurePrivateFolder(const QString &folder)
{
    QString dir = folder;
    if (!dir.endsWith('/')) dir += '/';
    const QByteArray native = QFile::encodeName(dir.chopped(1));
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw TempPathError("No se puede crear la carpeta temporal " + native.toStdString() + ": " + std::strerror(errno));
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        throw TempPathError("No se puede examinar la carpeta temporal " + native.toStdString() + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        throw TempPathError("La carpeta temporal " + native.toStdString() + " no es una carpeta (o es un enlace)");
    if (st.st_uid != ::geteuid())
        throw TempPathError("La carpeta temporal " + native.toStdString() + " pertenece a otro usuario");
    if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        throw TempPathError("No se puede hacer privada la carpeta temporal " + native.toStdString());
    return dir;
}

QString path()
{
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    // A relative path is ignored, as the XDG rules say.
    if (runtimeDir.startsWith('/')) {
        QString base = QFile::decodeName(runtimeDir);
        if (!base.endsWith('/')) base += '/';
        return ensurePrivateFolder(base + "nuvira/");
    }
    return ensurePrivateFolder(QStringLiteral("/tmp/nuvira-%1/").arg(::geteuid()));
}

int createFileNoFollow(const QString &filePath)
{
    const QByteArray native = QFile::encodeName(filePath);
    return ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
}

} // namespace TempPath
