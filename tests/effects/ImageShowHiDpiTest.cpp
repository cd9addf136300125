// The picture show control on a screen of two device pixels to a window pixel (the program
// runs with QT_SCALE_FACTOR=2): a picture at the screen's device pixels is shown pixel for
// pixel, as the old screen of the next transition and at the end of its own.
#include "effects/ImageShow.h"

#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QColor Ink(20, 40, 210), Paper(230, 220, 20);

// One-pixel squares over Size pixels, Ink at (0, 0) unless swapped, for a screen of Ratio.
QImage Checkerboard(const QSize &size, qreal ratio, bool swapped)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (((x + y) % 2 == 0) != swapped ? Ink : Paper).rgb());
    image.setDevicePixelRatio(ratio);
    return image;
}

// Pixels where Shot differs from Expected, both at their own pixels.
int Differences(const QImage &shot, const QImage &expected)
{
    if (shot.size() != expected.size()) return expected.width() * expected.height();
    int count = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if ((shot.pixel(x, y) | 0xff000000u) != (expected.pixel(x, y) | 0xff000000u)) ++count;
    return count;
}

struct Placement {
    const char *name;
    bool stretch; // as the creator's effect preview, over its panel
};

TEST(ImageShowHiDpi, APictureAtDevicePixelsIsShownPixelForPixel)
{
    const QSize window(60, 40);
    for (const Placement &c : {Placement{"auto-sized", false}, Placement{"stretched over its panel", true}}) {
        SCOPED_TRACE(c.name);
        QWidget panel;
        panel.resize(window);
        auto *fill = new QVBoxLayout(&panel);
        fill->setContentsMargins(0, 0, 0, 0);
        auto *show = new TImageShow(&panel);
        if (c.stretch) fill->addWidget(show);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        const qreal ratio = show->devicePixelRatioF();
        ASSERT_EQ(ratio, 2.0) << "run with QT_SCALE_FACTOR=2";
        show->SetStretch(c.stretch);
        show->SetManual(true);
        show->SetStyle(0); // without a handler: the old screen until the last frame

        const QImage first = Checkerboard(window * ratio, ratio, false);
        show->SetPicture(first);
        show->Execute();
        show->SetProgress(100);
        show->Stop();
        EXPECT_EQ(show->size(), window) << "the picture's size in the window";
        EXPECT_EQ(show->FrameSnapshot().size(), first.size()) << "frames at the picture's pixels";
        EXPECT_EQ(Differences(show->grab().toImage(), first), 0) << "at the end of the transition";

        const QImage second = Checkerboard(window * ratio, ratio, true);
        show->SetPicture(second);
        show->Execute();
        show->SetProgress(50);
        EXPECT_EQ(Differences(show->grab().toImage(), first), 0) << "the old screen, during the next transition";
        show->SetProgress(100);
        show->Stop();
        EXPECT_EQ(Differences(show->grab().toImage(), second), 0) << "at the end of the next transition";
    }
}

} // namespace
