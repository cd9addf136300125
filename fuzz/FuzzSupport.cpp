/*
 * Gives every fuzz target one QCoreApplication, one temporary folder per process to write its
 * input into, and a way to stop with a message. writeScratch builds on scratchFolder, which is
 * made on first use. fail aborts, so any failed check shows up as a crash.
 */
#include "fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void initQt()
{
    // Static because QCoreApplication keeps using argc and argv for its whole lifetime, so they
    // must outlive this call.
    static int argc = 1;
    static char name[] = "nuvira-fuzz";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

QString scratchFolder()
{
    static const QString folder = [] {
        QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/nuvira-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) fail("cannot make a scratch folder");
        // Static so the atexit lambda, which cannot capture, can still reach the path.
        static const QString made = QFile::decodeName(pattern);
        std::atexit([] { QDir(made).removeRecursively(); });
        return made + '/';
    }();
    return folder;
}

QString writeScratch(const QString &name, const std::uint8_t *data, std::size_t size)
{
    const QString path = scratchFolder() + name;
    // Truncate makes sure a shorter input does not keep the tail of the longer one written before
    // it.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        fail("cannot write the scratch file", path);
    return path;
}

void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "FUZZ FAILURE: %s %s\n", what, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz
