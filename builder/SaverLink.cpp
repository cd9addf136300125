/*
 * Keeps one symbolic link per saver in the savers folder, each pointing at the saver's cleaned
 * absolute path. SaverLinkPath derives the link name from the saver's name and a hash of its path;
 * MakeSaverLink creates the folder chain and replaces the link in one rename; RemoveSaverLink
 * deletes a link only when it still points at that saver. When running as root, the folders and
 * links made are handed to the owner of the home folder.
 */
#include "builder/SaverLink.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Local 8-bit file-name bytes for the POSIX calls below.
QByteArray native(const QString &path) { return QFile::encodeName(path); }

[[noreturn]] void fail(const QString &what, int err)
{
    throw std::runtime_error(
        QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err))).toStdString());
}

// Each run of other characters becomes a single '_', so "Verano España" gives "Verano_Espa_a".
QString sanitized(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const bool plain = c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('.') ||
                                                  c == QLatin1Char('_') || c == QLatin1Char('-'));
        if (plain)
            out += c;
        else if (!out.endsWith(QLatin1Char('_')))
            out += QLatin1Char('_');
    }
    return out;
}

// The raw text of a link (not resolved), or nothing.
QString linkText(const QString &link)
{
    QByteArray buffer(4096, '\0');
    // readlink does not add a terminator, so only the n bytes it returns are decoded.
    const ssize_t n = ::readlink(native(link).constData(), buffer.data(), size_t(buffer.size()));
    return n < 0 ? QString() : QFile::decodeName(buffer.left(n));
}

// As root in another user's home, what we make there belongs to that user.
void ownLikeHome(const QString &path)
{
    struct stat home {};
    // lchown changes the link itself, not the file it points at; a failure is ignored.
    if (::geteuid() == 0 && ::stat(native(QDir::homePath()).constData(), &home) == 0 &&
        ::lchown(native(path).constData(), home.st_uid, home.st_gid) != 0) {
        // root keeps it: the link still works
    }
}

// Makes the folder and its missing parents; as root in another user's home, they belong
// to that user.
void makeFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir()) return;
    // Parents are made first; the recursion stops at the first folder that already exists.
    makeFolder(QFileInfo(folder).absolutePath());
    // EEXIST is accepted, so a folder that appears between the check and mkdir is not an error.
    if (::mkdir(native(folder).constData(), 0755) != 0 && errno != EEXIST)
        fail(QStringLiteral("cannot make %1").arg(folder), errno);
    ownLikeHome(folder);
}

} // namespace

QString SaversFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset, empty or relative XDG_DATA_HOME falls back to the default.
    if (!QDir::isAbsolutePath(data)) data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/nuvira/savers"));
}

QString SaverLinkPath(const QString &saver)
{
    const QFileInfo info(saver);
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    // The first 8 hex digits, that is 32 bits of the SHA-256 hash.
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    QString stem = sanitized(info.completeBaseName()).left(40);
    // An empty stem or one starting with '.' gets the prefix, so ".x" becomes "saver.x" and the
    // link is not hidden.
    if (stem.isEmpty() || stem.startsWith(QLatin1Char('.'))) stem.prepend(QStringLiteral("saver"));
    const QString suffix = sanitized(info.suffix()).left(8);
    return SaversFolder() + QLatin1Char('/') + stem + QLatin1Char('-') + hash +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

bool MakeSaverLink(const QString &saver, const QString &link)
{
    const QString absolute = QDir::cleanPath(QFileInfo(saver).absoluteFilePath());
    // Nothing is rewritten when the link already holds this exact path.
    if (linkText(link) == absolute) return false;
    const QString folder = QFileInfo(link).absolutePath();
    makeFolder(folder);
    struct stat st {};
    // lstat rather than stat, so a link standing where the folder should be is refused.
    if (::lstat(native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw std::runtime_error(
            QStringLiteral("%1 is no folder; the screensaver's link cannot go there").arg(folder).toStdString());
    // Made under another name and renamed over the old link, so it never dangles.
    const QString temporary = link + QStringLiteral(".new");
    ::unlink(native(temporary).constData());
    if (::symlink(native(absolute).constData(), native(temporary).constData()) != 0)
        fail(QStringLiteral("cannot make the link %1").arg(link), errno);
    if (::rename(native(temporary).constData(), native(link).constData()) != 0) {
        // errno is kept before unlink can overwrite it.
        const int err = errno;
        ::unlink(native(temporary).constData());
        fail(QStringLiteral("cannot make the link %1").arg(link), err);
    }
    ownLikeHome(link);
    return true;
}

bool RemoveSaverLink(const QString &saver, const QString &link)
{
    const QString absolute = QDir::cleanPath(QFileInfo(saver).absoluteFilePath());
    // A link pointing elsewhere, or one that is absent, is left alone and gives false.
    return linkText(link) == absolute && ::unlink(native(link).constData()) == 0;
}
