#pragma once
// Runs the build on a worker thread while the window stays usable: the worker gets copies
// of everything, tells its progress before each picture through queued calls, and reads
// the cancel request between pictures.
#include <QObject>

#include <atomic>

#include "builder/BuildSaver.h"

class QThread;

class BuildController : public QObject {
    Q_OBJECT
public:
    explicit BuildController(QObject *parent = nullptr);
    // A running build is cancelled and waited for.
    ~BuildController() override;

    void start(const BuildRequest &request);
    bool running() const { return m_thread != nullptr; }
    // Asks the running build to stop before its next picture.
    void cancel() { m_cancel = true; }

signals:
    // Picture k (from 0) of n is being prepared.
    void progress(int k, int n);
    // The build has ended, and the worker with it.
    void finished(const BuildRequest &request, const BuildOutcome &outcome);

private:
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
};
