#include "media/FlashComponent.h"
#include "media/FlashRenderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QSettings>
#include <QStandardPaths>

namespace FlashComponent {
namespace {

constexpr auto PluginFile = "libnuvira-flash.so";
constexpr auto PageFile = "player.html";

struct Found {
    FlashRendererFactory *factory = nullptr;
    QString filesDir;
};

std::optional<QList<Location>> &overriddenPlaces()
{
    static std::optional<QList<Location>> places;
    return places;
}

std::optional<Found> &found()
{
    static std::optional<Found> f;
    return f;
}

// The web engine, as it is loaded after the application object was made, asks for
// Qt's OpenGL share context to be set up before that. The component makes that context
// itself (the programs do not pay for it unless a movie is shown), so the advice is
// dropped while the component loads; every other message goes on as before.
QtMessageHandler passedOn = nullptr;

void withoutShareAdvice(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin")))
        return;
    passedOn(type, context, message);
}

Location folder(const QString &dir) { return {dir, dir}; }

Location besideProgram(const QString &programDir)
{
    return folder(QDir(programDir).filePath(QStringLiteral("nuvira-flash")));
}

// Where a prefix keeps the component: the plugin in the private library folder (with or
// without the multiarch folder), the files under the data folder.
QList<Location> underPrefix(const QString &prefix)
{
    const QString files = prefix + QStringLiteral("/share/nuvira/flash");
    QList<Location> places;
#ifdef NUVIRA_MULTIARCH
    places.append({prefix + QStringLiteral("/lib/" NUVIRA_MULTIARCH "/nuvira"), files});
#endif
    places.append({prefix + QStringLiteral("/lib/nuvira"), files});
    return places;
}

const Location installed{QStringLiteral(NUVIRA_FLASH_PLUGIN_DIR), QStringLiteral(NUVIRA_FLASH_FILES_DIR)};

// A component is complete when its plugin and its page are there; whether the plugin
// loads is known only when it is loaded.
bool complete(const Location &l)
{
    return QFileInfo(QDir(l.pluginDir).filePath(QLatin1String(PluginFile))).isFile() &&
           QFileInfo(QDir(l.filesDir).filePath(QLatin1String(PageFile))).isFile();
}

Found search(const QList<Location> &places)
{
    for (const Location &place : places) {
        if (!complete(place)) continue;
        QPluginLoader loader(QDir(place.pluginDir).filePath(QLatin1String(PluginFile)));
        passedOn = qInstallMessageHandler(withoutShareAdvice);
        const bool loaded = loader.load();
        qInstallMessageHandler(passedOn);
        if (!loaded) continue;
        if (auto *factory = qobject_cast<FlashRendererFactory *>(loader.instance()))
            return {factory, QFileInfo(place.filesDir).absoluteFilePath()};
    }
    return {};
}

} // namespace

QList<Location> searchPlaces(const QString &programDir)
{
    QList<Location> places{besideProgram(programDir)};
    if (const auto r = recorded()) places.append(*r);
    places.append(installed);
    for (const char *prefix : {"/usr", "/usr/local"})
        for (const Location &l : underPrefix(QLatin1String(prefix)))
            if (!places.contains(l)) places.append(l);
    return places;
}

QList<Location> searchPlaces()
{
    if (overriddenPlaces()) return *overriddenPlaces();
    return searchPlaces(QCoreApplication::applicationDirPath());
}

void setSearchDirs(const QStringList &dirs)
{
    QList<Location> places;
    for (const QString &d : dirs) places.append(folder(d));
    setSearchPlaces(places);
}

void setSearchPlaces(const QList<Location> &places)
{
    overriddenPlaces() = places;
    found().reset();
}

FlashRendererFactory *factory(QString *filesDir)
{
    if (!found()) found() = search(searchPlaces());
    if (filesDir) *filesDir = found()->filesDir;
    return found()->factory;
}

QString recordFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/nuvira/flash-component.ini");
}

std::optional<Location> recorded()
{
    if (!QFileInfo(recordFile()).isFile()) return std::nullopt;
    const QSettings s(recordFile(), QSettings::IniFormat);
    const Location l{s.value(QStringLiteral("plugin")).toString(), s.value(QStringLiteral("files")).toString()};
    if (QDir::isRelativePath(l.pluginDir) || QDir::isRelativePath(l.filesDir) || !complete(l)) return std::nullopt;
    return l;
}

bool recordOwn(const QString &programDir)
{
    const Location beside = besideProgram(programDir);
    std::optional<Location> own;
    if (complete(beside))
        own = Location{QFileInfo(beside.pluginDir).canonicalFilePath(), QFileInfo(beside.filesDir).canonicalFilePath()};
    else if (complete(installed))
        own = installed;
    if (!own || recorded() == own) return true;
    QDir().mkpath(QFileInfo(recordFile()).absolutePath());
    QSettings s(recordFile(), QSettings::IniFormat);
    s.setValue(QStringLiteral("plugin"), own->pluginDir);
    s.setValue(QStringLiteral("files"), own->filesDir);
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace FlashComponent
