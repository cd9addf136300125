#pragma once
// The Flash component's renderer: Ruffle in a web view whose page is kept between
// movies (the WebAssembly is compiled once per process). The page and the movies come
// from local files only; every other request is refused.
#include "media/FlashRenderer.h"

#include <QUrl>
#include <QWebEngineView>

class QWebEngineProfile;

class RuffleView : public QWebEngineView, public FlashRenderer {
    Q_OBJECT
public:
    // allowDir opens a folder to the page (the folder of each movie it is to load).
    RuffleView(QWidget *parent, QWebEngineProfile *profile, const QString &componentDir,
               std::function<void(const QString &)> allowDir);

    QWidget *widget() override { return this; }
    void setEvents(Events events) override;
    void load(const QString &path, const QColor &stage) override;
    void clear() override;
    void click(const QPoint &pos) override;

    // A line the page wrote to its console ("nuvira:started ...", "nuvira:failed ...").
    void pageSaid(const QString &line);

private:
    void openPage();
    void pageLoaded(bool ok);
    void run(const QString &script);

    QUrl m_pageUrl;
    std::function<void(const QString &)> m_allowDir;
    Events m_events;
    bool m_ready = false;
    QString m_pending;  // the call waiting for the page
    int m_seq = 0;      // counts the loads; events of older ones are dropped
    bool m_showing = false; // a movie is loading or playing
};
