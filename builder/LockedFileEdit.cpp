#include "builder/LockedFileEdit.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString &what, int err = 0)
{
    QString text = what;
    if (err) text += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
    throw std::runtime_error(text.toStdString());
}

QByteArray native(const QString &path) { return QFile::encodeName(path); }

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
};

// New files in another user's folder (root editing that user's file) belong to that user.
void ownLikeFolder(int fd, const QString &folder)
{
    struct stat st {};
    if (::geteuid() == 0 && ::stat(native(folder).constData(), &st) == 0 && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
        // left to root: the file still works, only its owner is not the user's
    }
}

// Where the edit goes: the path itself, or the target of a link both of which are ours.
QString fileToEdit(const QString &path)
{
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0) {
        if (errno == ENOENT) return path;
        fail(QStringLiteral("cannot read %1").arg(path), errno);
    }
    if (S_ISLNK(st.st_mode)) {
        const uid_t me = ::geteuid();
        if (st.st_uid != me) fail(QStringLiteral("%1 is a link that belongs to another user; not followed").arg(path));
        const QString target = QFileInfo(path).canonicalFilePath();
        struct stat tst {};
        if (target.isEmpty() || ::lstat(native(target).constData(), &tst) != 0)
            fail(QStringLiteral("%1 is a link to a file that does not exist; not followed").arg(path));
        if (tst.st_uid != me)
            fail(QStringLiteral("%1 is a link to %2, which belongs to another user; not followed").arg(path, target));
        if (!S_ISREG(tst.st_mode))
            fail(QStringLiteral("%1 is a link to %2, which is no regular file").arg(path, target));
        return target;
    }
    if (!S_ISREG(st.st_mode)) fail(QStringLiteral("%1 is no regular file").arg(path));
    return path;
}

struct Snapshot {
    bool exists = false;
    struct stat st {};
    QByteArray bytes;
    bool sameAs(const Snapshot &o) const
    {
        if (exists != o.exists) return false;
        if (!exists) return true;
        return st.st_dev == o.st.st_dev && st.st_ino == o.st.st_ino && st.st_size == o.st.st_size &&
               st.st_mtim.tv_sec == o.st.st_mtim.tv_sec && st.st_mtim.tv_nsec == o.st.st_mtim.tv_nsec &&
               bytes == o.bytes;
    }
};

Snapshot readFile(const QString &file)
{
    Snapshot s;
    // Never through a link here, and never waiting on a pipe put in its place.
    Fd fd(::open(native(file).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.fd < 0) {
        if (errno == ENOENT) return s;
        fail(QStringLiteral("cannot read %1").arg(file), errno);
    }
    if (::fstat(fd.fd, &s.st) != 0) fail(QStringLiteral("cannot read %1").arg(file), errno);
    if (!S_ISREG(s.st.st_mode)) fail(QStringLiteral("%1 is no regular file").arg(file));
    s.exists = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(QStringLiteral("cannot read %1").arg(file), errno);
        if (n == 0) break;
        s.bytes.append(buffer, n);
    }
    return s;
}

// Writes the bytes to a new temporary file beside file; returns its path.
QString writeTemporary(const QString &file, const Snapshot &old, const QByteArray &bytes)
{
    const QFileInfo info(file);
    QByteArray name =
        native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".nuvira-XXXXXX"));
    Fd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.fd < 0) fail(QStringLiteral("cannot write in %1").arg(info.absolutePath()), errno);
    const QString temporary = QFile::decodeName(name);
    auto failWriting = [&](int err) {
        ::unlink(name.constData());
        fail(QStringLiteral("cannot write %1").arg(file), err);
    };
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd.fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failWriting(errno);
        done += n;
    }
    if (old.exists) {
        if (::geteuid() == 0 && ::fchown(fd.fd, old.st.st_uid, old.st.st_gid) != 0) failWriting(errno);
        if (::fchmod(fd.fd, old.st.st_mode & 07777) != 0) failWriting(errno);
    } else {
        ownLikeFolder(fd.fd, info.absolutePath());
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd.fd, 0666 & ~mask) != 0) failWriting(errno);
    }
    if (::fsync(fd.fd) != 0) failWriting(errno);
    return temporary;
}

} // namespace

bool EditFileLocked(const QString &path, const FileEdit &edit)
{
    const QString lockPath = path + QStringLiteral(".nuvira-lock");
    Fd lock(::open(native(lockPath).constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (lock.fd < 0) fail(QStringLiteral("cannot lock %1 (through %2)").arg(path, lockPath), errno);
    ownLikeFolder(lock.fd, QFileInfo(lockPath).absolutePath());
    for (int waited = 0; ::flock(lock.fd, LOCK_EX | LOCK_NB) != 0; waited += 20) {
        if (errno != EWOULDBLOCK && errno != EINTR) fail(QStringLiteral("cannot lock %1").arg(lockPath), errno);
        if (waited >= 10000)
            fail(QStringLiteral("%1 is being edited by another program (%2 is locked)").arg(path, lockPath));
        QThread::msleep(20);
    }
    // The lock keeps our own edits apart; other programs (the daemon's settings) take no
    // lock, so the file is compared before the rename and the edit made again if it moved.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString file = fileToEdit(path);
        const Snapshot before = readFile(file);
        const std::optional<QByteArray> after =
            edit(before.exists ? std::optional<QByteArray>(before.bytes) : std::nullopt);
        if (!after) return false;
        const QString temporary = writeTemporary(file, before, *after);
        if (fileToEdit(path) != file || !readFile(file).sameAs(before)) {
            ::unlink(native(temporary).constData());
            continue;
        }
        if (::rename(native(temporary).constData(), native(file).constData()) != 0) {
            const int err = errno;
            ::unlink(native(temporary).constData());
            fail(QStringLiteral("cannot write %1").arg(file), err);
        }
        Fd folder(::open(native(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.fd >= 0 && ::fsync(folder.fd) != 0) {
            // the rename is done; only its durability is left to the system
        }
        return true;
    }
    fail(QStringLiteral("%1 kept changing while it was being edited; try again").arg(path));
}
