#include "RuffleView.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

// The page: only the player page itself may be navigated to; its console lines go to
// the view.
class RufflePage : public QWebEnginePage {
public:
    RufflePage(QWebEngineProfile *profile, RuffleView *view, QUrl pageUrl)
        : QWebEnginePage(profile, view), m_view(view), m_pageUrl(std::move(pageUrl)) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override {
        return isMainFrame && url == m_pageUrl;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override {
        if (message.startsWith(QLatin1String("nuvira:"))) m_view->pageSaid(message);
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

private:
    RuffleView *m_view;
    QUrl m_pageUrl;
};

QString jsString(const QString &s) {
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

RuffleView::RuffleView(QWidget *parent, QWebEngineProfile *profile, const QString &componentDir,
                       std::function<void(const QString &)> allowDir)
    : QWebEngineView(parent),
      m_pageUrl(QUrl::fromLocalFile(QDir(componentDir).filePath(QStringLiteral("player.html")))),
      m_allowDir(std::move(allowDir)) {
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(false);
    auto *page = new RufflePage(profile, this, m_pageUrl);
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
    s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    setPage(page);
    connect(page, &QWebEnginePage::loadFinished, this, &RuffleView::pageLoaded);
    // A lost renderer process: the movie it played failed; a fresh page goes on.
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        m_ready = false;
        const bool wasLoading = m_showing;
        m_showing = false;
        m_pending.clear();
        openPage();
        if (wasLoading && m_events.failed) m_events.failed();
    });
    openPage();
}

void RuffleView::openPage() {
    m_ready = false;
    page()->load(m_pageUrl);
}

void RuffleView::pageLoaded(bool ok) {
    if (!ok) return;
    m_ready = true;
    if (!m_pending.isEmpty()) run(std::exchange(m_pending, QString()));
}

void RuffleView::run(const QString &script) {
    if (!m_ready) {
        m_pending = script;
        return;
    }
    page()->runJavaScript(script);
}

void RuffleView::setEvents(Events events) { m_events = std::move(events); }

void RuffleView::load(const QString &path, const QColor &stage) {
    ++m_seq;
    m_showing = true;
    m_allowDir(QFileInfo(path).absolutePath());
    run(QStringLiteral("nuviraLoad(%1, %2, %3)")
            .arg(m_seq)
            .arg(jsString(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)),
                 jsString(stage.name())));
}

void RuffleView::clear() {
    ++m_seq;
    m_showing = false;
    run(QStringLiteral("nuviraClear()"));
}

void RuffleView::click(const QPoint &pos) {
    if (m_ready) page()->runJavaScript(QStringLiteral("nuviraClick(%1, %2)").arg(pos.x()).arg(pos.y()));
}

void RuffleView::pageSaid(const QString &line) {
    const QStringList words = line.split(u' ');
    if (words.size() < 2 || words[1].toInt() != m_seq || !m_showing) return;
    if (words[0] == QLatin1String("nuvira:started") && words.size() == 4) {
        if (m_events.started) m_events.started(words[2].toInt(), words[3].toDouble());
    } else if (words[0] == QLatin1String("nuvira:failed")) {
        m_showing = false;
        if (m_events.failed) m_events.failed();
    }
}
