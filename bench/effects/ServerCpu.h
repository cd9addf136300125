#pragma once
// Processor time of the X server that a benchmark runs against, read from /proc.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <unistd.h>

// Processor time of the X server named by NUVIRA_X_PID, in milliseconds; 0 without one.
// Its scheduler statistics count it in nanoseconds (a transition costs the server a few clock
// ticks only); /proc/PID/stat's ticks where the kernel keeps no such statistics.
inline double ServerCpuMs()
{
    static const QByteArray pid = qgetenv("NUVIRA_X_PID");
    if (pid.isEmpty()) return 0;
    QFile schedstat(QStringLiteral("/proc/%1/schedstat").arg(QString::fromLatin1(pid)));
    if (schedstat.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const double ns = schedstat.readAll().split(' ').value(0).toDouble(&ok);
        if (ok) return ns / 1e6;
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.readAll();
    // The fields after the command's closing parenthesis: utime and stime are the 12th and
    // 13th of them.
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 13) return 0;
    return (f[11].toDouble() + f[12].toDouble()) * 1e3 / double(sysconf(_SC_CLK_TCK));
}
