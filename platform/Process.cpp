/*
 * Supplies the system's Process: one shared SystemProcess that passes each start to
 * QProcess::startDetached.
 */
#include "platform/Process.h"

#include <QProcess>

Process &Process::real()
{
    // A function-local static, built on the first call and shared by every later caller.
    static SystemProcess real;
    return real;
}

bool SystemProcess::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}
