#pragma once
// What the Flash component's pages may read: the files in the component's folder, the
// font files handed to Ruffle and, for each renderer, exactly the movie it shows now. Paths are compared canonically
// (links and "..", resolved), so a link inside a movie's folder or the component's
// leads nowhere else. Thread-safe: the web engine asks from its own thread.
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

class QUrl;

class LocalFiles {
public:
    explicit LocalFiles(const QString &componentDir, const QStringList &fonts = {});
    // The movie the renderer owner shows from now on, in place of the one before; an
    // empty path drops it.
    void setMovie(const void *owner, const QString &path);
    bool allows(const QUrl &url) const;

private:
    QString m_componentDir; // canonical, ending in '/'
    mutable QMutex m_mutex;
    QHash<const void *, QString> m_movies; // canonical paths
    QStringList m_fonts;                   // canonical paths
};
