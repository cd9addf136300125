#include "RuffleView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <csignal>
#include <cstdio>
#include <sys/types.h>

namespace {

// The page: only the player page itself may be navigated to; its console lines go to
// the view.
class RufflePage : public QWebEnginePage {
public:
    RufflePage(QWebEngineProfile *profile, RuffleView *view, QUrl pageUrl)
        : QWebEnginePage(profile, view), m_view(view), m_pageUrl(std::move(pageUrl))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        return isMainFrame && url == m_pageUrl;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int, const QString &) override
    {
        if (message.startsWith(QLatin1String("nuvira:"))) m_view->pageSaid(message);
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

private:
    RuffleView *m_view;
    QUrl m_pageUrl;
};

QString jsString(const QString &s)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : s) {
        if (c == u'"' || c == u'\\') out += u'\\';
        if (c.unicode() < 0x20 || c == QChar(0x2028) || c == QChar(0x2029))
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + u'"';
}

} // namespace

QList<RuffleView::DeviceFont> RuffleView::deviceFonts()
{
    const QString dir = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    const DeviceFont fonts[] = {{"sans", "DejaVu Sans", dir + "DejaVuSans.ttf"},
                                {"serif", "DejaVu Serif", dir + "DejaVuSerif.ttf"},
                                {"typewriter", "DejaVu Sans Mono", dir + "DejaVuSansMono.ttf"}};
    QList<DeviceFont> found;
    for (const DeviceFont &font : fonts)
        if (QFileInfo(font.file).isFile()) found << font;
    return found;
}

RuffleView::Drawing RuffleView::chooseDrawing(const QString &glRenderer, const QString &asked)
{
    if (asked == QLatin1String("canvas")) return Drawing::Canvas;
    if (asked == QLatin1String("webgl")) return Drawing::WebGL;
    if (!asked.isEmpty())
        std::fprintf(stderr, "nuvira: NUVIRA_FLASH_RENDERER is canvas or webgl, not \"%s\"; chosen by the machine\n",
                     qPrintable(asked));
    static const char *const software[] = {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software Rasterizer"};
    if (glRenderer.isEmpty()) return Drawing::Canvas;
    for (const char *name : software)
        if (glRenderer.contains(QLatin1String(name), Qt::CaseInsensitive)) return Drawing::Canvas;
    return Drawing::WebGL;
}

RuffleView::RuffleView(QWidget *parent, QWebEngineProfile *profile, const QString &componentDir,
                       const QList<DeviceFont> &fonts, Drawing drawing)
    : QWebEngineView(parent), m_profile(profile), m_drawing(drawing),
      m_pageUrl(QUrl::fromLocalFile(QDir(componentDir).filePath(QStringLiteral("player.html"))))
{
    QStringList entries;
    for (const DeviceFont &font : fonts)
        entries << QStringLiteral("[%1, %2, %3]")
                       .arg(jsString(font.device), jsString(font.family),
                            jsString(QUrl::fromLocalFile(font.file).toString(QUrl::FullyEncoded)));
    m_setupCall =
        QStringLiteral("nuviraSetup(%1, [%2])")
            .arg(jsString(drawing == Drawing::WebGL ? QStringLiteral("wgpu-webgl") : QStringLiteral("canvas")),
                 entries.join(u','));
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(false);
    setPage(makePage());
    // Lies over the view, in the same parent, while a fresh page takes over: a widget
    // of the view itself would go under the page's new drawing widget.
    m_cover = new QLabel(parent ? parent : this);
    m_cover->setScaledContents(true);
    m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_cover->hide();
    m_coverLimit.setSingleShot(true);
    connect(&m_coverLimit, &QTimer::timeout, this, &RuffleView::uncover);
    openPage();
    // A movie can make its renderer hold gigabytes (a script that doubles a string);
    // WebAssembly's memory never shrinks, so only a new process gives it back.
    m_watch.setInterval(1000);
    connect(&m_watch, &QTimer::timeout, this, &RuffleView::watchRenderer);
    m_watch.start();
}

RuffleView::~RuffleView() { delete m_cover.data(); }

QWebEnginePage *RuffleView::makePage()
{
    auto *page = new RufflePage(m_profile, this, m_pageUrl);
    page->setBackgroundColor(Qt::black);
    QWebEngineSettings *s = page->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    s->setAttribute(QWebEngineSettings::WebGLEnabled, m_drawing == Drawing::WebGL);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        if (page == this->page()) pageLoaded(ok);
    });
    // A lost renderer process: the movie it played failed; a fresh page goes on.
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this, page] {
        if (page != this->page()) return;
        m_ready = false;
        const bool wasLoading = m_showing;
        m_showing = false;
        m_pending.clear();
        uncover();
        openPage();
        if (wasLoading && m_events.failed) m_events.failed();
    });
    return page;
}

int RuffleView::rendererBudgetMib()
{
    bool ok = false;
    const int mib = qEnvironmentVariableIntValue("NUVIRA_FLASH_RENDERER_MIB", &ok);
    return ok && mib > 0 ? mib : 1024;
}

qint64 RuffleView::rendererMib() const
{
    const qint64 pid = page()->renderProcessPid();
    if (pid <= 0) return -1;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

void RuffleView::watchRenderer()
{
    // Also after the movie failed: the memory it took stays with the process.
    const qint64 mib = rendererMib();
    const int budget = rendererBudgetMib();
    if (mib <= budget) return;
    std::fprintf(stderr, "nuvira: the Flash renderer holds %lld MiB, over its %d MiB: the movie is dropped\n",
                 static_cast<long long>(mib), budget);
    // Its end is reported like any lost renderer: the movie fails, a fresh page follows.
    ::kill(static_cast<pid_t>(page()->renderProcessPid()), SIGKILL);
}

void RuffleView::openPage()
{
    m_ready = false;
    m_pageBaseMib = -1;
    page()->load(m_pageUrl);
}

int RuffleView::pageGrowthMib()
{
    bool ok = false;
    const int mib = qEnvironmentVariableIntValue("NUVIRA_FLASH_PAGE_GROWTH_MIB", &ok);
    return ok && mib >= 0 ? mib : 64;
}

void RuffleView::freshPage()
{
    // The last frame stays on the screen, over the view, until the new page has drawn
    // its first movie's first frame.
    if (m_cover && isVisible() && !m_cover->isVisible()) {
        m_cover->setPixmap(grab());
        placeCover();
        m_cover->show();
        m_cover->raise();
        m_coverLimit.start(10000);
    }
    QWebEnginePage *old = page();
    setPage(makePage());
    delete old;
    openPage();
}

void RuffleView::uncoverOnceDrawn()
{
    // The page's frame reaches the view's own drawing a moment after the page said so:
    // the cover goes once the view has drawn twice since (or after 300 ms, as a movie
    // that stays still may not make it draw again).
    if (!m_cover || !m_cover->isVisible()) return;
    auto *drawing = findChild<QQuickWidget *>();
    if (!drawing) return uncover();
    disconnect(m_drawn);
    m_drawsToUncover = 2;
    m_drawn = connect(
        drawing->quickWindow(), &QQuickWindow::afterRendering, this,
        [this] {
            if (--m_drawsToUncover <= 0) uncover();
        },
        Qt::QueuedConnection);
    m_coverLimit.start(300);
}

void RuffleView::uncover()
{
    disconnect(m_drawn);
    m_coverLimit.stop();
    if (!m_cover || !m_cover->isVisible()) return;
    m_cover->hide();
    m_cover->clear();
}

void RuffleView::pageLoaded(bool ok)
{
    if (!ok) return;
    m_ready = true;
    page()->runJavaScript(m_setupCall);
    if (!m_pending.isEmpty()) run(std::exchange(m_pending, QString()));
}

void RuffleView::run(const QString &script)
{
    if (!m_ready) {
        m_pending = script;
        return;
    }
    page()->runJavaScript(script);
}

void RuffleView::setEvents(Events events) { m_events = std::move(events); }

void RuffleView::load(const QString &path, const QColor &stage)
{
    // What Ruffle's movies leave behind (about half a MiB each, in the WebAssembly
    // heap, the script heap and the engine's caches) stays with the renderer process,
    // even over a reload of the page. Between two movies, once the renderer has grown
    // by pageGrowthMib() since its page's movies started, or holds 5/8 of its budget, a
    // new page with a process of its own takes over and the old one ends.
    if (m_ready) {
        const qint64 mib = rendererMib();
        if (mib > rendererBudgetMib() * 5 / 8 || (m_pageBaseMib > 0 && mib >= m_pageBaseMib + pageGrowthMib()))
            freshPage();
    }
    ++m_seq;
    m_showing = true;
    if (m_allowMovie) m_allowMovie(path);
    run(QStringLiteral("nuviraLoad(%1, %2, %3)")
            .arg(m_seq)
            .arg(jsString(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)), jsString(stage.name())));
}

void RuffleView::clear()
{
    ++m_seq;
    m_showing = false;
    uncover();
    if (m_allowMovie) m_allowMovie({});
    run(QStringLiteral("nuviraClear()"));
}

void RuffleView::click(const QPoint &pos)
{
    if (m_ready) page()->runJavaScript(QStringLiteral("nuviraClick(%1, %2)").arg(pos.x()).arg(pos.y()));
}

void RuffleView::pageSaid(const QString &line)
{
    const QStringList words = line.split(u' ');
    if (words.size() < 2 || words[1].toInt() != m_seq || !m_showing) return;
    if (words[0] == QLatin1String("nuvira:started") && words.size() == 4) {
        uncoverOnceDrawn();
        // The script heap's collector swings the renderer by some 20 MiB: its growth is
        // counted from the least it held as a movie started.
        if (const qint64 mib = rendererMib(); mib > 0 && (m_pageBaseMib < 0 || mib < m_pageBaseMib))
            m_pageBaseMib = mib;
        if (m_events.started) m_events.started(words[2].toInt(), words[3].toDouble());
    } else if (words[0] == QLatin1String("nuvira:failed")) {
        m_showing = false;
        uncover();
        if (m_events.failed) m_events.failed();
    }
}

void RuffleView::placeCover()
{
    if (m_cover) m_cover->setGeometry(m_cover->parent() == this ? rect() : geometry());
}

void RuffleView::resizeEvent(QResizeEvent *event)
{
    QWebEngineView::resizeEvent(event);
    placeCover();
}

void RuffleView::moveEvent(QMoveEvent *event)
{
    QWebEngineView::moveEvent(event);
    placeCover();
}

void RuffleView::hideEvent(QHideEvent *event)
{
    uncover();
    QWebEngineView::hideEvent(event);
}
