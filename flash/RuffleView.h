#pragma once
// The Flash component's renderer: Ruffle in a web view whose page is kept between
// movies (the WebAssembly is compiled once per process). The page and the movies come
// from local files only; every other request is refused.
#include "media/FlashRenderer.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

class QWebEngineProfile;

class RuffleView : public QWebEngineView, public FlashRenderer {
    Q_OBJECT
public:
    // A font file that draws one of Ruffle's device fonts ("sans", "serif",
    // "typewriter"); family is the name the file gives itself.
    struct DeviceFont {
        QString device, family, file;
    };
    // How Ruffle draws: on a 2D canvas (no filters, no BitmapData.draw, blend modes drawn
    // as normal, even-odd fills only, gradients approximated), or with its wgpu renderer
    // on WebGL, which draws all of that but needs the web engine's GPU process.
    enum class Drawing { Canvas, WebGL };
    // WebGL where OpenGL runs on a GPU. Where it runs in software (Mesa's llvmpipe),
    // WebGL cost about four times the CPU of the canvas, and more memory and start time,
    // so the canvas is chosen there. NUVIRA_FLASH_RENDERER=canvas or webgl decides instead.
    // glRenderer: the GL_RENDERER string of the machine's OpenGL, empty without OpenGL.
    static Drawing chooseDrawing(const QString &glRenderer, const QString &asked);

    RuffleView(QWidget *parent, QWebEngineProfile *profile, const QString &componentDir, const QList<DeviceFont> &fonts,
               Drawing drawing);
    ~RuffleView() override;
    // The files of Debian's fonts-dejavu-core found here; without them Ruffle draws all
    // device text with its own sans-serif font.
    static QList<DeviceFont> deviceFonts();
    // Called with each movie the page is to load (an empty path when it shows none):
    // that file alone is opened to the page.
    void setAllowMovie(std::function<void(const QString &)> allowMovie) { m_allowMovie = std::move(allowMovie); }

    QWidget *widget() override { return this; }
    void setEvents(Events events) override;
    void load(const QString &path, const QColor &stage) override;
    void clear() override;
    void click(const QPoint &pos) override;

    // A line the page wrote to its console ("nuvira:started ...", "nuvira:failed ...").
    void pageSaid(const QString &line);

    // Above this much memory (resident, in MiB) the page's renderer process is ended:
    // the movie fails, and a fresh page goes on with the next one. 1024 unless
    // NUVIRA_FLASH_RENDERER_MIB says otherwise. Above 5/8 of it the page is loaded
    // afresh before the next movie.
    static int rendererBudgetMib();
    // How much the renderer may grow (MiB, resident) over the least it held as one of
    // its page's movies started, before a fresh page in a new process takes over at the
    // next change of movie: 64 unless NUVIRA_FLASH_PAGE_GROWTH_MIB says otherwise (0: at every change; for tests
    // and benchmarks).
    static int pageGrowthMib();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWebEnginePage *makePage();
    void openPage();
    // Replaces the page (and its renderer process) by a new one, the last frame shown
    // over the view until the new page shows its first movie.
    void freshPage();
    void uncover();
    void uncoverOnceDrawn();
    void placeCover();
    void watchRenderer();
    // The resident memory of the page's renderer process in MiB, -1 when unknown.
    qint64 rendererMib() const;
    void pageLoaded(bool ok);
    void run(const QString &script);

    QWebEngineProfile *m_profile;
    Drawing m_drawing;
    QUrl m_pageUrl;
    std::function<void(const QString &)> m_allowMovie;
    Events m_events;
    bool m_ready = false;
    QString m_pending;               // the call waiting for the page
    QString m_setupCall;             // hands the device fonts and the renderer to each page that loads
    int m_seq = 0;                   // counts the loads; events of older ones are dropped
    bool m_showing = false;          // a movie is loading or playing
    QTimer m_watch;                  // looks at the renderer's memory
    qint64 m_pageBaseMib = -1;       // the least memory of the renderer as a movie of its page started
    QPointer<QLabel> m_cover;        // the last frame, over the view while a new page starts
    QTimer m_coverLimit;             // a page that shows nothing is uncovered all the same (a still movie sooner)
    QMetaObject::Connection m_drawn; // counts the drawings of the view before it is uncovered
    int m_drawsToUncover = 0;
};
