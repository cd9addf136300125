#pragma once
// What the creator remembers of its user between sessions: the folder each file dialog
// was left in and the last output folder. Kept in the user's configuration folder
// (nuvira/creator.ini), apart from the project file.
#include <QString>

namespace UserSettings {
// The folder remembered under key, when it still exists; otherwise empty.
QString folder(const QString &key);
// Remembers a folder. A configuration that cannot be written only means nothing is
// remembered: the user's work is not held up for it.
void rememberFolder(const QString &key, const QString &folder);
} // namespace UserSettings
