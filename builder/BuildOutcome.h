#pragma once
// What a build (or a package write) came to: success, or the step that failed, the file
// at fault and the cause in words. The programs turn it into their own messages.
#include <QString>

struct BuildOutcome {
    enum class Failure {
        None,
        NoSources,          // nothing to build
        NoEffects,          // a picture saver without an enabled effect
        BadOutputPath,      // the output path holds control characters (file: the path)
        BeyondLimits,       // the lists do not fit the package format (detail: why)
        RuntimeNotWritten,  // the output could not be created or the runtime not written
        UnreadableSource,   // a picture, movie or music file could not be read
        UnsupportedPicture, // a picture of a kind the builder does not take
        BadPicture,         // a picture that could not be decoded or was refused
        UnplayableMovie,    // a file whose Flash movie header cannot be read (detail: why)
        WriteFailed,        // writing or completing the package failed
        DiskFull,           // no space left on the output's disk (file: the output, detail: its folder)
        Cancelled,          // stopped between pictures on request
    };
    Failure failure = Failure::None;
    QString file;   // the file at fault, when there is one
    QString detail; // the cause, as the library or the check worded it

    bool ok() const { return failure == Failure::None; }
    explicit operator bool() const { return ok(); }

    static BuildOutcome fail(Failure f, const QString &file = {}, const QString &detail = {})
    {
        return BuildOutcome{f, file, detail};
    }
};
