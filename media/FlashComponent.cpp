#include "media/FlashComponent.h"
#include "media/FlashRenderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <optional>

namespace {

constexpr auto PluginFile = "libnuvira-flash.so";

struct Found {
    FlashRendererFactory *factory = nullptr;
    QString dir;
};

std::optional<QStringList> &overriddenDirs() {
    static std::optional<QStringList> dirs;
    return dirs;
}

std::optional<Found> &found() {
    static std::optional<Found> f;
    return f;
}

// The web engine, as it is loaded after the application object was made, asks for
// Qt's OpenGL share context to be set up before that. The component makes that context
// itself (the programs do not pay for it unless a movie is shown), so the advice is
// dropped while the component loads; every other message goes on as before.
QtMessageHandler passedOn = nullptr;

void withoutShareAdvice(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin")))
        return;
    passedOn(type, context, message);
}

Found search() {
    for (const QString &dir : FlashComponent::searchDirs()) {
        const QString file = QDir(dir).filePath(QLatin1String(PluginFile));
        if (!QFileInfo(file).isFile()) continue;
        QPluginLoader loader(file);
        passedOn = qInstallMessageHandler(withoutShareAdvice);
        const bool loaded = loader.load();
        qInstallMessageHandler(passedOn);
        if (!loaded) continue;
        if (auto *factory = qobject_cast<FlashRendererFactory *>(loader.instance()))
            return {factory, QFileInfo(dir).absoluteFilePath()};
    }
    return {};
}

} // namespace

QStringList FlashComponent::searchDirs() {
    if (overriddenDirs()) return *overriddenDirs();
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("nuvira-flash")),
            QStringLiteral(NUVIRA_FLASH_INSTALL_DIR)};
}

void FlashComponent::setSearchDirs(const QStringList &dirs) {
    overriddenDirs() = dirs;
    found().reset();
}

FlashRendererFactory *FlashComponent::factory(QString *dir) {
    if (!found()) found() = search();
    if (dir) *dir = found()->dir;
    return found()->factory;
}
