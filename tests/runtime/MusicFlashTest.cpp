// The background music's advance and the Flash movies' switch.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QTimer>

#include "runtime/unithead.h"
#include "tests/runtime/RuntimeFixtures.h"

using namespace fixtures;

namespace {

// Each test gets a picture package holding one red picture plus the given music, so that the music
// player alone drives what changes.
class Music : public ::testing::Test {
protected:
    // Each entry of trackMs becomes a type-'2' WAV track of that many milliseconds, in list order.
    // Stopping SlidingTimer keeps picture ticks out of these tests.
    std::unique_ptr<TForm1> open(QList<int> trackMs)
    {
        PictureOptions o;
        for (int ms : trackMs) o.music << MusicPiece{'2', Wav(ms)};
        auto f = std::make_unique<TForm1>(PicturePackage(env.dir(), {Jpeg({8, 8}, Qt::red)}, o));
        f->SlidingTimer->stop();
        return f;
    }
    RuntimeEnv env;
};

TEST_F(Music, TracksAdvanceInOrderAndWrap)
{
    auto f = open({250, 250, 250});
    ASSERT_EQ(f->MusicCount, 3);
    ASSERT_EQ(f->mpBack->Mode(), MediaMode::Playing) << "the loader started track 0";
    QStringList played;
    // This connection is made after the form's own, and Qt runs slots in connection order. The
    // lambda therefore sees the state after the form has handled the track's end: when track 0
    // ends it records "fscreen1.wav:1", the track that was just loaded.
    QObject::connect(f->mpBack, &MediaPlayer::OnNotify, [&](MediaPlayer *p) {
        played << p->fileName().section('/', -1) + ":" + QString::number(f->MusicIndex);
    });
    // Four track ends cover a full cycle of three tracks plus the wrap back from index 2 to index
    // 0.
    QTRY_VERIFY_WITH_TIMEOUT(played.size() >= 4, 30000);
    EXPECT_EQ(played.mid(0, 4), QStringList({"fscreen1.wav:1", "fscreen2.wav:2", "fscreen0.wav:0", "fscreen1.wav:1"}));
    EXPECT_TRUE(env.messages.calls.empty());
}

TEST_F(Music, ASingleTrackLoops)
{
    // With one 200 ms track, each end reloads the same file; after three ends the index is still 0
    // and playback goes on.
    auto f = open({200});
    int ends = 0;
    QObject::connect(f->mpBack, &MediaPlayer::OnNotify, [&] { ++ends; });
    QTRY_VERIFY_WITH_TIMEOUT(ends >= 3, 30000);
    EXPECT_EQ(f->MusicIndex, 0);
    EXPECT_TRUE(f->mpBack->fileName().endsWith("/fscreen0.wav"));
    EXPECT_EQ(f->mpBack->Mode(), MediaMode::Playing);
}

TEST_F(Music, ANotificationWhileTheTrackPlaysOnlyRearms)
{
    // The 8000 ms first track is still playing when the handler is called by hand. This stands for
    // a notification that arrives in the middle of a track.
    auto f = open({8000, 200});
    ASSERT_EQ(f->mpBack->Mode(), MediaMode::Playing);
    // Notify is cleared first, so the check that follows shows the handler armed it again rather
    // than it staying set from the load.
    f->mpBack->setNotify(false);
    f->mpBackNotify();
    EXPECT_EQ(f->MusicIndex, 0);
    EXPECT_TRUE(f->mpBack->fileName().endsWith("/fscreen0.wav"));
    EXPECT_EQ(f->mpBack->Mode(), MediaMode::Playing);
    EXPECT_TRUE(f->mpBack->notify());
}

TEST_F(Music, AMissingTrackIsReportedThenTheMusicStaysSilent)
{
    auto f = open({200, 200});
    // The second track is removed while track 0's 200 ms are still playing, so the next advance
    // must fail when it loads index 1.
    ASSERT_TRUE(QFile::remove(TempDir + "fscreen1.wav"));
    // The music player's refusal leaves the handler and reaches the application's report.
    QTRY_VERIFY_WITH_TIMEOUT(env.messages.calls.size() >= 2, 30000);
    EXPECT_EQ(env.messages.calls[0].text, "load music error");
    EXPECT_EQ(env.messages.calls[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(f->MusicIndex, 1);
    EXPECT_NE(f->mpBack->Mode(), MediaMode::Playing);
    EXPECT_FALSE(f->mpBack->notify()) << "no further notification is asked for";
}

TEST_F(Music, AnErrorNeverLeavesThePlayersSignalConnection)
{
    auto f = open({5000, 5000});
    ASSERT_TRUE(QFile::remove(TempDir + "fscreen1.wav"));
    // Close plus a direct emit makes the track's end happen synchronously, so any exception would
    // surface inside EXPECT_NO_THROW.
    f->mpBack->Close(); // the track has ended: the next one is due, and it is missing
    EXPECT_NO_THROW(emit f->mpBack->OnNotify(f->mpBack));
    // Exactly two calls are recorded, the same count the asynchronous test waits for.
    ASSERT_EQ(env.messages.calls.size(), 2u);
    EXPECT_EQ(env.messages.calls[0].text, "load music error");
    EXPECT_EQ(f->MusicIndex, 1);
}

TEST_F(Music, NoMusicIgnoresNotifications)
{
    // An empty track list gives MusicCount 0. Calling the handler by hand then leaves notify
    // cleared, unlike the test where a track is playing.
    auto f = open({});
    EXPECT_EQ(f->MusicCount, 0);
    f->mpBack->setNotify(false);
    f->mpBackNotify();
    EXPECT_EQ(f->MusicIndex, 0);
    EXPECT_FALSE(f->mpBack->notify());
    EXPECT_TRUE(env.messages.calls.empty());
}

class Flash : public ::testing::Test {
protected:
    // Movies at 1/256 frame per second: the current frame stays 0 through a test.
    static QByteArray still(int frames) { return Swf(frames, 1.0 / 256.0); }
    // quitMode defaults to 3. The timer is stopped so that each movie switch comes only from a
    // direct SlidingTimerTimer call.
    std::unique_ptr<TForm1> open(const QList<QByteArray> &movies, int quitMode = 3)
    {
        auto f = std::make_unique<TForm1>(FlashPackage(env.dir(), movies, quitMode));
        f->SlidingTimer->stop();
        return f;
    }
    // Keeps only the file name of the player's movie path, for example "fscreen1.swf".
    static QString movie(TForm1 &f) { return f.FlashPlayer->movie().section('/', -1); }
    RuntimeEnv env;
};

// A movie is replaced at the first tick after it has shown all its frames once, however
// short or long it is (without the Flash component its clock starts at Play).
TEST_F(Flash, MovieSwitchesOnceItHasShownAllItsFrames)
{
    // A movie lasts frames / rate seconds. waitMs is the pause before the single tick, and
    // switches is the expected result.
    struct Case {
        int frames;
        double rate;
        int waitMs;
        bool switches;
    };
    // For example, {8, 40.0, 300, true} is 8 / 40 = 0.2 s long, so a tick 300 ms later replaces
    // it. {30, 60.0, 300, false} is 0.5 s long, so the same wait is too short.
    const Case cases[] = {
        {15, 12.0, 0, false}, // 1.25 s long: not at the first tick
        {8, 40.0, 0, false},  // 0.2 s long
        {8, 40.0, 300, true},  {1, 20.0, 100, true},        {30, 60.0, 300, false}, // 0.5 s long
        {30, 60.0, 600, true}, {1000, 1.0 / 256, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frames);
        SCOPED_TRACE(c.rate);
        // Two identical movies are used: NextItem 1 means movie 0 is showing, and a switch wraps
        // NextItem to 0.
        auto f = open({Swf(c.frames, c.rate), Swf(c.frames, c.rate)});
        ASSERT_EQ(f->SaverKind, "flash");
        ASSERT_EQ(movie(*f), "fscreen0.swf");
        ASSERT_EQ(f->NextItem, 1);
        if (c.waitMs) QTest::qWait(c.waitMs);
        f->SlidingTimerTimer();
        EXPECT_EQ(movie(*f), c.switches ? "fscreen1.swf" : "fscreen0.swf");
        EXPECT_EQ(f->NextItem, c.switches ? 0 : 1);
    }
}

TEST_F(Flash, ShortMoviesTakeTurnsInPackageOrderEachShownWhole)
{
    // 0.1 s long each: every tick that comes later replaces the movie.
    auto f = open({Swf(4, 40.0), Swf(4, 40.0), Swf(4, 40.0)});
    QStringList order;
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(150);
        f->SlidingTimerTimer();
        order << movie(*f);
    }
    EXPECT_EQ(order, QStringList({"fscreen1.swf", "fscreen2.swf", "fscreen0.swf", "fscreen1.swf", "fscreen2.swf"}));
    // A tick before the movie has shown its frames keeps it.
    f->SlidingTimerTimer();
    EXPECT_EQ(movie(*f), "fscreen2.swf");
}

TEST_F(Flash, ASingleMovieIsReloadedFromItsFile)
{
    // 15 frames at 200 fps last 0.075 s, so the 120 ms wait is enough for the tick to reload.
    auto f = open({Swf(15, 200.0)});
    EXPECT_EQ(f->NextItem, 0);
    QTest::qWait(120);
    // Replace the extracted movie: the reload shows the file as it is now.
    ASSERT_TRUE(testmedia::WriteFile(TempDir + "fscreen0.swf", still(1000)));
    // The frame count is still 15 after the file is overwritten; only at the tick does it become
    // 1000, which shows the tick reads the file again rather than rewinding the loaded movie.
    EXPECT_EQ(f->FlashPlayer->FrameCount(), 15);
    f->SlidingTimerTimer();
    EXPECT_EQ(f->FlashPlayer->FrameCount(), 1000);
    EXPECT_TRUE(f->FlashPlayer->isPlaying());
    EXPECT_EQ(f->NextItem, 0);
}

TEST_F(Flash, AnUnplayableMovieMovesOnAtTheNextTick)
{
    // The garbage movie loads with 0 frames and is replaced at the very first tick with no wait.
    // The still movie that follows never finishes, so a second tick keeps it.
    auto f = open({QByteArray("garbage, not a movie"), still(1000)});
    EXPECT_EQ(f->FlashPlayer->FrameCount(), 0);
    f->SlidingTimerTimer();
    EXPECT_EQ(movie(*f), "fscreen1.swf");
    f->SlidingTimerTimer();
    EXPECT_EQ(movie(*f), "fscreen1.swf");
}

TEST_F(Flash, PlayerCoversTheScreenOnlyInFlashPackages)
{
    {
        auto f = open({still(1000)});
        f->showCoveringScreen();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        EXPECT_TRUE(f->FlashPlayer->isVisible());
        EXPECT_EQ(f->FlashPlayer->geometry(), QRect(QPoint(0, 0), f->screen()->size()));
        // Qt::blue is Swf's default background, so the grabbed pixel comes from the movie's stage
        // and not from the form behind it.
        EXPECT_EQ(f->FlashPlayer->grab().toImage().pixelColor(10, 10), QColor(Qt::blue));
    }
    PictureOptions o;
    // A picture package built the same way shows the contrast: the player exists and is sized to
    // the screen, but stays hidden.
    TForm1 p(PicturePackage(env.dir(), {Jpeg({8, 8}, Qt::red)}, o));
    p.SlidingTimer->stop();
    p.showCoveringScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    EXPECT_FALSE(p.FlashPlayer->isVisible());
    EXPECT_EQ(p.FlashPlayer->size(), p.screen()->size()) << "sized all the same, while hidden";
}

} // namespace
