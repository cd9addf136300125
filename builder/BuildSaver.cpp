/*
 * Refuses a build early when there are no sources, when a picture saver has no effect, when the
 * output path holds control characters or when the lists exceed the package limits. Otherwise it
 * writes the runtime and then the package into one QSaveFile and commits it only when both
 * succeed.
 */
#include "builder/BuildSaver.h"

#include "builder/BuildCommand.h"

#include <QSaveFile>

#include <cerrno>

using Failure = BuildOutcome::Failure;

BuildOutcome BuildSaver(const BuildRequest &request, const PackageProgress &progress, const std::atomic<bool> *cancel)
{
    if (request.sources.isEmpty()) return BuildOutcome::fail(Failure::NoSources);
    if (request.settings.saverType == SaverType::Pictures && request.settings.enabledEffects.isEmpty())
        return BuildOutcome::fail(Failure::NoEffects);
    if (HasControlCharacters(request.output)) return BuildOutcome::fail(Failure::BadOutputPath, request.output);
    if (const QString problem = PackageLimitProblem(request.sources, request.settings); !problem.isEmpty())
        return BuildOutcome::fail(Failure::BeyondLimits, {}, problem);

    // QSaveFile writes beside the target and renames over it on commit; without a commit
    // its temporary file is removed.
    QSaveFile out(request.output);
    // errno is passed straight after the failing call, so WriteFailure can still recognise a full
    // disk.
    if (!out.open(QIODevice::WriteOnly) || !WriteRuntime(QStringLiteral("exefile"), QStringLiteral("head"), out))
        return WriteFailure(Failure::RuntimeNotWritten, out, request.output, errno);
    BuildOutcome outcome = WritePackage(out, request.sources, request.settings, progress, cancel);
    if (!outcome) {
        // The partial file is discarded, and WritePackage's own outcome (cancelled included) is
        // returned unchanged.
        out.cancelWriting();
        return outcome;
    }
    if (!out.commit()) return WriteFailure(Failure::WriteFailed, out, request.output, errno);
    return outcome;
}
