/*
 * Makes and checks the private temporary folders and files, using POSIX calls that refuse links
 * and folders owned by someone else. path() uses $XDG_RUNTIME_DIR/nuvira/ when that variable is
 * absolute, else a folder under /tmp that privateFolderOrFallback may swap for a mkdtemp folder,
 * remembered in two file-level variables. CopyFolder clears the folders of dead copies, makes its
 * own, and on removal also deletes a fallback folder that holds it.
 */
#include "platform/TempPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <csignal>
#include <sys/file.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TempPath {

QString ensurePrivateFolder(const QString &folder)
{
    QString dir = folder;
    // The slash is added for the returned value and chopped off again for the system calls, so "x"
    // and "x/" name the same folder.
    if (!dir.endsWith('/')) dir += '/';
    const QByteArray native = QFile::encodeName(dir.chopped(1));
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw TempPathError("No se puede crear la carpeta temporal " + native.toStdString() + ": " +
                            std::strerror(errno));
    struct stat st {};
    // lstat, not stat: a symbolic link at the name shows up as a non-directory and is refused.
    if (::lstat(native.constData(), &st) != 0)
        throw TempPathError("No se puede examinar la carpeta temporal " + native.toStdString() + ": " +
                            std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        throw TempPathError("La carpeta temporal " + native.toStdString() + " no es una carpeta (o es un enlace)");
    if (st.st_uid != ::geteuid())
        throw TempPathError("La carpeta temporal " + native.toStdString() + " pertenece a otro usuario");
    // Extra permission bits on our own folder are removed rather than refused: 0755 becomes 0700.
    if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        throw TempPathError("No se puede hacer privada la carpeta temporal " + native.toStdString());
    return dir;
}

namespace {
// The process's own fallback folder, once made, and the shared folder it stands for.
QString fallbackFolder;
QString fallbackFor;
} // namespace

QString privateFolderOrFallback(const QString &shared)
{
    try {
        return ensurePrivateFolder(shared);
    } catch (const TempPathError &refused) {
        // Reuses the fallback already made for this same shared folder while it still exists, so
        // repeated calls do not make a new folder each time.
        if (fallbackFor == shared && QFileInfo(fallbackFolder).isDir()) return fallbackFolder;
        QString name = shared;
        while (name.endsWith('/')) name.chop(1);
        QByteArray tmpl = QFile::encodeName(name + QStringLiteral("-XXXXXX"));
        if (!::mkdtemp(tmpl.data()))
            throw TempPathError(std::string(refused.what()) + "; tampoco se puede crear otra: " + std::strerror(errno));
        fallbackFolder = ensurePrivateFolder(QFile::decodeName(tmpl));
        fallbackFor = shared;
        std::fprintf(stderr, "NUVIRA: %s; se usa en su lugar %s\n", refused.what(),
                     QFile::encodeName(fallbackFolder).constData());
        std::fflush(stderr);
        return fallbackFolder;
    }
}

bool isFallback(const QString &folder) { return !fallbackFolder.isEmpty() && folder == fallbackFolder; }

QString path()
{
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    // A relative path is ignored, as the XDG rules say.
    if (runtimeDir.startsWith('/')) {
        QString base = QFile::decodeName(runtimeDir);
        if (!base.endsWith('/')) base += '/';
        return ensurePrivateFolder(base + "nuvira/");
    }
    // /tmp is everybody's: another user may have taken our name there first.
    return privateFolderOrFallback(QStringLiteral("/tmp/nuvira-%1/").arg(::geteuid()));
}

int createFileNoFollow(const QString &filePath)
{
    const QByteArray native = QFile::encodeName(filePath);
    // O_NOFOLLOW makes open fail when the last component is a symbolic link; O_TRUNC empties a
    // regular file already there.
    return ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int tryLock(const QString &filePath)
{
    const int fd = ::open(QFile::encodeName(filePath).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    // LOCK_NB returns at once instead of waiting; the descriptor is closed on failure so none
    // leaks.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace TempPath

namespace {
const QString copyPrefix = QStringLiteral("copy-");

// "copy-<pid>-XXXXXX": the process that made it, or 0 for another name.
qint64 ownerOf(const QString &name)
{
    if (!name.startsWith(copyPrefix)) return 0;
    bool ok = false;
    // For "copy-123-ab12cd" the text after the prefix, cut at the first '-', is "123", giving 123;
    // a name with no number there gives 0.
    const qint64 pid = name.mid(copyPrefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
    return ok ? pid : 0;
}
} // namespace

CopyFolder::CopyFolder(const QString &base)
{
    const QString dir = TempPath::ensurePrivateFolder(base);
    for (const QString &name : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const qint64 pid = ownerOf(name);
        // Signal 0 only tests the process. Only ESRCH, no such process, removes the folder, so the
        // folders of running copies, or of processes we may not signal, stay.
        if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) QDir(dir + name).removeRecursively();
    }
    QByteArray tmpl = QFile::encodeName(dir + copyPrefix + QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(tmpl.data()))
        throw TempPathError("No se puede crear la carpeta temporal en " + QFile::encodeName(dir).toStdString() + ": " +
                            std::strerror(errno));
    m_path = QFile::decodeName(tmpl) + QLatin1Char('/');
    if (TempPath::isFallback(dir)) m_base = dir;
}

CopyFolder::~CopyFolder() { remove(); }

void CopyFolder::remove()
{
    if (!m_path.isEmpty()) QDir(m_path).removeRecursively();
    // A fallback folder is this process's alone: it goes too (with the music lock in it).
    if (!m_base.isEmpty()) QDir(m_base).removeRecursively();
    // Clearing both makes a second call, such as the destructor's after an explicit remove(), do
    // nothing.
    m_path.clear();
    m_base.clear();
}
