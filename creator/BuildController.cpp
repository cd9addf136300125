/*
 * Runs BuildSaver on a QThread created for each build and hands the outcome back on the
 * controller's own thread.
 */
#include "creator/BuildController.h"

#include <QThread>

#include <memory>

BuildController::BuildController(QObject *parent) : QObject(parent) {}

BuildController::~BuildController()
{
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

void BuildController::start(const BuildRequest &request)
{
    m_cancel = false;
    auto outcome = std::make_shared<BuildOutcome>();
    // Request and outcome are captured by value; the shared outcome lives on until the finished
    // handler has read it.
    m_thread = QThread::create([this, request, outcome] {
        *outcome = BuildSaver(
            request,
            [this](int k, int n) {
                QMetaObject::invokeMethod(
                    this, [this, k, n] { emit progress(k, n); }, Qt::QueuedConnection);
            },
            &m_cancel);
    });
    // Runs on the controller's thread; wait makes sure the thread has returned before it is
    // deleted.
    connect(m_thread, &QThread::finished, this, [this, request, outcome] {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
        emit finished(request, *outcome);
    });
    m_thread->start();
}
