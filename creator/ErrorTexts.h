#pragma once
// What the creator tells its user when something fails, in Spanish. The layers below the
// window throw their own errors or return their outcomes, worded in English (the JPEG
// decoder, the file layer, the system's error texts under a locale without
// translations); here, and only here, they become the short Spanish line the window
// shows, with the library's words, put into Spanish where known, as its details.
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

#include "builder/BuildCommand.h"
#include "builder/BuildOutcome.h"

class MediaError;

// A message for the user: one line, and the details behind the box's details button.
struct ErrorMessage {
    QString text;
    QString details;
};

// The text with every known English phrase put into Spanish; what is not known stays.
QString SpanishDetails(const QString &text);

namespace ErrorTexts {

// Any error that left a handler: a message of ours as it is, the library's words
// otherwise.
ErrorMessage ForError(const std::exception_ptr &error);
// A source picture that cannot be decoded for a preview; a kind that is not supported
// keeps its own message.
ErrorMessage UnreadablePicture(const QString &path, const std::exception_ptr &error);
// A picture the effect preview passes over for the next one that can be read.
ErrorMessage SkippedPicture(const QString &skipped, const QString &shown);
// A music file the player cannot open or play.
ErrorMessage UnplayableSound(const QString &path, const MediaError &error);
// The kinds of file a list takes.
enum class FileKind { Pictures, Movies, Music };
// Files dropped onto a list that its add dialog would not offer (files: the refused).
ErrorMessage RefusedDrop(FileKind listTakes, const QStringList &files);
// Sounds asked for on a Flash saver.
ErrorMessage NoFlashSounds();
// An output name the saver cannot be written under.
QString BadOutputName(OutputNameProblem problem);
// A build refused before anything was written (no files, no effect, a bad path), or
// nothing when the outcome is no refusal.
std::optional<QString> BuildRefusal(const BuildOutcome &outcome);
// The cause of a failed build where the user can act on it, told before the verdict.
std::optional<ErrorMessage> BuildFailureCause(const BuildOutcome &outcome);
// The details of the verdict of a failed build: the file at fault and the cause.
QString BuildFailureDetails(const BuildOutcome &outcome);
// The install could not be done.
QString InstallFailed(const std::exception &error);

} // namespace ErrorTexts
