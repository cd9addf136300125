#pragma once
// The Flash movie control of both programs. It reads what a movie's header says -
// stage size, frame rate, frame count and the stage background colour - and counts
// frames on a clock that Play starts (restarted when the renderer shows the first
// frame). The movie itself is drawn by NUVIRA's Flash
// component (FlashComponent), loaded the first time a movie is shown; without the
// component the control paints the stage colour over its whole area instead. Movies
// are ".swf" files, uncompressed ("FWS"), zlib-compressed ("CWS") or LZMA-compressed
// ("ZWS", SWF 13 and later); anything else and movies that declare more than
// FlashMaxMovieBytes are unplayable and never reach the component.
//
// Chromium's sandbox cannot run as root, so as root the component is loaded only with
// NUVIRA_FLASH_AS_ROOT=1 in the environment; without it the stage colour stands in and
// one line on standard error says why.
//
// A path that names no movie (the creator's "noswf"), a truncated or garbage file:
// the control shows nothing (its parent shows through), reports 0 frames and raises
// nothing. A movie the component cannot play shows the stage colour and reports 0
// frames from then on. Once the component has ended its renderer (the application is
// about to quit) the stage colour stands in for every movie. Size, position and
// visibility are the widget's own; a 0 x 0 control shows nothing. repaint() paints at
// once.
#include "media/FlashMovie.h"

#include <QColor>
#include <QElapsedTimer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <optional>

class FlashRenderer;

// How long a renderer may take to show a movie's first frame before the movie counts
// as shown (so that a movie that never starts does not hold the show).
constexpr int FlashStartPatienceMs = 20000;

class FlashPlayer : public QWidget {
    Q_OBJECT
public:
    explicit FlashPlayer(QWidget *parent = nullptr);
    ~FlashPlayer() override;

    // Loads the movie at path in place of the one shown; stops the clock (the current
    // frame goes back to 0). Never raises: an unplayable path leaves no movie loaded.
    void setMovie(const QString &path);
    QString movie() const;
    bool hasMovie() const;

    // Starts (or restarts from frame 0) the clock of the loaded movie. Without a movie
    // it does nothing.
    void Play();
    // Stops the clock; the current frame stays where it is.
    void Stop();
    bool isPlaying() const;

    // True while the Flash component draws the movie (false: the stand-in paints the
    // stage colour).
    bool isRendered() const;

    // Frames of the loaded movie as the renderer counted them once it started the
    // movie, else as the header says; 0 without a movie or when the renderer failed.
    int FrameCount() const;
    int TotalFrames() const { return FrameCount(); }
    // The frame now shown, counted from 0 like the Flash control does: it advances at
    // the movie's frame rate from Play and, as a Flash movie loops, starts again at 0
    // after the last frame (setLoop(false) holds it on the last frame instead).
    // 0 without a movie or before Play.
    int CurrentFrame() const;
    double FrameRate() const;
    // True once the playing movie has shown each of its frames once: its clock (which
    // starts when the renderer shows the first frame) has run FrameCount() frames.
    // Also true when there is nothing to wait for: no movie, no frames, a failed
    // movie, a stopped clock, or a renderer that has not shown the movie's first frame
    // within FlashStartPatienceMs of Play.
    bool shownThrough() const;
    QColor BackgroundColor() const;
    QSize stageSize() const;

    void setLoop(bool loop);
    bool loop() const;

    // A left-button press and release at pos, handed straight to the control (the way
    // a window procedure is called directly): it does not pass the application's event
    // filters. It is taken as a click on the movie, exactly like a real click.
    void click(const QPoint &pos = QPoint(0, 0));
    // Left clicks the movie has taken, real or sent with click().
    int clickCount() const;

signals:
    // A left click reached the movie (press and release inside the control).
    void movieClicked(const QPoint &pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    FlashRenderer *renderer();
    void rendererStarted(int frames, double rate);
    void rendererFailed();
    void rendererGone();

    FlashRenderer *m_renderer = nullptr;
    bool m_rendererSought = false;
    bool m_rendering = false; // the renderer shows the current movie
    std::optional<int> m_renderedFrames;
    double m_renderedRate = 0.0;
    bool m_failed = false;
    QString m_movie;
    std::optional<FlashMovieInfo> m_info;
    QElapsedTimer m_clock;
    qint64 m_clockOffsetMs = 0;
    bool m_playing = false;
    bool m_loop = true;
    int m_stoppedFrame = 0;
    bool m_leftDown = false;
    int m_clicks = 0;
};
