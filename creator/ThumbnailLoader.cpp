/*
 * Makes the list's small pictures on one idle-priority worker thread. request adds unseen paths to
 * m_queue under m_mutex. The worker takes them one by one and posts each result back with a queued
 * call, so finished, m_done and the ready signal stay on the object's thread. A null result is
 * recorded too, so a file that failed is not tried again, but no ready is emitted for it.
 */
#include "creator/ThumbnailLoader.h"
#include "creator/PreviewImages.h"

#include "builder/PicturePreparation.h"

#include <QFile>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <sys/stat.h>

ThumbnailLoader::ThumbnailLoader(QSize box, QObject *parent) : QObject(parent), m_box(box) {}

ThumbnailLoader::~ThumbnailLoader()
{
    // Checked by the worker between pictures, so it stops after the current one and wait returns.
    m_stop = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void ThumbnailLoader::request(const QStringList &paths, qreal ratio)
{
    if (ratio != m_ratio) {
        m_done.clear(); // another screen: every picture is made again at its ratio
        m_ratio = ratio;
    }
    {
        const QMutexLocker lock(&m_mutex);
        for (const QString &path : paths)
            if (!m_done.contains(path) && std::find(m_queue.begin(), m_queue.end(), path) == m_queue.end())
                m_queue.push_back(path);
        // With nothing new queued, a running worker is left alone and none is started.
        if (m_queue.empty()) return;
    }
    if (!m_thread) startWorker();
}

void ThumbnailLoader::startWorker()
{
    const QSize box = m_box;
    const qreal ratio = m_ratio;
    m_thread = QThread::create([this, box, ratio] {
        for (;;) {
            QString path;
            {
                const QMutexLocker lock(&m_mutex);
                // An empty queue ends the thread; the finished handler below checks again and
                // catches paths queued after this check while m_thread was still set.
                if (m_queue.empty() || m_stop) return;
                path = m_queue.front();
                m_queue.pop_front();
            }
            QImage picture;
            // Only plain files: a named pipe or a device would hold the worker (and the
            // window's end, which waits for it) until someone wrote to it.
            struct stat info {};
            const bool plainFile = ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
            if (plainFile) try {
                    picture = Thumbnail(LoadSourcePicture(path, DevicePixels(box, ratio)), box, ratio);
                } catch (const PictureError &) {
                    // No small picture: the line shows its name alone.
                }
            QMetaObject::invokeMethod(
                this, [this, path, picture] { finished(path, picture); }, Qt::QueuedConnection);
        }
    });
    connect(m_thread, &QThread::finished, this, [this] {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
        bool more = false;
        {
            const QMutexLocker lock(&m_mutex);
            more = !m_queue.empty() && !m_stop;
        }
        if (more) startWorker();
    });
    m_thread->start(QThread::IdlePriority);
}

void ThumbnailLoader::finished(const QString &path, const QImage &picture)
{
    m_done.insert(path, picture);
    if (!picture.isNull()) emit ready(path, picture);
}
