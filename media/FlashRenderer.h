#pragma once
// What the Flash component (a plugin library, loaded only when a movie is to be shown)
// offers the Flash control: a widget that renders movies. The control reads each
// movie's header itself and keeps the frame clock; the renderer draws the movie and
// tells what it learnt once the movie started, or that it failed.
#include <QColor>
#include <QString>
#include <QtPlugin>
#include <functional>

class QWidget;

class FlashRenderer {
public:
    struct Events {
        // The movie is loaded and playing: its frame count and frame rate as the
        // renderer read them.
        std::function<void(int frames, double rate)> started;
        // The movie cannot be played, or the renderer was lost while playing it.
        std::function<void()> failed;
    };

    virtual ~FlashRenderer() = default;
    // The widget that shows the movie; the control sizes it and owns it. The component
    // deletes it first when the application is about to quit (everything it made ends
    // while the application is still there).
    virtual QWidget *widget() = 0;
    virtual void setEvents(Events events) = 0;
    // Shows the movie at path (a file checked by the control), scaled to show all of
    // its stage with the stage colour around it; playing starts at once.
    virtual void load(const QString &path, const QColor &stage) = 0;
    // Shows nothing.
    virtual void clear() = 0;
    // A left-button press and release at pos, taken by the movie.
    virtual void click(const QPoint &pos) = 0;
};

class FlashRendererFactory {
public:
    virtual ~FlashRendererFactory() = default;
    // A renderer whose files (scripts, WebAssembly) are in componentDir.
    virtual FlashRenderer *create(QWidget *parent, const QString &componentDir) = 0;
};

#define FlashRendererFactory_iid "org.nuvira.FlashRendererFactory/1"
Q_DECLARE_INTERFACE(FlashRendererFactory, FlashRendererFactory_iid)
