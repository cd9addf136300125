/*
 * Shows a Flash movie by combining the header data from readFlashMovie with a renderer made by the
 * Flash component. The component is looked up on demand, at most once per control, and only when a
 * real movie is loaded. The control keeps its own frame clock, and renderer callbacks can adjust
 * it: start restarts the clock and supplies the real frame count and rate, while failure drops
 * back to painting the stage colour. Callers drive playback through setMovie, then Play and Stop.
 * CurrentFrame and shownThrough are computed from the clock each time they are asked.
 */
#include "media/FlashPlayer.h"
#include "media/FlashComponent.h"
#include "media/FlashRenderer.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <utility>

FlashPlayer::FlashPlayer(QWidget *parent) : QWidget(parent)
{
    // The control draws the stage itself; without a movie the window beneath shows.
    setAutoFillBackground(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

FlashPlayer::~FlashPlayer() { delete m_renderer; }

namespace {
// Chromium's sandbox cannot start as root, and a movie's exploit would then run as
// unconfined root: the component is loaded as root only when asked for. Says so once.
bool componentAllowed()
{
    if (geteuid() != 0 || qgetenv("NUVIRA_FLASH_AS_ROOT") == "1") return true;
    static bool said = false;
    // std::exchange returns the old flag and sets it, so the warning is printed once per process
    // however many controls ask.
    if (!std::exchange(said, true))
        std::fputs("nuvira: Flash movies are not played as root (Chromium's sandbox cannot run); "
                   "only their stage colour shows. NUVIRA_FLASH_AS_ROOT=1 plays them unsandboxed.\n",
                   stderr);
    return false;
}
} // namespace

FlashRenderer *FlashPlayer::renderer()
{
    if (m_rendererSought) return m_renderer;
    // The flag is set before the root check and the lookup, so a refusal or a missing component is
    // never retried and every later call returns the same pointer.
    m_rendererSought = true;
    if (!componentAllowed()) return nullptr;
    QString dir;
    if (FlashRendererFactory *factory = FlashComponent::factory(&dir)) {
        m_renderer = factory->create(this, dir);
        if (m_renderer) {
            m_renderer->widget()->setGeometry(rect());
            // The widget stays hidden until setMovie has loaded a movie into it, so the stage
            // colour painted by paintEvent shows meanwhile.
            m_renderer->widget()->hide();
            // The component ends its renderers when the application is about to quit;
            // the stage colour stands in from then on.
            connect(m_renderer->widget(), &QObject::destroyed, this, &FlashPlayer::rendererGone);
            // The callbacks capture a QPointer, so a renderer reporting after this control is
            // destroyed calls nothing.
            const QPointer<FlashPlayer> self(this);
            m_renderer->setEvents({[self](int frames, double rate) {
                                       if (self) self->rendererStarted(frames, rate);
                                   },
                                   [self] {
                                       if (self) self->rendererFailed();
                                   }});
        }
    }
    return m_renderer;
}

void FlashPlayer::setMovie(const QString &path)
{
    m_movie = path;
    m_info = readFlashMovie(path);
    m_playing = false;
    m_stoppedFrame = 0;
    m_renderedFrames.reset();
    m_renderedRate = 0.0;
    m_failed = false;
    m_rendering = false;
    // The component is looked for only once a real movie is to be shown.
    if (FlashRenderer *r = m_info ? renderer() : m_renderer) {
        if (m_info) {
            r->load(QFileInfo(path).absoluteFilePath(), m_info->background);
            m_rendering = true;
        } else {
            r->clear();
        }
        r->widget()->setVisible(m_rendering);
    }
    update();
}

void FlashPlayer::rendererGone()
{
    // Nulling the pointer keeps the destructor, resizeEvent and setMovie away from the widget that
    // the component has already deleted.
    m_renderer = nullptr;
    m_rendering = false;
    update();
}

void FlashPlayer::rendererStarted(int frames, double rate)
{
    // Reports that arrive after a failure, or after a switch to a path with no movie, are ignored.
    if (!m_rendering) return;
    m_renderedFrames = frames;
    m_renderedRate = rate;
    // The movie really starts now: the clock counts from here.
    if (m_playing) {
        m_clock.start();
        m_clockOffsetMs = 0;
    }
}

void FlashPlayer::rendererFailed()
{
    if (!m_rendering) return;
    // The stage colour stands in, and the callers move on to the next movie.
    m_rendering = false;
    m_failed = true;
    m_renderer->clear();
    m_renderer->widget()->hide();
    update();
}

QString FlashPlayer::movie() const { return m_movie; }
bool FlashPlayer::hasMovie() const { return m_info.has_value(); }
bool FlashPlayer::isRendered() const { return m_rendering; }

void FlashPlayer::Play()
{
    if (!m_info) return;
    m_clock.start();
    m_clockOffsetMs = 0;
    m_playing = true;
    update();
}

void FlashPlayer::Stop()
{
    if (!m_playing) return;
    // The frame must be read before m_playing is cleared, because CurrentFrame only consults the
    // clock while playing.
    m_stoppedFrame = CurrentFrame();
    m_playing = false;
}

bool FlashPlayer::isPlaying() const { return m_playing; }

int FlashPlayer::FrameCount() const
{
    // A renderer failure makes FrameCount report 0, which in turn makes CurrentFrame return 0 and
    // shownThrough return true.
    if (!m_info || m_failed) return 0;
    return m_renderedFrames ? *m_renderedFrames : m_info->frameCount;
}

int FlashPlayer::CurrentFrame() const
{
    const int frames = FrameCount();
    if (frames <= 0) return 0;
    if (!m_playing) return m_stoppedFrame;
    const double rate = FrameRate();
    if (rate <= 0) return 0;
    // For example, at 12 frames per second and 2500 ms elapsed, shown = floor(2500 × 12 / 1000) =
    // 30. With 24 frames, looping gives frame 6; without looping it is held at 23.
    const auto shown = static_cast<qint64>(std::floor((m_clock.elapsed() + m_clockOffsetMs) * rate / 1000.0));
    if (m_loop) return static_cast<int>(shown % frames);
    return static_cast<int>(std::min<qint64>(shown, frames - 1));
}

bool FlashPlayer::shownThrough() const
{
    const int frames = FrameCount();
    const double rate = FrameRate();
    if (frames <= 0 || !m_playing || rate <= 0) return true;
    // Until the renderer reports a start, the frame clock cannot be trusted, so only the patience
    // limit ends the wait.
    if (m_rendering && !m_renderedFrames) return m_clock.elapsed() >= FlashStartPatienceMs;
    return (m_clock.elapsed() + m_clockOffsetMs) * rate / 1000.0 >= frames;
}

double FlashPlayer::FrameRate() const
{
    if (!m_info) return 0.0;
    return m_renderedRate > 0 ? m_renderedRate : m_info->frameRate;
}
QColor FlashPlayer::BackgroundColor() const { return m_info ? m_info->background : QColor(); }
QSize FlashPlayer::stageSize() const { return m_info ? QSize(m_info->stageWidth, m_info->stageHeight) : QSize(); }

void FlashPlayer::setLoop(bool loop)
{
    if (m_playing && loop != m_loop && FrameRate() > 0) {
        // Keep the frame shown now when the rule changes under a running clock.
        const int frame = CurrentFrame();
        m_clock.start();
        // For example, frame 6 at 12 per second gives an offset of ceil(6000 / 12) = 500 ms, and
        // floor(500 × 12 / 1000) is frame 6 again. Rounding up keeps a rounding error from landing
        // on frame 5.
        m_clockOffsetMs = static_cast<qint64>(std::ceil(frame * 1000.0 / FrameRate()));
    }
    m_loop = loop;
}
bool FlashPlayer::loop() const { return m_loop; }

void FlashPlayer::click(const QPoint &pos)
{
    const QPointF local(pos);
    const QPointF global(mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // The handlers are called directly, so the click is counted and movieClicked is emitted as for
    // a real click. The renderer receives it only while it is drawing the movie.
    mousePressEvent(&press);
    mouseReleaseEvent(&release);
    if (m_rendering) m_renderer->click(pos);
}

int FlashPlayer::clickCount() const { return m_clicks; }

void FlashPlayer::paintEvent(QPaintEvent *)
{
    // Without a movie nothing is painted; since auto-fill is off, the parent shows through.
    if (!m_info) return;
    QPainter painter(this);
    painter.fillRect(rect(), m_info->background);
}

void FlashPlayer::resizeEvent(QResizeEvent *)
{
    if (m_renderer) m_renderer->widget()->setGeometry(rect());
}

void FlashPlayer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) m_leftDown = true;
    event->accept();
}

void FlashPlayer::mouseReleaseEvent(QMouseEvent *event)
{
    // A release counts as a click only after a left press was seen on this control.
    if (event->button() == Qt::LeftButton && m_leftDown) {
        m_leftDown = false;
        ++m_clicks;
        emit movieClicked(event->position().toPoint());
    }
    event->accept();
}

void FlashPlayer::contextMenuEvent(QContextMenuEvent *event)
{
    // The movie has no menu of its own here.
    event->accept();
}
