#pragma once
// The build operation shared by the creator and nuvira-build: checks the project, writes
// the runtime and the package under a temporary name in the output folder, and renames it
// into place only when it is complete, so a failed or cancelled build leaves the folder
// exactly as it was (an earlier saver of the same name included).
#include <QString>
#include <QStringList>
#include <atomic>

#include "builder/BuildOutcome.h"
#include "builder/WritePackage.h"

struct BuildRequest {
    QStringList sources; // pictures or movies, in showing order
    PackageSettings settings;
    QString output; // the path of the saver to make
};

// Runs the build. progress is called before each picture is prepared; cancel, when given,
// is read between pictures. Safe to run on a worker thread: it shows nothing.
BuildOutcome BuildSaver(const BuildRequest &request, const PackageProgress &progress = {},
                        const std::atomic<bool> *cancel = nullptr);
