#pragma once
// The project as a value: what the window's controls hold, and the automatic project file
// that records it. One table of the file's keys serves both writing the file and the
// close check's comparison.
#include <QString>
#include <QStringList>

namespace PrivateProfile {
class Profile;
}

struct SaverProject {
    // Which type button is checked; the file records none when neither is.
    enum class TypeChoice { None, Pictures, Flash };
    TypeChoice type = TypeChoice::Pictures;
    QStringList sourceFiles;
    QStringList musicFiles;
    int quitChoice = -1; // chosen closing rule, -1 when none
    int delaySeconds = 5;
    QString outputFolder; // the output field's text
    QString outputName;
    int outputKind = 0; // 0 ".scr", 1 ".exe"
};

// Sets every key of the project in the profile (in memory; the caller saves it). Keys of
// longer lists written earlier stay; readers go by the counts.
void WriteProject(const SaverProject &project, PrivateProfile::Profile &file);

// Whether the file records the project, as the close check compares: the type only when
// Pictures is chosen, the lists by their counts, every other key exactly.
bool ProjectMatches(const SaverProject &project, const PrivateProfile::Profile &file);
