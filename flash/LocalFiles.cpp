/*
 * Decides which URLs the web engine may read: data and blob URLs, and existing local files whose
 * canonical path is under the component folder, is one of the fonts, or equals a movie registered
 * for some owner. The folder and fonts are fixed at construction; movies change under the mutex
 * because allows may run on another thread.
 */
#include "LocalFiles.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QUrl>

LocalFiles::LocalFiles(const QString &componentDir, const QStringList &fonts)
{
    const QString dir = QFileInfo(componentDir).canonicalFilePath();
    // The trailing slash stops a sibling such as "/x/comp2" from matching the prefix "/x/comp".
    if (!dir.isEmpty()) m_componentDir = dir + u'/';
    for (const QString &font : fonts)
        if (const QString f = QFileInfo(font).canonicalFilePath(); !f.isEmpty()) m_fonts << f;
}

void LocalFiles::setMovie(const void *owner, const QString &path)
{
    // A missing file also gives an empty canonical path, so it removes the owner's movie just like
    // an empty path.
    const QString canonical = path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
    QMutexLocker lock(&m_mutex);
    if (canonical.isEmpty())
        m_movies.remove(owner);
    else
        m_movies.insert(owner, canonical);
}

bool LocalFiles::allows(const QUrl &url) const
{
    if (!url.isLocalFile()) return url.scheme() == QLatin1String("data") || url.scheme() == QLatin1String("blob");
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath(); // empty when missing
    if (path.isEmpty()) return false;
    // An empty component path (folder not found) grants nothing here, not everything.
    if (!m_componentDir.isEmpty() && path.startsWith(m_componentDir)) return true;
    if (m_fonts.contains(path)) return true;
    QMutexLocker lock(&m_mutex);
    for (const QString &movie : m_movies)
        if (path == movie) return true;
    return false;
}
