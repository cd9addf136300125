// The show inside a screensaver daemon's window, and the private folder of each copy.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "runtime/unithead.h"
#include "tests/runtime/RuntimeFixtures.h"

using namespace fixtures;

namespace {

// Fixture whose open builds a one-picture package, a red 640 x 480 JPEG, in the environment's
// folder and shows it at the given place.
class Hosted : public ::testing::Test {
protected:
    // The sliding timer is stopped before the form is returned, so no slide advances on its own;
    // tests that need a slide call SlidingTimerTimer themselves.
    std::unique_ptr<TForm1> open(ShowPlace place, int quitMode = 4, QList<MusicPiece> music = {})
    {
        PictureOptions o;
        o.quitMode = quitMode;
        o.interval = 1;
        o.music = music;
        auto f = std::make_unique<TForm1>(PicturePackage(env.dir(), {Jpeg({640, 480}, Qt::red)}, o), place);
        f->SlidingTimer->stop();
        return f;
    }
    // Each test gets a fresh RuntimeEnv, whose taskbar and messages recorders are checked for
    // calls the hosted show must not make.
    RuntimeEnv env;
};

TEST_F(Hosted, TheDaemonOwnsTheInputThePointerAndTheScreen)
{
    auto f = open(ShowPlace::DaemonScreen, 4);
    EXPECT_FALSE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(f->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_EQ(f->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "quit mode 4 hides no pointer here";
    f->resize(320, 240);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    // Quit mode 4 closes on anything full screen; inside the daemon's window nothing does.
    QTest::mousePress(f->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(f->windowHandle(), QPoint(300, 200));
    QTest::keyPress(f->windowHandle(), Qt::Key_Escape);
    QTest::keyPress(f->windowHandle(), Qt::Key_F4, Qt::AltModifier);
    // All four inputs are queued before this single processEvents, so any of them reaching a quit
    // rule would close or hide the form before the checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->formClosed());
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(env.taskbar.calls.isEmpty()) << env.taskbar.calls.join(',').toStdString();
}

TEST_F(Hosted, PicturesAreFittedToTheWindowProportionsKeptCentredOnBlack)
{
    auto f = open(ShowPlace::DaemonPane);
    f->resize(320, 240);
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    // Worked example: 400 x 100 is scaled by 320 / 400 = 0.8 to 320 x 80 and centred at (240 - 80)
    // / 2 = 80, so rows 80 to 159 are red; rows 81 and 158 sit just inside that band, 78 and 161
    // just outside it.
    const QImage fitted = f->fittedPicture(wide);
    ASSERT_EQ(fitted.size(), QSize(320, 240));
    EXPECT_EQ(fitted.pixelColor(160, 119), QColor(Qt::red)); // 320 x 80 in the middle
    EXPECT_EQ(fitted.pixelColor(0, 81), QColor(Qt::red));
    EXPECT_EQ(fitted.pixelColor(319, 158), QColor(Qt::red));
    EXPECT_EQ(fitted.pixelColor(160, 78), QColor(Qt::black));
    EXPECT_EQ(fitted.pixelColor(160, 161), QColor(Qt::black));
    // Of the window's own size it stays as it is; full screen nothing is fitted.
    EXPECT_EQ(f->fittedPicture(fitted).cacheKey(), fitted.cacheKey());
    auto full = open(ShowPlace::FullScreen);
    full->resize(320, 240);
    EXPECT_EQ(full->fittedPicture(wide).size(), wide.size());

    // The slideshow shows the 640 x 480 picture as a whole in the 320 x 240 pane.
    f->SlidingTimerTimer();
    // 640 x 480 has the pane's 4:3 proportions, so it scales to the full 320 x 240 with no black
    // bars and even the corner pixel (2, 2) is red.
    EXPECT_EQ(f->ImageShow1->Picture().size(), QSize(320, 240));
    EXPECT_EQ(f->ImageShow1->Picture().pixelColor(2, 2).red() > 200, true);
}

TEST_F(Hosted, OneCopyPlaysTheMusicAndAPanePlaysNone)
{
    const QList<MusicPiece> music{{'2', Wav(5000)}};
    auto pane = open(ShowPlace::DaemonPane, 4, music);
    // A pane never starts the music, even with a track in its package.
    EXPECT_NE(pane->mpBack->Mode(), MediaMode::Playing);
    auto first = open(ShowPlace::DaemonScreen, 4, music);
    // The first full-screen copy takes the music lock and plays; the second finds the lock held
    // and stays silent.
    EXPECT_EQ(first->mpBack->Mode(), MediaMode::Playing);
    auto second = open(ShowPlace::DaemonScreen, 4, music);
    EXPECT_NE(second->mpBack->Mode(), MediaMode::Playing);
    EXPECT_EQ(second->FileCount, 1) << "the pictures play all the same";
    // Destroying the first copy must release the lock, so the copy opened next plays.
    first.reset();
    auto third = open(ShowPlace::DaemonScreen, 4, music);
    EXPECT_EQ(third->mpBack->Mode(), MediaMode::Playing) << "the lock went with the first copy";
    EXPECT_TRUE(env.messages.calls.empty());
}

TEST_F(Hosted, EachCopyExtractsIntoItsOwnFolderAndRemovesIt)
{
    // Left by copies that no longer run, and by one that still does (this process).
    const QString base = env.tempDir();
    // Two stale folders in the copy- pattern, one with a pid no process should have and one with
    // this process's pid, plus one folder outside the pattern.
    QDir().mkpath(base + "copy-99999999-dead/");
    QDir().mkpath(base + "copy-" + QString::number(QCoreApplication::applicationPid()) + "-live/");
    QDir().mkpath(base + "other/");

    // Opening a copy is expected to create its own folder, point the global TempDir at it and
    // remove only the folder of the dead pid.
    auto a = open(ShowPlace::DaemonScreen);
    // TempDir is read right after each open because the next open replaces it.
    const QString folderA = TempDir;
    auto b = open(ShowPlace::DaemonScreen);
    const QString folderB = TempDir;
    EXPECT_NE(folderA, folderB);
    EXPECT_TRUE(QFileInfo::exists(folderA + "fpics0.jpg"));
    EXPECT_TRUE(QFileInfo::exists(folderB + "fpics0.jpg"));
    // The copy's folder must give no read permission to group or others.
    EXPECT_EQ(QFileInfo(folderA).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_FALSE(QFileInfo::exists(base + "copy-99999999-dead"));
    EXPECT_TRUE(QFileInfo::exists(base + "copy-" + QString::number(QCoreApplication::applicationPid()) + "-live"));
    EXPECT_TRUE(QFileInfo::exists(base + "other"));
    // Destroying a copy removes its own folder and leaves the other copy's files in place.
    a.reset();
    EXPECT_FALSE(QFileInfo::exists(folderA));
    EXPECT_TRUE(QFileInfo::exists(folderB + "fpics0.jpg"));
    b.reset();
    EXPECT_FALSE(QFileInfo::exists(folderB));
}

} // namespace
