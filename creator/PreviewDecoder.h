#pragma once
// The picture preview of the source files page, decoded on a worker thread so that moving
// through a list of large photographs never waits: a file asked for while another is
// decoded is decoded next, the ones asked for and passed over meanwhile are not.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <exception>

class QThread;

class PreviewDecoder : public QObject {
    Q_OBJECT
public:
    explicit PreviewDecoder(QObject *parent = nullptr);
    // Waits for the picture being decoded.
    ~PreviewDecoder() override;

    // Decodes the picture only as large as a box of the given logical size needs at the
    // device pixel ratio, and fits it on black.
    void show(const QString &path, QSize box, qreal ratio);
    // Forgets what was asked: the picture being decoded is not delivered.
    void drop();
    bool pending() const { return m_thread != nullptr; }

signals:
    // The latest picture asked for, fitted, at ratio device pixels per logical pixel.
    void decoded(const QImage &fitted, qreal ratio);
    // The latest picture asked for could not be decoded.
    void failed(const QString &path, const std::exception_ptr &error);

private:
    void startDecode();

    QThread *m_thread = nullptr;
    QString m_wanted; // the picture to show next
    QSize m_box;
    qreal m_ratio = 1.0;
    int m_generation = 0;
};
