// The plugin entry of NUVIRA's Flash component. Its instance is a factory that keeps
// nothing: Qt deletes it only when the process exits, long after the application
// object, and nothing of the web engine may live that long. What the renderers share -
// a locked-down web profile and the filter of its requests - belongs to the
// application's Flash session, which ends with its renderers before the application
// does.
#include "LocalFiles.h"
#include "RuffleView.h"
#include "media/FlashRenderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QQuickWindow>
#include <QStringList>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

#include <memory>
#include <unistd.h>

// Qt's context that every OpenGL context of the process shares with. The web engine
// reads it as it starts, even without OpenGL. Qt makes one at start-up when asked to
// beforehand; the programs do not ask (it would cost every picture saver some 35 ms and
// 60 MB), so the component makes it, before the web engine starts.
QOpenGLContext *qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

// Refuses every request but those LocalFiles allows.
class LocalOnly : public QWebEngineUrlRequestInterceptor {
public:
    LocalOnly(const QString &componentDir, const QStringList &fonts) : files(componentDir, fonts) {}
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!files.allows(info.requestUrl())) info.block(true);
    }
    LocalFiles files;
};

// Makes Qt's share context if there is none; with start false it is not started, and
// OpenGL's driver is not loaded (Mesa's software one alone is some 20 MiB). It goes at
// the start of the application's destructor, after the web engine's own clean-up
// (registered later, so run earlier).
void shareOpenGL(bool start)
{
    if (qt_gl_global_share_context()) return;
    auto *context = new QOpenGLContext;
    if (start) context->create();
    qt_gl_set_global_share_context(context);
    qAddPostRoutine([] {
        delete qt_gl_global_share_context();
        qt_gl_set_global_share_context(nullptr);
    });
}

// Nothing in the process draws with OpenGL: Qt is told so before it first looks for
// OpenGL on X, which the web engine makes it do, and which loads the system's driver
// (Mesa's software one with LLVM: some 25 MiB of the saver process for nothing). Left
// alone where QT_XCB_GL_INTEGRATION already says what to use.
void withoutOpenGL()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        return;
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    // Qt reads the variable once, at the first question about OpenGL, asked here; the
    // programs this process starts are left to choose for themselves.
    QOpenGLContext::supportsThreadedOpenGL();
    qunsetenv("QT_XCB_GL_INTEGRATION");
}

// A GPU may draw here: the kernel offers a render node (or NVIDIA's device).
bool gpuDevice()
{
    return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty() ||
           QFileInfo::exists(QStringLiteral("/dev/nvidiactl"));
}

// The GL_RENDERER of Qt's share context, empty without OpenGL.
QString openGLRenderer()
{
    QOpenGLContext *context = qt_gl_global_share_context();
    if (!context || !context->isValid()) return {};
    QOffscreenSurface surface;
    surface.setFormat(context->format());
    surface.create();
    if (!context->makeCurrent(&surface)) return {};
    const auto *name = reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER));
    const QString renderer = QString::fromLatin1(name ? name : "");
    context->doneCurrent();
    return renderer;
}

// What the component made for this application: its renderers (their widgets belong
// to the controls that show them), the web profile they share and the filter of that
// profile's requests. It is made with the first renderer and ends when the application
// is about to quit (the event loop has returned; the windows, the web engine and the
// application object are all still there), tearing down in dependency order: the
// renderers and their pages, the profile, then the filter. A renderer asked for after
// that starts a session of its own.
class FlashSession : public QObject {
public:
    static FlashSession &current(const QString &componentDir, RuffleView::Drawing drawing)
    {
        if (!s_current) s_current = new FlashSession(componentDir, drawing);
        return *s_current;
    }

    RuffleView *create(QWidget *parent, const QString &componentDir)
    {
        m_views.removeAll(nullptr);
        auto *view = new RuffleView(parent, m_profile.get(), componentDir, m_fonts, m_drawing);
        // Each renderer's page may read the movie it shows now, and no other.
        view->setAllowMovie([this, view](const QString &path) { m_filter.files.setMovie(view, path); });
        connect(view, &QObject::destroyed, this, [this, view] { m_filter.files.setMovie(view, {}); });
        m_views << view;
        return view;
    }

    ~FlashSession() override
    {
        for (const QPointer<RuffleView> &view : std::as_const(m_views)) delete view.data();
        m_profile->setUrlRequestInterceptor(nullptr);
        m_profile.reset();
        if (s_current == this) s_current = nullptr;
    }

private:
    FlashSession(const QString &componentDir, RuffleView::Drawing drawing)
        : m_drawing(drawing), m_fonts(RuffleView::deviceFonts()), m_filter(componentDir, fontFiles(m_fonts)),
          m_profile(std::make_unique<QWebEngineProfile>())
    {
        // No storage name: off the record, nothing kept on disk.
        m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        m_profile->setSpellCheckEnabled(false);
        m_profile->setUrlRequestInterceptor(&m_filter);
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { delete this; });
        // A program that never ran its event loop: the first thing the application's
        // destructor does (the profile made above started the web engine, whose own
        // clean-up, registered then, runs after this one).
        qAddPostRoutine([] { delete s_current; });
    }

    static inline FlashSession *s_current = nullptr;
    static QStringList fontFiles(const QList<RuffleView::DeviceFont> &fonts)
    {
        QStringList files;
        for (const RuffleView::DeviceFont &font : fonts) files << font.file;
        return files;
    }

    RuffleView::Drawing m_drawing;                // how every page draws
    QList<RuffleView::DeviceFont> m_fonts;        // handed to every page
    LocalOnly m_filter;                           // outlives the profile that calls it
    std::unique_ptr<QWebEngineProfile> m_profile; // outlives the pages made on it
    QList<QPointer<RuffleView>> m_views;
};

} // namespace

class FlashPlugin : public QObject, public FlashRendererFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID FlashRendererFactory_iid)
    Q_INTERFACES(FlashRendererFactory)
public:
    FlashPlugin()
    {
        // OpenGL is started where a GPU may draw (it may still be a software one, as under
        // Xvfb), or where WebGL is asked for.
        const QString asked = qEnvironmentVariable("NUVIRA_FLASH_RENDERER");
        const bool openGL = asked == QLatin1String("webgl") || (asked != QLatin1String("canvas") && gpuDevice());
        if (!openGL) withoutOpenGL();
        shareOpenGL(openGL);
        const QString glRenderer = openGL ? openGLRenderer() : QString();
        m_drawing = RuffleView::chooseDrawing(glRenderer, asked);
        // Chromium's sandbox cannot start as root; anyone else keeps it.
        if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        // The GPU thread and audio run inside this process rather than in processes of
        // their own, so the zygote for unsandboxed helpers is not started either (one
        // process and some 10 MiB less; the renderers keep their sandbox); WebAssembly is
        // compiled, and checked, function by function as it is first called (the movie
        // starts sooner: Ruffle's module is 14 MB), and its hot functions are compiled
        // again, optimised, on one background thread rather than on all cores, where they
        // held up the first frame (a third less CPU before it); no background services;
        // the engine's settings for small machines (smaller caches and script heaps: some
        // 15 MiB less in all, the same CPU and start time, measured with
        // bench/flash/flash.sh).
        QByteArray flags =
            " --in-process-gpu --disable-features=AudioServiceOutOfProcess --no-unsandboxed-zygote"
            " --js-flags=\"--wasm-lazy-compilation --wasm-lazy-validation --wasm-num-compilation-tasks=1\""
            " --disable-background-networking --disable-component-update"
            " --disable-domain-reliability --disable-sync --no-pings --enable-low-end-device-mode";
        if (m_drawing == RuffleView::Drawing::Canvas) {
            // No GPU at all: Ruffle draws on a 2D canvas and Qt Quick composes in software.
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
            flags += " --disable-gpu --disable-gpu-compositing";
        } else {
            // The web engine uses the GPU only under Qt Quick on OpenGL. Chromium refuses
            // WebGL on a software OpenGL; asked for there, it is allowed.
            QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
            if (RuffleView::chooseDrawing(glRenderer, {}) == RuffleView::Drawing::Canvas)
                flags += " --ignore-gpu-blocklist";
        }
        // Flags given in QTWEBENGINE_CHROMIUM_FLAGS come last: Chromium takes the last of a
        // repeated flag, so they override these.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + ' ' + qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    }

    FlashRenderer *create(QWidget *parent, const QString &componentDir) override
    {
        return FlashSession::current(componentDir, m_drawing).create(parent, componentDir);
    }

private:
    RuffleView::Drawing m_drawing;
};

#include "FlashPlugin.moc"
