#pragma once
// Read-modify-write of a small file of the user's (such as ~/.xscreensaver) that other
// programs edit too, so that no edit is lost and nothing is written where it should not.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Gets the file's bytes (nothing when there is no file) and returns the new bytes, or
// nothing to leave the file as it is. May be called again when the file changed meanwhile.
using FileEdit = std::function<std::optional<QByteArray>(const std::optional<QByteArray> &)>;

// Edits the file at path:
// - under an exclusive lock on "<path>.nuvira-lock" beside it, so that two of our edits
//   never overlap (waiting for it at most a few seconds);
// - a link is followed only when the link and its target belong to the effective user
//   (so root, run with another user's HOME, never writes through a link the user made);
//   anything but a regular file is refused;
// - the new bytes go to a temporary file in the same folder, with the old file's owner
//   and mode, synced to disk, and renamed over the file only when the file is still the
//   one that was read (same identity and bytes); otherwise it is read again and the edit
//   made anew, a few times.
// Returns whether the file was written. Throws std::runtime_error with the reason.
bool EditFileLocked(const QString &path, const FileEdit &edit);
