// The plugin entry of NUVIRA's Flash component: one locked-down web profile per
// process, shared by every renderer it makes.
#include "RuffleView.h"
#include "media/FlashRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QCoreApplication>
#include <QObject>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QStringList>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

#include <unistd.h>

// Qt's context that every OpenGL context of the process shares with. Qt makes it at
// start-up when asked to beforehand; the programs do not ask (it would slow every picture
// saver down), so the component makes it when it is loaded, before the web engine starts.
QOpenGLContext *qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

// Lets through only local files in the component's folder and in the folders of the
// movies shown; everything else is refused.
class LocalOnly : public QWebEngineUrlRequestInterceptor {
public:
    void allow(const QString &dir) {
        QMutexLocker lock(&m_mutex);
        const QString d = QDir(dir).absolutePath() + u'/';
        if (!m_dirs.contains(d)) m_dirs << d;
    }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override {
        const QUrl url = info.requestUrl();
        bool ok = false;
        if (url.isLocalFile()) {
            const QString path = QDir::cleanPath(url.toLocalFile());
            QMutexLocker lock(&m_mutex);
            for (const QString &d : m_dirs)
                if (path.startsWith(d)) ok = true;
        } else {
            ok = url.scheme() == QLatin1String("data") || url.scheme() == QLatin1String("blob");
        }
        if (!ok) info.block(true);
    }

private:
    QMutex m_mutex;
    QStringList m_dirs;
};

} // namespace

class FlashPlugin : public QObject, public FlashRendererFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID FlashRendererFactory_iid)
    Q_INTERFACES(FlashRendererFactory)
public:
    FlashPlugin() {
        if (!qt_gl_global_share_context()) {
            auto *context = new QOpenGLContext(this);
            context->create();
            qt_gl_set_global_share_context(context);
        }
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // Chromium's sandbox cannot start as root; anyone else keeps it.
        if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        // No GPU process (Ruffle draws on a 2D canvas and Qt Quick composes in software),
        // audio inside this process rather than one of its own, WebAssembly compiled
        // function by function as it is first called (the movie starts sooner), and no
        // background services.
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        flags += " --disable-gpu --disable-gpu-compositing --in-process-gpu"
                 " --disable-features=AudioServiceOutOfProcess --js-flags=--wasm-lazy-compilation"
                 " --disable-background-networking --disable-component-update"
                 " --disable-domain-reliability --disable-sync --no-pings";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }

    FlashRenderer *create(QWidget *parent, const QString &componentDir) override {
        if (!m_profile) {
            m_profile = new QWebEngineProfile(this); // off the record: nothing kept on disk
            m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
            m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
            m_profile->setSpellCheckEnabled(false);
            m_profile->setUrlRequestInterceptor(&m_filter);
        }
        m_filter.allow(componentDir);
        return new RuffleView(parent, m_profile, componentDir,
                              [this](const QString &dir) { m_filter.allow(dir); });
    }

private:
    LocalOnly m_filter;
    QWebEngineProfile *m_profile = nullptr;
};

#include "FlashPlugin.moc"
