/*
 * Runs the saver program as a child of the watcher, sharing the watcher's standard input, output
 * and error, and reports on stderr when it fails to start and when it ends. start and stop return
 * at once and do nothing when the child is already in the wanted state. stopAndWait and the
 * destructor block until the child is gone or the waits run out.
 */
#include "idle/SaverProcess.h"

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

SaverProcess::SaverProcess(const QString &program, QObject *parent) : QObject(parent), m_program(program)
{
    m_process.setProgram(program);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.setInputChannelMode(QProcess::ForwardedInputChannel);
    // The modifier runs in the child between fork and exec, so the death signal is set on the
    // saver process itself.
    m_process.setChildProcessModifier([] {
        // The saver ends when the watcher does, however the watcher ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            std::fprintf(stderr, "nuvira-idle: cannot start %s: %s\n", qPrintable(m_program),
                         qPrintable(m_process.errorString()));
    });
    // How each saver ended, for the user's log.
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus how) {
        // A saver ended by a signal, such as the SIGTERM from stop(), arrives here as CrashExit.
        if (how == QProcess::NormalExit)
            std::fprintf(stderr, "nuvira-idle: the saver ended with status %d\n", code);
        else
            std::fprintf(stderr, "nuvira-idle: the saver was killed by a signal\n");
    });
}

SaverProcess::~SaverProcess() { stopAndWait(5000); }

void SaverProcess::start()
{
    // Starting only when nothing runs keeps one copy, so a second idle() while the saver shows is
    // ignored.
    if (running()) return;
    m_process.start();
}

void SaverProcess::stop()
{
    if (running()) m_process.terminate();
}

void SaverProcess::stopAndWait(int timeoutMs)
{
    if (!running()) return;
    m_process.terminate();
    // Waits up to timeoutMs after SIGTERM, then at most 2 s more after SIGKILL, so the
    // destructor's call blocks for 7 s at most.
    if (!m_process.waitForFinished(timeoutMs)) {
        std::fprintf(stderr, "nuvira-idle: %s did not end on SIGTERM; killed\n", qPrintable(m_program));
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}
