// The Flash control: movies written here (uncompressed and zlib-compressed), what it
// reads from them, how its frame clock runs, what it paints, and how it takes clicks.
#include "media/FlashComponent.h"
#include "media/FlashPlayer.h"
#include "tests/support/TestMedia.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace testmedia;
using Movie = SwfMovie;

class FlashPlayerTest : public ::testing::Test {
protected:
    // The tests below the component's own use the stand-in, whatever is installed. The
    // component is allowed even when the tests run as root.
    void SetUp() override
    {
        FlashComponent::setSearchDirs({});
        qputenv("NUVIRA_FLASH_AS_ROOT", "1");
    }
    void TearDown() override { FlashComponent::setSearchDirs({}); }

    QString write(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    // A control filling a window of the given size, shown.
    static FlashPlayer *shownIn(QWidget &host, int width, int height)
    {
        host.resize(width, height);
        auto *player = new FlashPlayer(&host);
        player->setGeometry(0, 0, width, height);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        return player;
    }
    QTemporaryDir dir;
};

TEST_F(FlashPlayerTest, ReadsTheHeaderOfBothKindsOfMovie)
{
    Movie red;
    red.tagsBeforeFrame = SwfBackground(255, 0, 0);
    Movie redPacked = red;
    redPacked.signature = "CWS";
    // A big first tag in long form, then the colour; an odd frame rate and stage.
    Movie later;
    later.signature = "CWS";
    later.width = 800;
    later.height = 601;
    later.rate88 = (24 << 8) | 0x80; // 24.5
    later.frames = 300;
    later.tagsBeforeFrame = SwfTag(69, Le32(0)) + SwfTag(77, QByteArray(5000, 'm'), true) + SwfBackground(0, 128, 255);
    Movie plain; // no colour tag: white
    plain.rate88 = 30 << 8;
    plain.frames = 1;
    Movie redLzma = red; // SWF 13 and later: LZMA
    redLzma.signature = "ZWS";
    Movie laterLzma = later;
    laterLzma.signature = "ZWS";

    struct Case {
        const char *name;
        Movie movie;
        int frames;
        double rate;
        QColor colour;
        QSize stage;
    };
    const Case cases[] = {
        {"red.swf", red, 15, 12.0, QColor(255, 0, 0), QSize(550, 400)},
        {"red-packed.swf", redPacked, 15, 12.0, QColor(255, 0, 0), QSize(550, 400)},
        {"later.swf", later, 300, 24.5, QColor(0, 128, 255), QSize(800, 601)},
        {"plain.swf", plain, 1, 30.0, QColor(Qt::white), QSize(550, 400)},
        {"red-lzma.swf", redLzma, 15, 12.0, QColor(255, 0, 0), QSize(550, 400)},
        {"later-lzma.swf", laterLzma, 300, 24.5, QColor(0, 128, 255), QSize(800, 601)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FlashPlayer player;
        player.setMovie(write(c.name, Swf(c.movie)));
        ASSERT_TRUE(player.hasMovie());
        EXPECT_EQ(player.FrameCount(), c.frames);
        EXPECT_EQ(player.TotalFrames(), c.frames);
        EXPECT_DOUBLE_EQ(player.FrameRate(), c.rate);
        EXPECT_EQ(player.BackgroundColor(), c.colour);
        EXPECT_EQ(player.stageSize(), c.stage);
        EXPECT_EQ(player.CurrentFrame(), 0);
        EXPECT_FALSE(player.isPlaying());
    }
}

TEST_F(FlashPlayerTest, WhatIsNoMovieGivesNoFramesAndNoError)
{
    Movie good;
    good.tagsBeforeFrame = SwfBackground(255, 0, 0);
    const QByteArray fws = Swf(good);
    Movie packedMovie = good;
    packedMovie.signature = "CWS";
    const QByteArray cws = Swf(packedMovie);
    QByteArray badZlib = cws;
    for (int i = 12; i < badZlib.size(); ++i) badZlib[i] = char(0xA5 ^ i);
    Movie lzmaMovie = good;
    lzmaMovie.signature = "ZWS";
    const QByteArray lzma = Swf(lzmaMovie);
    QByteArray badLzma = lzma;
    for (int i = 17; i < badLzma.size(); ++i) badLzma[i] = char(0xA5 ^ i);
    QByteArray badProperties = lzma;
    badProperties[12] = char(0xFF); // lc/lp/pb beyond what LZMA allows

    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"truncated.swf", fws.left(fws.size() - 5)},
        {"truncated-header.swf", fws.left(10)},
        {"truncated-packed.swf", cws.left(12)}, // cut inside the stage rectangle
        {"bad-zlib.swf", badZlib},
        {"bad-lzma.swf", badLzma},
        {"bad-lzma-properties.swf", badProperties},
        {"truncated-lzma.swf", lzma.left(18)}, // cut before the stage rectangle
        {"garbage.swf", QByteArray("GIF89a this is not a movie at all, only some bytes")},
        {"empty.swf", QByteArray()},
        {"short-length.swf", QByteArray("FWS\x0a\x04\0\0\0", 8)},
    };
    FlashPlayer player;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        player.setMovie(write(c.name, Swf(good))); // something playing before
        player.Play();
        ASSERT_TRUE(player.hasMovie());
        EXPECT_NO_THROW(player.setMovie(write(c.name, c.bytes)));
        EXPECT_FALSE(player.hasMovie());
        EXPECT_EQ(player.FrameCount(), 0);
        EXPECT_NO_THROW(player.Play());
        EXPECT_EQ(player.CurrentFrame(), 0);
        EXPECT_FALSE(player.isPlaying());
    }
    // The creator's name for "no movie", a folder, a pipe (never read: it would wait).
    const QString fifo = dir.filePath("pipe.swf");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {QString("noswf"), dir.path(), QString(), fifo}) {
        EXPECT_NO_THROW(player.setMovie(path));
        EXPECT_EQ(player.FrameCount(), 0);
        EXPECT_EQ(player.movie(), path);
    }
}

// Only the start of a compressed movie is inflated: what lies past the header is never
// read, so a movie costs the same whatever it claims to hold, and one claiming more than
// the player takes is unplayable.
TEST_F(FlashPlayerTest, ReadsOnlyTheStartOfACompressedMovie)
{
    Movie m;
    m.signature = "CWS";
    m.frames = 30;
    m.tagsBeforeFrame = SwfBackground(0, 0, 255) + SwfTag(87, QByteArray(1 << 20, 'x'), true);
    const QByteArray whole = Swf(m);
    // The compressed stream breaks off far past the header.
    QByteArray broken = whole.left(whole.size() / 2) + QByteArray(4096, '\xA5');
    auto declaring = [&](quint32 length) { return whole.left(4) + Le32(length) + whole.mid(8); };

    struct Case {
        const char *name;
        QByteArray bytes;
        bool playable;
    };
    // The same in LZMA, once claiming a dictionary of 4 GB (never allocated).
    Movie l = m;
    l.signature = "ZWS";
    const QByteArray lzma = Swf(l);
    QByteArray hugeDictionary = lzma;
    hugeDictionary.replace(13, 4, Le32(0xFFFFFFFFu));
    const QByteArray brokenLzma = lzma.left(lzma.size() / 2) + QByteArray(4096, '\xA5');

    const Case cases[] = {
        {"broken.swf", broken, true},
        {"claims-300mb.swf", declaring(300u << 20), false},
        {"claims-4gb.swf", declaring(0xFFFFFFFFu), false},
        {"claims-256mb.swf", declaring(FlashMaxMovieBytes), true},
        {"lzma-broken.swf", brokenLzma, true},
        {"lzma-dictionary-4gb.swf", hugeDictionary, true},
        {"lzma-claims-4gb.swf", lzma.left(4) + Le32(0xFFFFFFFFu) + lzma.mid(8), false},
    };
    FlashPlayer player;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        player.setMovie(write(c.name, c.bytes));
        ASSERT_EQ(player.hasMovie(), c.playable);
        if (!c.playable) continue;
        EXPECT_EQ(player.FrameCount(), 30);
        EXPECT_EQ(player.BackgroundColor(), QColor(0, 0, 255));
    }
}

TEST_F(FlashPlayerTest, CurrentFrameAdvancesAtTheFrameRateAndLoops)
{
    Movie fast; // 15 frames at 40 fps: the whole movie in 0.375 s
    fast.rate88 = 40 << 8;
    FlashPlayer player;
    player.setMovie(write("fast.swf", Swf(fast)));
    EXPECT_EQ(player.CurrentFrame(), 0);
    QTest::qWait(100);
    EXPECT_EQ(player.CurrentFrame(), 0); // the clock starts with Play, not with the movie
    player.Play();
    EXPECT_TRUE(player.isPlaying());

    std::set<int> seen;
    bool wrapped = false;
    int last = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const int f = player.CurrentFrame();
            EXPECT_GE(f, 0);
            EXPECT_LT(f, 15);
            if (f < last) wrapped = true;
            last = f;
            seen.insert(f);
            return wrapped && seen.size() >= 5;
        },
        10000));

    // Without looping it holds the last frame.
    player.setLoop(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.CurrentFrame() == 14; }, 10000));
    QTest::qWait(450);
    EXPECT_EQ(player.CurrentFrame(), 14);

    // Stop keeps the frame; a new movie goes back to frame 0 and waits for Play.
    player.Stop();
    EXPECT_EQ(player.CurrentFrame(), 14);
    player.setMovie(write("fast2.swf", Swf(fast)));
    EXPECT_EQ(player.CurrentFrame(), 0);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(FlashPlayerTest, PaintsTheStageColourOrNothing)
{
    QWidget host;
    host.resize(80, 60);
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, Qt::blue);
    host.setPalette(pal);
    auto *player = new FlashPlayer(&host);
    player->setGeometry(10, 10, 40, 30);
    Movie red;
    red.tagsBeforeFrame = SwfBackground(255, 0, 0);
    red.signature = "CWS";
    player->setMovie(write("red.swf", Swf(red)));
    player->Play();
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    auto colourAt = [&](int x, int y) { return host.grab().toImage().pixelColor(x, y); };
    EXPECT_EQ(colourAt(10, 10), QColor(Qt::red));
    EXPECT_EQ(colourAt(49, 39), QColor(Qt::red));
    EXPECT_EQ(colourAt(50, 40), QColor(Qt::blue));
    EXPECT_EQ(colourAt(5, 5), QColor(Qt::blue));

    // The stage covers whatever rectangle it is given.
    player->setGeometry(0, 0, 80, 60);
    player->repaint();
    EXPECT_EQ(colourAt(79, 59), QColor(Qt::red));

    // 0 x 0 shows nothing.
    player->resize(0, 0);
    EXPECT_EQ(colourAt(0, 0), QColor(Qt::blue));

    // No movie: the window beneath shows through.
    player->resize(80, 60);
    player->setMovie("noswf");
    player->repaint();
    EXPECT_EQ(colourAt(40, 30), QColor(Qt::blue));
}

TEST_F(FlashPlayerTest, WithoutAWorkingComponentTheStageColourStandsIn)
{
    // A folder that is not there, and one whose plugin is no library at all.
    QDir(dir.path()).mkdir("broken");
    ASSERT_TRUE(WriteFile(dir.filePath("broken/libnuvira-flash.so"), "not a library"));
    FlashComponent::setSearchDirs({dir.filePath("missing"), dir.filePath("broken")});

    QWidget host;
    host.resize(60, 40);
    auto *player = new FlashPlayer(&host);
    player->setGeometry(0, 0, 60, 40);
    Movie red;
    red.tagsBeforeFrame = SwfBackground(255, 0, 0);
    player->setMovie(write("red.swf", Swf(red)));
    player->Play();
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_TRUE(player->hasMovie());
    EXPECT_FALSE(player->isRendered());
    EXPECT_EQ(player->FrameCount(), 15);
    EXPECT_EQ(host.grab().toImage().pixelColor(30, 20), QColor(Qt::red));
}

TEST_F(FlashPlayerTest, TheComponentShowsTheMovieAndItsCountRules)
{
    FlashComponent::setSearchDirs({dir.filePath("missing"), QStringLiteral(FAKE_FLASH_DIR)});
    QWidget host;
    auto *player = shownIn(host, 100, 80);

    // "No movie" does not even load the component.
    player->setMovie("noswf");
    EXPECT_EQ(player->findChild<QWidget *>("fakeRenderer"), nullptr);

    Movie red;
    red.tagsBeforeFrame = SwfBackground(255, 0, 0);
    const QString redPath = write("red.swf", Swf(red));
    player->setMovie(redPath);
    player->Play();
    QWidget *renderer = player->findChild<QWidget *>("fakeRenderer");
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->property("componentDir").toString(), QStringLiteral(FAKE_FLASH_DIR));
    EXPECT_EQ(renderer->property("loads").toStringList(), QStringList{redPath + " #ff0000"});
    EXPECT_TRUE(renderer->isVisible());
    EXPECT_EQ(renderer->geometry(), QRect(0, 0, 100, 80));
    EXPECT_TRUE(player->isRendered());
    EXPECT_EQ(player->FrameCount(), 15); // the header's, until the renderer has started

    // The renderer's own count and rate once the movie runs; the clock counts from its
    // start, not from Play.
    QTest::qWait(400);
    QMetaObject::invokeMethod(renderer, "start", Q_ARG(int, 40), Q_ARG(double, 20.0));
    EXPECT_EQ(player->FrameCount(), 40);
    EXPECT_DOUBLE_EQ(player->FrameRate(), 20.0);
    EXPECT_LE(player->CurrentFrame(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->CurrentFrame() >= 6; }, 5000));

    player->resize(70, 50);
    EXPECT_EQ(renderer->geometry(), QRect(0, 0, 70, 50));
    player->click();
    EXPECT_EQ(renderer->property("clicks").toInt(), 1);
    EXPECT_EQ(player->clickCount(), 1);

    // A movie the renderer cannot play: no frames (the callers move on), the stage
    // colour stands in.
    QMetaObject::invokeMethod(renderer, "fail");
    EXPECT_EQ(player->FrameCount(), 0);
    EXPECT_EQ(player->CurrentFrame(), 0);
    EXPECT_FALSE(player->isRendered());
    EXPECT_FALSE(renderer->isVisible());
    EXPECT_EQ(renderer->property("clears").toInt(), 1);
    EXPECT_EQ(host.grab().toImage().pixelColor(30, 20), QColor(Qt::red));

    // Garbage and a movie declaring more than the limit are never handed over.
    QByteArray huge = Swf(red);
    huge.replace(4, 4, Le32(FlashMaxMovieBytes + 1));
    for (const QByteArray &bytes : {QByteArray("garbage, not a movie"), huge}) {
        player->setMovie(write("bad.swf", bytes));
        EXPECT_EQ(renderer->property("loads").toStringList().size(), 1);
        EXPECT_FALSE(renderer->isVisible());
        EXPECT_EQ(player->FrameCount(), 0);
    }
    // The next good movie is shown again, with its header's count until it starts.
    player->setMovie(redPath);
    EXPECT_TRUE(renderer->isVisible());
    EXPECT_EQ(player->FrameCount(), 15);
}

// The movie's length counts from the moment the renderer shows its first frame: a
// renderer that is slow to start the movie does not eat into it.
TEST_F(FlashPlayerTest, AMovieIsShownThroughOnceAllItsFramesWereOnTheScreen)
{
    FlashComponent::setSearchDirs({QStringLiteral(FAKE_FLASH_DIR)});
    QWidget host;
    auto *player = shownIn(host, 100, 80);
    Movie quick; // 0.1 s long
    quick.frames = 4;
    quick.rate88 = 40 << 8;
    player->setMovie(write("quick.swf", Swf(quick)));
    EXPECT_TRUE(player->shownThrough()); // not playing: nothing to wait for
    player->Play();
    QWidget *renderer = player->findChild<QWidget *>("fakeRenderer");
    ASSERT_NE(renderer, nullptr);
    QTest::qWait(300);
    EXPECT_FALSE(player->shownThrough()); // the renderer has not started it
    QMetaObject::invokeMethod(renderer, "start", Q_ARG(int, 4), Q_ARG(double, 40.0));
    EXPECT_FALSE(player->shownThrough());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->shownThrough(); }, 2000));
    // A failed movie holds nothing up.
    player->setMovie(write("quick.swf", Swf(quick)));
    player->Play();
    EXPECT_FALSE(player->shownThrough());
    QMetaObject::invokeMethod(renderer, "fail");
    EXPECT_TRUE(player->shownThrough());
}

// As root Chromium's sandbox cannot run: the component is not even loaded unless the
// environment asks for it, and the stage colour stands in.
TEST_F(FlashPlayerTest, AsRootTheComponentIsLoadedOnlyWhenAskedFor)
{
    if (geteuid() != 0) GTEST_SKIP() << "not root";
    FlashComponent::setSearchDirs({QStringLiteral(FAKE_FLASH_DIR)});
    Movie red;
    red.tagsBeforeFrame = SwfBackground(255, 0, 0);
    const QString redPath = write("red.swf", Swf(red));
    for (const char *value : {"", "0", "yes"}) {
        SCOPED_TRACE(value);
        qputenv("NUVIRA_FLASH_AS_ROOT", value);
        QWidget host;
        auto *player = shownIn(host, 100, 80);
        player->setMovie(redPath);
        player->Play();
        EXPECT_EQ(player->findChild<QWidget *>("fakeRenderer"), nullptr);
        EXPECT_FALSE(player->isRendered());
        EXPECT_EQ(player->FrameCount(), 15);
        EXPECT_EQ(host.grab().toImage().pixelColor(50, 40), QColor(Qt::red));
    }
    qputenv("NUVIRA_FLASH_AS_ROOT", "1");
    QWidget host;
    auto *player = shownIn(host, 100, 80);
    player->setMovie(redPath);
    EXPECT_NE(player->findChild<QWidget *>("fakeRenderer"), nullptr);
    EXPECT_TRUE(player->isRendered());
}

// The component ends its renderers as the application is about to quit, before the
// controls that show them go.
TEST_F(FlashPlayerTest, ARendererTheComponentEndedIsNoLongerUsed)
{
    FlashComponent::setSearchDirs({QStringLiteral(FAKE_FLASH_DIR)});
    QWidget host;
    auto *player = shownIn(host, 100, 80);
    Movie red;
    red.tagsBeforeFrame = SwfBackground(255, 0, 0);
    const QString redPath = write("red.swf", Swf(red));
    player->setMovie(redPath);
    player->Play();
    ASSERT_TRUE(player->isRendered());

    delete player->findChild<QWidget *>("fakeRenderer");
    EXPECT_FALSE(player->isRendered());
    EXPECT_EQ(host.grab().toImage().pixelColor(50, 40), QColor(Qt::red));
    EXPECT_EQ(player->FrameCount(), 15);

    // Sizing, clicks and further movies go on without it; no renderer is made anew.
    player->resize(70, 50);
    player->click();
    EXPECT_EQ(player->clickCount(), 1);
    player->setMovie(redPath);
    player->Play();
    EXPECT_FALSE(player->isRendered());
    EXPECT_EQ(player->findChild<QWidget *>("fakeRenderer"), nullptr);
    EXPECT_EQ(host.grab().toImage().pixelColor(30, 20), QColor(Qt::red));
}

// Counts the mouse presses and releases that pass the application's event filter.
struct MouseFilter : QObject {
    int seen = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) ++seen;
        return false;
    }
};

TEST_F(FlashPlayerTest, ClickSentStraightToItIsTakenAsAClick)
{
    QWidget host;
    auto *player = shownIn(host, 200, 150);

    MouseFilter filter;
    qApp->installEventFilter(&filter);
    std::vector<QPoint> clicks;
    QObject::connect(player, &FlashPlayer::movieClicked, [&](const QPoint &p) { clicks.push_back(p); });

    // Sent straight to the control: a click, unseen by the application's filter, even
    // before the control has a size.
    player->click();
    EXPECT_EQ(player->clickCount(), 1);
    EXPECT_EQ(filter.seen, 0);
    player->resize(0, 0);
    player->click(QPoint(0, 0));
    EXPECT_EQ(player->clickCount(), 2);
    EXPECT_EQ(filter.seen, 0);
    player->resize(200, 150);

    // A real click passes the filter and is taken the same way; a right click is not a
    // click on the movie and opens nothing.
    QTest::mouseClick(player, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    EXPECT_EQ(player->clickCount(), 3);
    EXPECT_GT(filter.seen, 0);
    QTest::mouseClick(player, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
    EXPECT_EQ(player->clickCount(), 3);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    qApp->removeEventFilter(&filter);

    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[0], QPoint(0, 0));
    EXPECT_EQ(clicks[2], QPoint(30, 40));
}

} // namespace
