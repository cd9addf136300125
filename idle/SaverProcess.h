#pragma once
// The saver the watcher starts: one copy at a time, in show mode (no arguments), ended
// with SIGTERM as every screensaver daemon ends its savers. It dies with the watcher even
// when the watcher is killed.
#include <QObject>
#include <QProcess>

class SaverProcess : public QObject {
    Q_OBJECT
public:
    explicit SaverProcess(const QString &program, QObject *parent = nullptr);
    ~SaverProcess() override;
    void start();
    // SIGTERM; returns at once.
    void stop();
    // SIGTERM, then waits up to timeoutMs for it to end (SIGKILL after that).
    void stopAndWait(int timeoutMs);
    bool running() const { return m_process.state() != QProcess::NotRunning; }

private:
    QString m_program;
    QProcess m_process;
};
