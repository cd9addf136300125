/*
 * Writes the embedded runtime into an already open file or into a new file, builds and checks
 * output paths and names, and turns a failed write into a build outcome. ExtractRuntime relies on
 * WriteRuntime for both the bytes and the executable mode. WriteFailure tells a full disk apart
 * from other failures, first by errno and then by the free blocks of the target's folder.
 */
#include "builder/BuildCommand.h"

#include "platform/Resources.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>
#include <sys/statvfs.h>

bool WriteRuntime(const QString &resourceType, const QString &resourceName, QFileDevice &out)
{
    const auto bytes = Resources::find(resourceType, resourceName);
    if (!bytes) return false;
    // A short write counts as a failure, so the file never ends up with only part of the runtime.
    if (out.write(bytes->data(), bytes->size()) != bytes->size()) return false;
    // Through the open handle: a QSaveFile's temporary file carries the mode into place.
    return ::fchmod(out.handle(), 0755) == 0;
}

bool ExtractRuntime(const QString &resourceType, const QString &resourceName, const QString &path)
{
    // The resource is checked first, so a missing resource leaves any file already at path in
    // place.
    if (!Resources::find(resourceType, resourceName)) return false;
    QFile::remove(path); // a new file, so a running copy of an earlier build is not rewritten
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    if (!WriteRuntime(resourceType, resourceName, out)) return false;
    out.close();
    // close() flushes what is still buffered, and a failure there only shows in error()
    // afterwards.
    return out.error() == QFileDevice::NoError;
}

QString ReplaceExtension(const QString &path, const QString &extension)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot counts only inside the file name. For "x/pic.jpg" the result is "x/pic.scr", but for
    // "a.b/c" the dot lies before the slash, so the extension is appended and gives "a.b/c.scr".
    if (dot > slash) return path.left(dot) + extension;
    return path + extension;
}

QString OutputPath(const QString &outputFolder, const QString &outputName, const QString &firstSource, int outputKind)
{
    const QString path = !outputName.isEmpty() ? outputFolder + outputName + QStringLiteral(".exe")
                                               : outputFolder + QFileInfo(firstSource).fileName();
    // Any other kind keeps the path as built: a named output stays name.exe, and an unnamed one
    // keeps its source's extension.
    if (outputKind == 0) return ReplaceExtension(path, QStringLiteral(".scr"));
    if (outputKind == 1) return ReplaceExtension(path, QStringLiteral(".exe"));
    return path;
}

bool HasControlCharacters(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

OutputNameProblem CheckOutputName(const QString &name)
{
    if (HasControlCharacters(name)) return OutputNameProblem::ControlCharacters;
    if (name.contains(QLatin1Char('/'))) return OutputNameProblem::Separator;
    if (name == QLatin1String(".") || name == QLatin1String("..")) return OutputNameProblem::DotName;
    return OutputNameProblem::None;
}

BuildOutcome WriteFailure(BuildOutcome::Failure kind, const QFileDevice &out, const QString &file, int err)
{
    const QString folder = QFileInfo(file).absolutePath();
    bool full = err == ENOSPC || err == EDQUOT;
    // Qt reports a write that stopped part way without the system's reason: then a
    // writable disk with no block left is the reason.
    struct statvfs fs {};
    // This is skipped when the open itself failed. If statvfs fails, full stays false and the
    // failure is reported as kind.
    if (!full && out.error() != QFileDevice::OpenError && ::statvfs(QFile::encodeName(folder).constData(), &fs) == 0)
        full = !(fs.f_flag & ST_RDONLY) && fs.f_bavail == 0;
    if (full) return BuildOutcome::fail(BuildOutcome::Failure::DiskFull, file, folder);
    // Otherwise the failure is reported with Qt's own error text.
    return BuildOutcome::fail(kind, file, out.errorString());
}
