/*
 * Decodes one picture at a time on a worker thread and reports it through decoded or failed. show
 * records the latest request and raises m_generation. Each decode keeps the generation it started
 * with, and when its thread ends the result is delivered only if no show or drop came since;
 * otherwise the newest m_wanted is started instead. For example, show(A) starts generation 1, then
 * show(B) and show(C) raise it to 3; A ends stale, C is decoded next and B never is.
 */
#include "creator/PreviewDecoder.h"
#include "builder/PicturePreparation.h"
#include "creator/PreviewImages.h"

#include <QThread>

#include <memory>

PreviewDecoder::PreviewDecoder(QObject *parent) : QObject(parent) {}

PreviewDecoder::~PreviewDecoder()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void PreviewDecoder::show(const QString &path, QSize box, qreal ratio)
{
    m_wanted = path;
    m_box = box;
    m_ratio = ratio;
    ++m_generation;
    // A running decode is not interrupted; its finished handler picks up the new request.
    if (!m_thread) startDecode();
}

void PreviewDecoder::drop()
{
    m_wanted.clear();
    ++m_generation;
}

void PreviewDecoder::startDecode()
{
    const QString path = m_wanted;
    const int generation = m_generation;
    const QSize box = m_box;
    const qreal ratio = m_ratio;
    struct Result {
        QImage picture;
        std::exception_ptr error;
    };
    auto result = std::make_shared<Result>();
    m_thread = QThread::create([path, box, ratio, result] {
        try {
            result->picture = FitOnBlack(LoadSourcePicture(path, DevicePixels(box, ratio)), box, ratio);
        } catch (...) {
            result->error = std::current_exception();
        }
    });
    connect(m_thread, &QThread::finished, this, [this, path, generation, ratio, result] {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
        if (generation != m_generation) {
            // Another file was asked for meanwhile (or the preview dropped): only the
            // latest wish is decoded.
            if (!m_wanted.isEmpty()) startDecode();
            return;
        }
        m_wanted.clear();
        if (result->error)
            emit failed(path, result->error);
        else
            emit decoded(result->picture, ratio);
    });
    m_thread->start();
}
