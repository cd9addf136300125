#include "effects/FramePresenter.h"

#include "platform/XShmImage.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr QImage::Format FrameFormat = QImage::Format_RGB32;

// Plain memory, painted through the toolkit.
class PainterPresenter final : public TFramePresenter {
public:
    explicit PainterPresenter(QWidget &control) : TFramePresenter(control) {}
    std::unique_ptr<TSurface> newSurface(const QSize &size) override
    {
        return std::make_unique<TSurface>(QImage(size, FrameFormat));
    }
    bool putsPastToolkit() const override { return false; }
    bool canPut(TSurface &, const QRect &) override { return false; }
    void put(TSurface &, const QRegion &, const QPoint &) override {}
};

class SharedSurface final : public TSurface {
public:
    explicit SharedSurface(std::unique_ptr<XShmImage> shared) : TSurface(shared->image()), m_shared(std::move(shared))
    {
    }
    ~SharedSurface() override
    {
        // The pixels go with the shared image: nothing may still point at them.
        m_shared->waitRead();
        image() = QImage();
    }
    void waitRead() override { m_shared->waitRead(); }
    // A surface that was ever shared by value has become a copy of its own.
    bool shared() const { return image().constBits() == m_shared->bits(); }
    XShmImage &xshm() { return *m_shared; }

private:
    std::unique_ptr<XShmImage> m_shared;
};

// Memory shared with the X server, which copies it onto the window past the toolkit's own
// copy of the window. The toolkit's copy is then older than the screen: an exposure of the
// window repaints the control rather than show that copy.
class SharedMemoryPresenter final : public QObject, public TFramePresenter {
public:
    explicit SharedMemoryPresenter(QWidget &control) : TFramePresenter(control) {}
    ~SharedMemoryPresenter() override
    {
        if (m_exposeWatch) m_exposeWatch->removeEventFilter(this);
    }

    std::unique_ptr<TSurface> newSurface(const QSize &size) override
    {
        if (std::unique_ptr<XShmImage> shared = XShmImage::create(size))
            return std::make_unique<SharedSurface>(std::move(shared));
        return std::make_unique<TSurface>(QImage(size, FrameFormat));
    }

    bool putsPastToolkit() const override { return true; }

    bool canPut(TSurface &source, const QRect &area) override
    {
        auto *surface = dynamic_cast<SharedSurface *>(&source);
        if (!surface || !surface->shared()) return false;
        QWidget *host = nativeHost();
        return host && uncovered(area, host) && surface->xshm().suits(host->winId());
    }

    void put(TSurface &source, const QRegion &region, const QPoint &origin) override
    {
        QWidget *host = nativeHost();
        XShmImage &shared = static_cast<SharedSurface &>(source).xshm();
        const WId window = host->winId();
        shared.put(window, region.translated(-origin), origin + m_control.mapTo(host, QPoint(0, 0)));
        shared.flush();
        if (QWindow *w = host->windowHandle(); w != m_exposeWatch) {
            if (m_exposeWatch) m_exposeWatch->removeEventFilter(this);
            m_exposeWatch = w;
            if (w) w->installEventFilter(this);
        }
        m_storeStale = true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Marked before the window handles the exposure, which then paints the control
        // instead of showing the toolkit's older copy.
        if (watched == m_exposeWatch && e->type() == QEvent::Expose && m_storeStale) {
            m_storeStale = false;
            m_control.update();
        }
        return QObject::eventFilter(watched, e);
    }

private:
    // The widget whose native window the control is drawn on.
    QWidget *nativeHost() const { return m_control.internalWinId() ? &m_control : m_control.nativeParentWidget(); }

    // Nothing lies over the area of the control on its native window.
    bool uncovered(const QRect &area, const QWidget *host) const
    {
        const QWindow *window = host->windowHandle();
        if (!window || !window->isExposed() || !m_control.isVisible() || !m_control.updatesEnabled() ||
            m_control.devicePixelRatioF() != 1.0)
            return false;
        for (const QObject *o : m_control.children())
            if (auto *w = qobject_cast<const QWidget *>(o);
                w && !w->isWindow() && w->isVisible() && w->geometry().intersects(area))
                return false;
        // Siblings later in their parent's list lie above: the control's, and its parents'
        // up to the native window.
        for (const QWidget *w = &m_control; w != host; w = w->parentWidget()) {
            if (w->graphicsEffect()) return false;
            const QObjectList &siblings = w->parentWidget()->children();
            for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(w)) + 1; i < siblings.size(); ++i)
                if (auto *s = qobject_cast<const QWidget *>(siblings[i]);
                    s && !s->isWindow() && s->isVisible() && s->geometry().intersects(w->geometry()))
                    return false;
        }
        // The parents must not cut any of it off.
        return QRegion(area).subtracted(m_control.visibleRegion()).isEmpty();
    }

    QPointer<QWindow> m_exposeWatch;
    bool m_storeStale = false;
};

} // namespace

std::unique_ptr<TFramePresenter> TFramePresenter::create(QWidget &control)
{
    if (XShmImage::create(QSize(1, 1))) return std::make_unique<SharedMemoryPresenter>(control);
    return std::make_unique<PainterPresenter>(control);
}

void TFramePresenter::paint(const QImage &picture, const QRect &area)
{
    QPainter window(&m_control);
    window.setCompositionMode(QPainter::CompositionMode_Source);
    const qreal ratio = picture.devicePixelRatio();
    if (ratio == 1.0) {
        window.drawImage(area.topLeft(), picture, area);
        return;
    }
    // A picture at the screen's device pixels: Area's pixels of it, one to one.
    window.drawImage(QRectF(area), picture,
                     QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
}
