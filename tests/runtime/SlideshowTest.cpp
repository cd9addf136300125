// The picture branch of the slideshow timer, ticked by hand so every tick is seen.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <set>

#include "runtime/unithead.h"
#include "tests/runtime/RuntimeFixtures.h"

using namespace fixtures;

namespace {

class Slideshow : public ::testing::Test {
protected:
    // Pictures cycle red, green, blue, so picture i has colour index i % 3.
    std::unique_ptr<TForm1> open(int interval, int pictures = 3, QList<int> effects = {1})
    {
        PictureOptions o;
        o.interval = interval;
        o.effectFlags = effects;
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        QList<QByteArray> pics;
        for (int i = 0; i < pictures; ++i) pics << Jpeg({80, 60}, colours[i % 3]);
        auto form = std::make_unique<TForm1>(PicturePackage(env.dir(), pics, o));
        form->SlidingTimer->stop();
        return form;
    }
    // Ticks until a transition starts; returns the number of ticks it took (0: none in max).
    static int ticksUntilTransition(TForm1 &f, int max)
    {
        for (int i = 1; i <= max; ++i) {
            f.SlidingTimerTimer();
            if (f.ImageShow1->Busy()) return i;
        }
        return 0;
    }
    // Which of red, green, blue the picture being shown is.
    static int colourIndex(const QImage &img)
    {
        // Only the centre pixel is checked, with loose thresholds to absorb JPEG rounding; any
        // other colour returns -1.
        const QColor c = img.pixelColor(img.width() / 2, img.height() / 2);
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return 0;
        if (c.green() > 200 && c.red() < 60 && c.blue() < 60) return 1;
        if (c.blue() > 200 && c.red() < 60 && c.green() < 60) return 2;
        return -1;
    }
    RuntimeEnv env;
};

TEST_F(Slideshow, FirstPictureAtFirstTickThenAfterSlideDelayIdleTicks)
{
    struct Case {
        int slideDelay;
        int first; // ticks until the first transition (the counter starts at 100)
        int next;  // idle ticks between the end of one transition and the next
    };
    // Each tick adds 1 to IdleTicks, and a transition starts once the count reaches slideDelay.
    // Starting at 100, delay 101 fires at tick 1 (100 + 1), delay 102 at tick 2, and delay 150 at
    // tick 50. After the reset to 0, the next transition takes delay ticks, but at least one, for
    // 0 and -7.
    const Case cases[] = {{5, 1, 5}, {1, 1, 1}, {101, 1, 101}, {102, 2, 102}, {150, 50, 150}, {0, 1, 1}, {-7, 1, 1}};
    for (const Case &c : cases) {
        auto f = open(c.slideDelay);
        EXPECT_EQ(f->IdleTicks, 100);
        EXPECT_EQ(f->SlideDelay, c.slideDelay);
        EXPECT_EQ(ticksUntilTransition(*f, 200), c.first) << "delay " << c.slideDelay;
        EXPECT_EQ(f->IdleTicks, 0);
        // Stopping the transition by hand ends Busy at once, so counting resumes without waiting
        // for the effect.
        f->ImageShow1->Stop();
        ASSERT_FALSE(f->ImageShow1->Busy());
        EXPECT_EQ(ticksUntilTransition(*f, 200), c.next) << "delay " << c.slideDelay;
    }
}

TEST_F(Slideshow, TicksWhileATransitionRunsAreNotCounted)
{
    // With delay 5 the first tick shows picture 0 and leaves NextItem at 1. The ticks while Busy
    // change neither counter.
    auto f = open(5);
    f->SlidingTimerTimer();
    ASSERT_TRUE(f->ImageShow1->Busy());
    ASSERT_EQ(f->NextItem, 1);
    for (int i = 0; i < 4; ++i) {
        f->SlidingTimerTimer();
        EXPECT_EQ(f->IdleTicks, 0);
        EXPECT_EQ(f->NextItem, 1);
    }
    // Once the transition has run to its end the counting starts again.
    QTRY_VERIFY_WITH_TIMEOUT(!f->ImageShow1->Busy(), 20000);
    f->SlidingTimerTimer();
    EXPECT_EQ(f->IdleTicks, 1);
}

TEST_F(Slideshow, PicturesComeInPackageOrderAndWrap)
{
    // Delay 0 makes every tick start a transition; seven ticks show 0, 1, 2, 0, 1, 2, 0 and leave
    // NextItem at 1.
    auto f = open(0);
    QList<int> shown;
    for (int i = 0; i < 7; ++i) {
        ASSERT_EQ(ticksUntilTransition(*f, 1), 1);
        shown << colourIndex(f->ImageShow1->Picture());
        f->ImageShow1->Stop();
    }
    EXPECT_EQ(shown, QList<int>({0, 1, 2, 0, 1, 2, 0}));
    EXPECT_EQ(f->NextItem, 1);
}

TEST_F(Slideshow, EffectsComeFromTheUsableListOnly)
{
    {
        // With one picture and delay 0, each tick is a new pick. Flag 7 is set yet never shows up
        // in 20 picks.
        auto f = open(0, 1, {7, 8}); // 7 is never played
        for (int i = 0; i < 20; ++i) {
            ASSERT_EQ(ticksUntilTransition(*f, 1), 1);
            EXPECT_EQ(f->ImageShow1->Style(), 8);
            f->ImageShow1->Stop();
        }
    }
    auto f = open(0, 1, {1, 52, 100});
    std::set<int> styles;
    // With uniform picks, the chance that a given style is missing from 60 picks is (2/3)^60,
    // about 3e-11.
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(ticksUntilTransition(*f, 1), 1);
        styles.insert(f->ImageShow1->Style());
        f->ImageShow1->Stop();
    }
    EXPECT_EQ(styles, std::set<int>({1, 52, 100})) << "each pick is uniform over the list";
}

TEST_F(Slideshow, UnreadablePictureIsRetriedAfterTheNextInterval)
{
    auto f = open(2);
    ASSERT_EQ(ticksUntilTransition(*f, 1), 1);
    f->ImageShow1->Stop();
    const QString second = TempDir + "fpics1.jpg";
    QFile file(second);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    ASSERT_TRUE(testmedia::WriteFile(second, "not a picture"));

    // With delay 2 the first idle tick only counts. The second reaches the delay and throws while
    // loading the corrupted fpics1.jpg.
    f->SlidingTimerTimer(); // idle tick 1
    EXPECT_THROW(f->SlidingTimerTimer(), std::exception);
    // The failed load still resets the counter to 0 and does not advance NextItem, so the same
    // picture is tried again after another full interval.
    EXPECT_EQ(f->IdleTicks, 0);
    EXPECT_EQ(f->NextItem, 1) << "the same picture is tried again";
    EXPECT_FALSE(f->ImageShow1->Busy());

    ASSERT_TRUE(testmedia::WriteFile(second, good));
    // With the file restored, two ticks are needed again. The green picture shows and NextItem
    // moves on to 2.
    EXPECT_EQ(ticksUntilTransition(*f, 5), 2);
    EXPECT_EQ(colourIndex(f->ImageShow1->Picture()), 1);
    EXPECT_EQ(f->NextItem, 2);
}

TEST_F(Slideshow, AFailingTickIsReportedAndTheShowGoesOn)
{
    // The first tick shows picture 0, and the second needs fpics1.jpg, which is removed here.
    auto f = open(1, 2);
    QFile::remove(TempDir + "fpics1.jpg");
    f->SlidingTimer->start(); // the real timer, through the application's error report
    QTRY_VERIFY_WITH_TIMEOUT(!env.messages.calls.empty(), 15000);
    // The reported text names the missing file, and the form and its timer carry on afterwards.
    EXPECT_TRUE(env.messages.calls[0].text.contains("fpics1.jpg")) << env.messages.calls[0].text.toStdString();
    EXPECT_FALSE(f->formClosed());
    EXPECT_TRUE(f->SlidingTimer->isActive());
    EXPECT_EQ(f->NextItem, 1);
}

TEST_F(Slideshow, AnErrorNeverLeavesTheTimersSignalConnection)
{
    auto f = open(1, 2);
    ASSERT_EQ(ticksUntilTransition(*f, 1), 1);
    f->ImageShow1->Stop();
    QFile::remove(TempDir + "fpics1.jpg");
    // The timer's signal, delivered as the timer delivers it: the error is reported there
    // and never reaches the code that emitted the signal.
    EXPECT_NO_THROW(QMetaObject::invokeMethod(f->SlidingTimer, "timeout", Qt::DirectConnection));
    ASSERT_EQ(env.messages.calls.size(), 1u);
    EXPECT_TRUE(env.messages.calls[0].text.contains("fpics1.jpg"));
    EXPECT_EQ(f->NextItem, 1);
}

TEST_F(Slideshow, APackageThatCannotBeLoadedIsReportedThenEndsTheProgram)
{
    auto bytesOf = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray good = bytesOf(PicturePackage(env.dir(), {Jpeg({80, 60}, Qt::red)}, PictureOptions{}));
    ASSERT_FALSE(good.isEmpty());
    PictureOptions noPictures;
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *cause; // a word of the cause that the message names
    };
    // The first case fills every byte with one value. The second drops the last 300 bytes, the
    // trailer included. The third is a well-formed package with zero pictures.
    const Case cases[] = {
        {"absurd counts", QByteArray(700, '\x0e'), "cortado o dañado"},
        {"cut off before its trailer", good.left(good.size() - 300), "cortado o dañado"},
        {"no pictures at all", bytesOf(PicturePackage(env.dir(), {}, noPictures, "empty.scr")), "ninguna imagen"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        env.messages.calls.clear();
        const QString bad = env.dir() + "/bad.scr";
        ASSERT_TRUE(testmedia::WriteFile(bad, c.bytes));
        // Each bad package produces exactly one message with the fixed prefix, an end request with
        // code 1, a stopped timer and no copy folder left in tempDir.
        TForm1 f(bad);
        ASSERT_EQ(env.messages.calls.size(), 1u);
        const QString text = env.messages.calls[0].text;
        EXPECT_TRUE(text.startsWith("No se puede abrir el protector de pantalla: ")) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.cause))) << text.toStdString();
        EXPECT_TRUE(f.endRequested());
        EXPECT_EQ(f.endCode(), 1);
        EXPECT_FALSE(f.SlidingTimer->isActive());
        // Nothing of this copy stays behind.
        EXPECT_TRUE(QDir(env.tempDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        // The window stays black and nothing plays, should it ever be ticked.
        for (int i = 0; i < 3; ++i) f.SlidingTimerTimer();
        EXPECT_FALSE(f.ImageShow1->Busy());
        EXPECT_TRUE(f.ImageShow1->Picture().isNull());
    }
}

TEST_F(Slideshow, ARefusedTemporaryFolderIsReportedThenEndsTheProgram)
{
    const QString package = PicturePackage(env.dir(), {Jpeg({8, 8}, Qt::red)}, PictureOptions{});
    // Someone put a link where the private folder belongs.
    QDir(env.tempDir()).removeRecursively();
    // chopped(1) drops the trailing slash, so the link takes the folder's own path. The message
    // then contains the word "enlace" and FileCount stays 0.
    ASSERT_TRUE(QFile::link(env.dir(), env.tempDir().chopped(1)));
    TForm1 f(package);
    ASSERT_EQ(env.messages.calls.size(), 1u);
    EXPECT_TRUE(env.messages.calls[0].text.contains("enlace")) << env.messages.calls[0].text.toStdString();
    EXPECT_TRUE(f.endRequested()) << "nothing can be shown: the program ends after the message";
    EXPECT_EQ(f.FileCount, 0);
}

TEST_F(Slideshow, NoUsableEffectEndsTheProgramWithTheTaskbarShown)
{
    {
        PictureOptions o;
        // Neither flag 7 nor flag 9 gives a usable effect, so loading reports one message and asks
        // for the program to end.
        o.effectFlags = {7, 9};
        TForm1 f(PicturePackage(env.dir(), {Jpeg({8, 8}, Qt::red)}, o));
        EXPECT_EQ(env.messages.texts(),
                  QStringList("Error al cargar efectos, crealo otra vez este proyector de pantalla   !"));
        EXPECT_TRUE(f.endRequested());
        f.showCoveringScreen();
        bool ranOut = false;
        // The 10 s failsafe quits the loop if the end request never arrives. ranOut staying false
        // shows the form's own queued request ended the loop.
        QTimer failsafe;
        failsafe.setSingleShot(true);
        QObject::connect(&failsafe, &QTimer::timeout, [&] {
            ranOut = true;
            QCoreApplication::quit();
        });
        failsafe.start(10000);
        QCoreApplication::exec(); // the queued request ends the loop
        EXPECT_FALSE(ranOut);
    }
    // The taskbar is shown again only after the form has gone out of scope, so the recorded
    // sequence is exactly "hide" then "show".
    EXPECT_EQ(env.taskbar.calls, QStringList({"hide", "show"}));
}

} // namespace
