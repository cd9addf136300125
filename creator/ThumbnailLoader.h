#pragma once
// The small pictures of a file list's lines, decoded one after another on a worker
// thread of the lowest priority, so they never hold up the window or the preview.
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <atomic>
#include <deque>

class QThread;

class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    ThumbnailLoader(QSize box, QObject *parent = nullptr);
    // Stops after the picture being decoded and waits for it.
    ~ThumbnailLoader() override;

    // Queues the files that have no small picture yet, for a screen of the given device
    // pixel ratio. A file that cannot be read gets none, and is not tried again.
    void request(const QStringList &paths, qreal ratio);
    // The small picture made for a file, or a null image.
    QImage thumbnail(const QString &path) const { return m_done.value(path); }
    bool busy() const { return m_thread != nullptr; }

signals:
    // A file's small picture is ready (on the loader's thread).
    void ready(const QString &path, const QImage &picture);

private:
    void startWorker();
    void finished(const QString &path, const QImage &picture);

    const QSize m_box;
    qreal m_ratio = 1.0;
    QHash<QString, QImage> m_done; // made or failed (null)
    QMutex m_mutex;
    std::deque<QString> m_queue; // guarded by m_mutex
    std::atomic<bool> m_stop{false};
    QThread *m_thread = nullptr;
};
