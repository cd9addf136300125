#pragma once
// The package writer: appends the media and the trailer to an output file that already
// holds the runtime executable.
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

#include "builder/BuildOutcome.h"
#include "builder/PicturePreparation.h"
#include "package/PackageFormat.h"

class QFileDevice;

using package::SaverType;

// What the writer takes from the project besides the output path and the source list.
struct PackageSettings {
    SaverType saverType = SaverType::Pictures;
    QStringList musicFiles;                           // in playing order (pictures only)
    int quitRule = int(package::QuitRule::MouseMove); // QuitMode 1..5
    int delaySeconds = 5;                             // interval between pictures
    QList<int> enabledEffects;                        // effect numbers
    MaskOption mask;                                  // the hidden mask option of picture preparation
    QSize screen;                                     // W x H of the prepared pictures
};

// Called before picture k (0-based) of n is stored, in order, on the thread that writes
// the package, so a window can show progress. The pictures themselves are prepared on a
// few worker threads (as many as cores, at most four), a few pictures ahead of the one
// being stored.
using PackageProgress = std::function<void(int k, int n)>;

// Why the lists cannot be stored in one package (more than 100 pieces, more than 58 music
// files, 2 GB or more of copied files), as a message for the user; empty when they can.
QString PackageLimitProblem(const QStringList &sourceList, const PackageSettings &settings);

// Appends the pieces and the trailer to out, which is open for writing and holds the
// runtime. Lists beyond the format's limits are refused before anything is written.
// cancel, when given, is read before each picture is stored and before a worker starts
// one. Shows nothing: the outcome says what
// failed, on which file, and why.
BuildOutcome WritePackage(QFileDevice &out, const QStringList &sourceList, const PackageSettings &settings,
                          const PackageProgress &progress = {}, const std::atomic<bool> *cancel = nullptr);
// The same on the file at outputPath, which must exist; it is appended to and closed.
BuildOutcome WritePackage(const QString &outputPath, const QStringList &sourceList, const PackageSettings &settings,
                          const PackageProgress &progress = {});
