// The picture show control on a real X server (run under Xvfb): frames are put on the
// window from memory shared with the server, past the toolkit's own copy of the window.
#include "effects/ImageShow.h"
#include "effects/EffectPrimitives.h"
#include "effects/ShowEffect.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

namespace {

xcb_connection_t *Connection() { return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection(); }

// What the X server shows in the control's area, as Format_RGB32.
QImage OnScreen(const QWidget &w)
{
    const QWidget *top = w.window();
    const QPoint at = w.mapTo(top, QPoint(0, 0));
    xcb_connection_t *c = Connection();
    auto *reply =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_drawable_t(top->winId()), int16_t(at.x()),
                                          int16_t(at.y()), uint16_t(w.width()), uint16_t(w.height()), ~0u),
                            nullptr);
    if (!reply) return QImage();
    QImage image(w.size(), QImage::Format_RGB32);
    const uchar *data = xcb_get_image_data(reply);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        std::memcpy(row, data + size_t(y) * size_t(w.width()) * 4, size_t(w.width()) * 4);
        for (int x = 0; x < image.width(); ++x) row[x] |= 0xFF000000u;
    }
    std::free(reply);
    return image;
}

// Waits (events running) until the screen shows Want in the control's area.
bool ShowsSoon(const QWidget &w, const QImage &want, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (OnScreen(w) == want) return true;
        QTest::qWait(20);
    }
    return false;
}

QImage Pattern(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 3 + seed) & 0xFF, (y * 5 + seed * 7) & 0xFF, (x ^ y ^ seed) & 0xFF));
    return image;
}

// Counts the frames the toolkit paints (the others were put on the window directly).
class CountingShow : public TImageShow {
public:
    using TImageShow::TImageShow;
    int paints = 0;

protected:
    void Paint() override
    {
        ++paints;
        TImageShow::Paint();
    }
};

class ImageShowOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        // Away from the window's corner, so that a frame put at the wrong place shows.
        window.resize(230, 150);
        show = new CountingShow(&window);
        show->SetAutoSize(false);
        show->setGeometry(20, 10, 200, 120);
        show->SetCenter(true);
        show->SetColor(Qt::black);
        show->SetDelay(0);
        show->SetStep(7);
        show->SetStyle(0);
        show->SetPicture(first);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        show->Execute();
        while (show->Busy()) QTest::qWait(5);
        show->SetManual(true);
    }

    // Plays Style by hand through Progress values, checking every frame on the screen; the
    // old screen is what the window shows, with what DrawOnOld draws on it in OnStart.
    void PlayAndCheck(int style, const QImage &picture, const std::function<void(QImage &)> &DrawOnOld = {})
    {
        QImage old = show->BackBufferSnapshot();
        if (DrawOnOld) {
            DrawOnOld(old);
            show->OnStart = [DrawOnOld](TCustomImageShow *, const QImage &, QImage &screen) { DrawOnOld(screen); };
        }
        show->SetStyle(style);
        show->SetPicture(picture);
        show->SetRandomSeed(quint32(style) * 2654435761u); // the same draws for the random effects
        EffectRandom random(quint32(style) * 2654435761u);
        show->Execute();
        for (int p : {12, 40, 41, 75, 30, 97, 60}) {
            SCOPED_TRACE(p);
            show->SetProgress(p);
            const QImage want = RenderEffectFrame(old, picture, style, 7, p, random);
            ASSERT_EQ(show->FrameSnapshot(), want);
            ASSERT_EQ(OnScreen(*show), want) << "the window shows another frame";
            ASSERT_EQ(show->BackBufferSnapshot(), want);
        }
        show->SetProgress(100);
        show->Stop();
        show->OnStart = nullptr;
        ASSERT_EQ(OnScreen(*show), picture);
    }

    QWidget window;
    CountingShow *show = nullptr;
    const QImage first = Pattern(200, 120, 1), second = Pattern(200, 120, 2);
};

} // namespace

TEST_F(ImageShowOnX, FramesAreOnTheWindowWithoutTheToolkitsPaint)
{
    for (int style = 1; style <= LastEffectNumber; ++style) {
        SCOPED_TRACE(style);
        show->paints = 0;
        PlayAndCheck(style, style % 2 ? second : first);
        // Only a frame that follows a change of BackBuffer off the screen goes through the
        // toolkit: the first one at most.
        EXPECT_LE(show->paints, 1);
    }
}

TEST_F(ImageShowOnX, AnExposedWindowShowsTheLastFrameNotAnOlderOne)
{
    PlayAndCheck(1, second);
    // The server forgets the window's contents and asks for them again.
    xcb_clear_area(Connection(), 1, xcb_window_t(window.winId()), 0, 0, 0, 0);
    xcb_flush(Connection());
    QTest::qWait(100);
    EXPECT_TRUE(ShowsSoon(*show, second));
}

TEST_F(ImageShowOnX, AWidgetOverTheControlStaysOnTop)
{
    // Not opaque to the toolkit: it paints itself, and whatever lies below shows first.
    struct Red : QWidget {
        using QWidget::QWidget;
        void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::red); }
    } cover(&window);
    cover.setGeometry(30, 20, 40, 30);
    cover.show();
    QTest::qWait(50);
    show->paints = 0;
    const QImage old = show->BackBufferSnapshot();
    show->SetStyle(118);
    show->SetPicture(second);
    show->Execute();
    for (int p : {20, 50, 80}) {
        show->SetProgress(p);
        const QImage screen = OnScreen(*show);
        EXPECT_EQ(screen.pixel(25, 25), qRgb(255, 0, 0)) << p;
        EXPECT_EQ(screen.pixel(100, 80), show->BackBufferSnapshot().pixel(100, 80)) << p;
    }
    EXPECT_EQ(show->paints, 3) << "the toolkit paints the frames where a widget lies over the control";
    show->Stop();
}

TEST_F(ImageShowOnX, ThreadedTransitionsEndOnThePicture)
{
    show->SetManual(false);
    show->SetDelay(5);
    for (int style : {1, 61, 118, 129, 119, 150}) {
        SCOPED_TRACE(style);
        const QImage &picture = style % 2 ? second : first;
        show->SetStyle(style);
        show->SetPicture(picture);
        show->Execute();
        QElapsedTimer t;
        t.start();
        while (show->Busy() && t.elapsed() < 10000) QTest::qWait(5);
        ASSERT_FALSE(show->Busy());
        EXPECT_EQ(show->FrameSnapshot(), picture);
        EXPECT_EQ(show->BackBufferSnapshot(), picture);
        EXPECT_TRUE(ShowsSoon(*show, picture));
    }
}

TEST_F(ImageShowOnX, TransitionsInARowStartFromTheLastScreen)
{
    // Each starts from the frames the one before left in the two bitmaps.
    for (const auto &[style, picture] :
         {std::pair{61, &second}, {1, &first}, {118, &second}, {129, &first}, {150, &second}}) {
        SCOPED_TRACE(style);
        PlayAndCheck(style, *picture);
    }
}

TEST_F(ImageShowOnX, WhatOnStartDrawsOnTheOldScreenIsInEveryFrame)
{
    PlayAndCheck(61, second);
    const auto mark = [](QImage &old) { QPainter(&old).fillRect(5, 5, 70, 40, Qt::red); };
    for (int style : {61, 1}) {
        SCOPED_TRACE(style);
        PlayAndCheck(style, first, mark);
    }
}

TEST_F(ImageShowOnX, ASmallerPictureStartsFromTheLastScreen)
{
    PlayAndCheck(61, second);
    // The next picture is placed anew in the middle: the window keeps the last screen
    // until its first frame.
    const QImage small = Pattern(120, 70, 3);
    show->SetStyle(1);
    show->SetPicture(small);
    show->Execute();
    EXPECT_EQ(show->BackBufferSnapshot(), second);
    EXPECT_EQ(OnScreen(*show), second);
    show->SetProgress(100);
    show->Stop();
    QImage want = second;
    QPainter(&want).drawImage(40, 25, small);
    EXPECT_EQ(OnScreen(*show), want);
    EXPECT_EQ(show->BackBufferSnapshot(), want);
}
