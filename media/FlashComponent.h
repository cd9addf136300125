#pragma once
// NUVIRA's Flash component: the renderer plugin (libnuvira-flash.so) and the files it
// loads (player.html, Ruffle's scripts and WebAssembly). In a build tree, and beside a
// saver, both lie in one folder "nuvira-flash"; installed, the plugin lies in a private
// library folder and the files under the data folder. A program loads it once, the first
// time a movie is to be shown, from the first of these places that holds one that loads:
//   1. beside the program (a saver's own folder);
//   2. the component of the creator or nuvira-build that last ran for this user, as they
//      record it (a record naming a component that is no longer there is ignored);
//   3. the folders compiled in (where `cmake --install` puts it);
//   4. the standard places of a Debian system, under /usr and /usr/local.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class FlashRendererFactory;

namespace FlashComponent {

struct Location {
    QString pluginDir; // holds libnuvira-flash.so
    QString filesDir;  // holds player.html and Ruffle
    bool operator==(const Location &) const = default;
};

// The places searched for a program in programDir, in order (the record is read now).
QList<Location> searchPlaces(const QString &programDir);
// The places searched by this program.
QList<Location> searchPlaces();
// Replaces the places searched (tests): each folder holds both plugin and files. The next
// lookup searches again.
void setSearchDirs(const QStringList &dirs);
void setSearchPlaces(const QList<Location> &places);
// The loaded component's factory and the folder of its files; nullptr when no place holds
// a plugin that loads.
FlashRendererFactory *factory(QString *filesDir = nullptr);

// The file where the programs that build savers record their component for the user:
// <data folder>/nuvira/flash-component.ini.
QString recordFile();
// The recorded component, when its plugin and page are still there.
std::optional<Location> recorded();
// Records the component that a program in programDir uses itself (the one beside it, else
// the installed one), so that savers stored anywhere find it. Nothing is recorded when the
// program has none, and the file is left alone when it already says so. False when the
// record cannot be written.
bool recordOwn(const QString &programDir);

} // namespace FlashComponent
