#pragma once
// Starting a program without waiting for it. The real service uses QProcess; tests
// install a RecordingProcess.
#include "platform/ReplaceableService.h"
#include <QString>
#include <QStringList>
#include <vector>

class Process : public ReplaceableService<Process> {
public:
    virtual ~Process() = default;
    // Returns whether the program was started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;

    static Process &real(); // the implementation of this system
};

class SystemProcess : public Process {
public:
    bool startDetached(const QString &program, const QStringList &arguments) override;
};
