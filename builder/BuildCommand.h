#pragma once
// Pieces of the build command shared by the creator and the command-line builder.
#include <QString>

#include "builder/BuildOutcome.h"

class QFileDevice;

// True when text holds a control character (below 0x20, or 0x7f). A saver's path with one
// is refused: it would break the lines of ~/.xscreensaver and of the desktop's records.
bool HasControlCharacters(const QString &text);

// What is wrong with the output name typed in the creator (the file name without its
// extension, written into the output folder), if anything.
enum class OutputNameProblem {
    None,
    ControlCharacters,
    Separator, // holds '/': it would name another folder
    DotName,   // "." or "..": a folder, not a name
};
OutputNameProblem CheckOutputName(const QString &name);

// The outcome of a failed write to out (at file): DiskFull when the disk or the quota is
// full, else kind with the library's words. err is errno right after the failed call.
BuildOutcome WriteFailure(BuildOutcome::Failure kind, const QFileDevice &out, const QString &file, int err);

// Writes the named embedded resource (the runtime) to an open file and makes the file
// executable by everyone. Returns false on any failure.
bool WriteRuntime(const QString &resourceType, const QString &resourceName, QFileDevice &out);

// Copies the named embedded resource into a new file at path (replacing any file there),
// executable by everyone. Returns false on any failure.
bool ExtractRuntime(const QString &resourceType, const QString &resourceName, const QString &path);

// Replaces the extension of a path's file name (from its last dot on), or appends it when
// the file name has no dot.
QString ReplaceExtension(const QString &path, const QString &extension);

// The output path of a build: outputFolder + name + ".exe" when a name is given, else
// outputFolder + the first source's file name; then the extension of outputKind
// (0 ".scr", 1 ".exe") replaces the last one.
QString OutputPath(const QString &outputFolder, const QString &outputName, const QString &firstSource, int outputKind);
