#pragma once
// How the picture show control's pixels reach its window: through the toolkit's painter, or,
// where the X server shares memory with us, by the server copying them onto the window
// itself, past the toolkit. The control composes its picture and its frames in surfaces the
// presenter makes, and asks it to put a changed part on the window; when the presenter
// cannot do that there and then, the control paints it through the toolkit.
//
// GUI thread only.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <memory>

class QWidget;

// A 32-bit bitmap (Format_RGB32), in memory the display shares where it can.
class TSurface {
public:
    explicit TSurface(QImage image) : m_image(std::move(image)) {}
    virtual ~TSurface() = default;
    TSurface(const TSurface &) = delete;
    TSurface &operator=(const TSurface &) = delete;

    QImage &image() { return m_image; }
    const QImage &image() const { return m_image; }
    // Returns once the display has read what was put from this surface: it may change then.
    virtual void waitRead() {}

private:
    QImage m_image;
};

class TFramePresenter {
public:
    // The X server's shared memory where the application draws on an X server that shares
    // memory with it, the toolkit's painter otherwise.
    static std::unique_ptr<TFramePresenter> create(QWidget &control);
    virtual ~TFramePresenter() = default;

    virtual std::unique_ptr<TSurface> newSurface(const QSize &size) = 0;
    // True when parts of a surface can be put on the window past the toolkit.
    virtual bool putsPastToolkit() const = 0;
    // True when Area (control coordinates) of Source can be put on the window now.
    virtual bool canPut(TSurface &source, const QRect &area) = 0;
    // Puts these parts (control coordinates) of Source, whose pixel (0, 0) lies at Origin in
    // the control, on the window; only after canPut said yes for their bounding box.
    virtual void put(TSurface &source, const QRegion &region, const QPoint &origin) = 0;

    // The toolkit's paint (in the control's paintEvent): Area of the control's Picture.
    void paint(const QImage &picture, const QRect &area);

protected:
    explicit TFramePresenter(QWidget &control) : m_control(control) {}
    QWidget &m_control;
};
