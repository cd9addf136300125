// The picture show control: frame sequences, threads and pacing, states and events, painting.
#include "effects/ImageShow.h"
#include "effects/EffectPrimitives.h"
#include "effects/ShowEffect.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QEventLoop>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Distinct opaque colours, so a pixel check can tell the picture, the background and a custom
// drawing apart.
const QColor Red(200, 30, 30), Green(30, 180, 60), Blue(20, 40, 210), Yellow(230, 220, 20);

// An RGB32 image of one colour. Solid pictures make a finished frame checkable with AllOf and a
// partial one with At.
QImage Solid(int w, int h, const QColor &c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// True only when every pixel equals C. OR-ing in 0xff000000 makes the alpha byte irrelevant,
// because QColor::rgb() always carries full alpha. A null image counts as a mismatch, so a missing
// snapshot fails the check instead of passing it with no pixels.
bool AllOf(const QImage &image, const QColor &c)
{
    if (image.isNull()) return false;
    const QRgb want = c.rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xff000000u) != want) return false;
    return true;
}

// QColor built from a QRgb ignores alpha and sets it solid, so EXPECT_EQ against the colour
// constants compares only red, green and blue.
QColor At(const QImage &image, int x, int y) { return QColor(image.pixel(x, y)).toRgb(); }

// Everything the control reports, recorded from whichever thread fires it.
struct Recorder {
    // Guards progress and startScreen, which handlers fill from the worker thread while the test
    // reads them on the GUI thread.
    std::mutex lock;
    // Values are appended in firing order, so comparing with Sequence checks both which frames
    // were rendered and their order.
    std::vector<int> progress; // Progress of every rendered frame (OnAfterNewFrame)
    // Atomic because the handlers may run on either thread. Tests reset them by plain assignment
    // between rounds.
    std::atomic<int> starts{0}, completes{0}, stops{0}, progressEvents{0}, changes{0}, customDraws{0};
    // A deep copy of the old screen as OnStart received it.
    QImage startScreen;

    // Assigns the handlers outright, replacing any set before. A test that later sets its own
    // OnStop or OnStart takes that event away from the recorder.
    void Attach(TCustomImageShow &show)
    {
        // copy() detaches from the control's buffer, which later frames draw over, so the start
        // state is kept.
        show.OnStart = [this](TCustomImageShow *, const QImage &, QImage &screen) {
            ++starts;
            std::lock_guard<std::mutex> g(lock);
            startScreen = screen.copy();
        };
        // Progress() read inside the handler is the value of the frame just rendered.
        show.OnAfterNewFrame = [this](TCustomImageShow *s, const QImage &, QImage &) {
            std::lock_guard<std::mutex> g(lock);
            progress.push_back(s->Progress());
        };
        show.OnProgress = [this](TCustomImageShow *) { ++progressEvents; };
        // The control must already report idle when OnComplete fires; handlers that start the next
        // transition depend on this.
        show.OnComplete = [this](TCustomImageShow *s) {
            EXPECT_FALSE(s->Busy());
            ++completes;
        };
        // OnStop also fires at the normal end of a transition, and again the control must be idle
        // by then.
        show.OnStop = [this](TCustomImageShow *s) {
            EXPECT_FALSE(s->Busy());
            ++stops;
        };
        show.OnChange = [this](TCustomImageShow *) { ++changes; };
    }
    // Returns a copy taken under the lock, so callers compare it without racing the worker.
    std::vector<int> Frames()
    {
        std::lock_guard<std::mutex> g(lock);
        return progress;
    }
    QImage StartScreen()
    {
        std::lock_guard<std::mutex> g(lock);
        return startScreen;
    }
    // -1 before any frame, so waits for a frame value of at least N stay false until frames
    // arrive.
    int LastFrame()
    {
        std::lock_guard<std::mutex> g(lock);
        return progress.empty() ? -1 : progress.back();
    }
};

// Inclusive run from First towards Last. For example, (4, 4, 100) gives 4, 8, …, 100, which is 25
// values, and (97, -3, 1) gives 97, 94, …, 1. Last is added only when the step lands on it.
std::vector<int> Sequence(int first, int step, int last)
{
    std::vector<int> v;
    if (step > 0)
        for (int p = first; p <= last; p += step) v.push_back(p);
    else
        for (int p = first; p >= last; p += step) v.push_back(p);
    return v;
}

// Serves the event queue until the control is idle (polled every millisecond).
bool WaitIdle(TCustomImageShow &show, int ms = 10000)
{
    // The loop is quit by whichever comes first: the poll seeing the control idle, or the time
    // limit.
    QEventLoop loop;
    QTimer poll, limit;
    // Polling inside a served loop matters because a threaded transition ends through posted
    // events, which only arrive while this loop runs.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!show.Busy()) loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(1);
    limit.start(ms);
    // Skipped when the control is already idle, for example after a loop transition that finished
    // inside Execute. The result reports a timeout as false.
    if (show.Busy()) loop.exec();
    return !show.Busy();
}

// A control shown on the offscreen platform, with a blue background and a red picture.
class ImageShowTest : public ::testing::Test {
protected:
    // An 80x60 control with 40x30 pictures leaves blue background around the picture. Style 0 with
    // no handler and Delay 0 make transitions short and predictable. The short wait lets the first
    // paint finish before the test starts.
    void SetUp() override
    {
        show = std::make_unique<TImageShow>();
        show->SetAutoSize(false);
        show->resize(80, 60);
        show->SetColor(Blue);
        show->SetStyle(0);
        show->SetDelay(0);
        rec.Attach(*show);
        show->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(show.get()));
        QTest::qWait(20);
    }
    // Destroys the control first, then drains its posted events, so nothing of it reaches the next
    // test.
    void TearDown() override
    {
        show.reset();
        QCoreApplication::processEvents();
    }
    // Members are destroyed in reverse order (rec before show). Resetting show in TearDown
    // therefore keeps handlers from reaching a dead Recorder.
    std::unique_ptr<TImageShow> show;
    Recorder rec;
};

// ---- frame sequences --------------------------------------------------------------------

struct SequenceCase {
    // Becomes the generated test name through the name lambda of the instantiation.
    const char *name;
    bool threaded;
    int step;
    bool reverse;
    // The Progress values expected in rendering order. The start value is never among them.
    std::vector<int> frames;
};

// Takes the vector by value and adds the end value. This covers steps that do not divide 100,
// where the last step is cut short to reach 100 or 0 exactly.
std::vector<int> Append(std::vector<int> v, int last)
{
    v.push_back(last);
    return v;
}

// Each parameter runs in a fresh ImageShowTest fixture.
class FrameSequenceTest : public ImageShowTest, public ::testing::WithParamInterface<SequenceCase> {};

// Runs a whole transition with the given step and direction, then checks every frame, the event
// counts and the picture left on show.
TEST_P(FrameSequenceTest, RendersEveryStepAndEndsOnTheRightPicture)
{
    const SequenceCase &c = GetParam();
    show->SetThreaded(c.threaded);
    show->SetStep(c.step);
    show->SetReverse(c.reverse);
    show->SetPicture(Solid(40, 30, Red));
    show->Execute();
    // Threaded transitions return from Execute at once, so the wait is needed before counting.
    ASSERT_TRUE(WaitIdle(*show));
    EXPECT_EQ(rec.Frames(), c.frames);
    // One OnProgress per rendered frame.
    EXPECT_EQ(rec.progressEvents.load(), int(c.frames.size()));
    EXPECT_EQ(rec.completes.load(), 1);
    // Stops is 1 even though the transition completed: the recorder sees OnStop at the end of
    // every transition.
    EXPECT_EQ(rec.stops.load(), 1);
    EXPECT_EQ(show->Progress(), c.reverse ? 0 : 100);
    // Forward: the new picture stays on show; reverse: the old screen (here the bare
    // background, as the control had never shown a picture) comes back and stays.
    EXPECT_TRUE(AllOf(show->FrameSnapshot(), c.reverse ? Blue : Red));
    // Lets the last frame be painted before the widget is grabbed.
    QTest::qWait(10);
    // Only the picture's 40x30 area is checked; outside it the background shows either way.
    EXPECT_TRUE(AllOf(show->grab().toImage().copy(0, 0, 40, 30), c.reverse ? Blue : Red));
}

// Step 3 ends 99 then 100, that is 34 frames. Step 0 is stored as 1, giving 100 frames. Reverse
// step 4 runs 96 down to 0 without the start value 100. Reverse step 3 ends 1 then 0. The Loop
// cases run with Threaded off.
INSTANTIATE_TEST_SUITE_P(Steps, FrameSequenceTest,
                         ::testing::Values(SequenceCase{"Step4", true, 4, false, Sequence(4, 4, 100)},
                                           SequenceCase{"Step3", true, 3, false, Append(Sequence(3, 3, 99), 100)},
                                           SequenceCase{"Step100", true, 100, false, {100}},
                                           SequenceCase{"Step0StoredAs1", true, 0, false, Sequence(1, 1, 100)},
                                           SequenceCase{"ReverseStep4", true, 4, true, Sequence(96, -4, 0)},
                                           SequenceCase{"ReverseStep3", true, 3, true, Append(Sequence(97, -3, 1), 0)},
                                           SequenceCase{"LoopStep4", false, 4, false, Sequence(4, 4, 100)},
                                           SequenceCase{"LoopStep3Reverse", false, 3, true,
                                                        Append(Sequence(97, -3, 1), 0)},
                                           SequenceCase{"LoopStep100", false, 100, false, {100}}),
                         [](const auto &info) { return std::string(info.param.name); });

// With Delay 30 the whole run takes about 25 delays, so right after Execute fewer than 25 frames
// exist.
TEST_F(ImageShowTest, ThreadedExecuteReturnsAtOnceAndStepsAtDelayPace)
{
    // With Threaded the call returns while the transition runs; the loop returns at its end.
    show->SetDelay(30);
    show->SetPicture(Solid(40, 30, Red));
    show->Execute();
    EXPECT_TRUE(show->Busy());
    EXPECT_LT(rec.Frames().size(), 25u);
    ASSERT_TRUE(WaitIdle(*show));
    // Step 4 gives 25 frames.
    EXPECT_EQ(rec.Frames().size(), 25u);

    // Loop mode runs the whole transition inside Execute, so no wait is needed.
    show->SetThreaded(false);
    show->SetDelay(0);
    show->SetPicture(Solid(40, 30, Green));
    show->Execute();
    EXPECT_FALSE(show->Busy());
    // 50 frames because rec keeps the first transition's 25.
    EXPECT_EQ(rec.Frames().size(), 50u);
    EXPECT_EQ(rec.completes.load(), 2);
}

// Records the Progress of every paint.
class PaintRecordingShow : public TImageShow {
public:
    // The Progress of each paint, appended on the GUI thread.
    std::vector<int> painted;

protected:
    // Reads Progress after the base paint, so the recorded value is the frame just shown.
    void Paint() override
    {
        TImageShow::Paint();
        // Appended after TImageShow::Paint returns.
        painted.push_back(Progress());
    }
};

// The worker must wait until each frame is painted before rendering the next one, so no rendered
// frame is skipped on screen.
TEST(ImageShowPacing, EveryRenderedFrameIsPaintedBeforeTheNextIsRendered)
{
    PaintRecordingShow show;
    Recorder rec;
    rec.Attach(show);
    // AutoSize makes the window take the 640x480 picture size, which makes every paint costly
    // enough to expose a worker that runs ahead.
    show.SetAutoSize(true);
    show.SetDelay(0);
    show.SetStyle(0);
    show.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&show));
    // The worker goes on only when its last frame was painted: every rendered frame shows.
    for (int round = 0; round < 5; ++round) {
        // Both records are cleared every round, so each round is checked on its own.
        show.painted.clear();
        {
            std::lock_guard<std::mutex> g(rec.lock);
            rec.progress.clear();
        }
        // Alternating colours so each round really changes the picture.
        show.SetPicture(Solid(640, 480, round % 2 ? Red : Green));
        show.Execute();
        ASSERT_TRUE(WaitIdle(show));
        const std::vector<int> frames = rec.Frames();
        ASSERT_EQ(frames.size(), 25u);
        // Each rendered Progress must appear among the painted ones; extra paints are allowed.
        for (int p : frames)
            EXPECT_NE(std::find(show.painted.begin(), show.painted.end(), p), show.painted.end())
                << "frame " << p << " was rendered but never painted";
    }
}

// Style 0 without OnCustomDraw: every frame before 100 keeps the old screen, and the frame at 100
// shows the picture.
TEST_F(ImageShowTest, CustomStyleWithoutHandlerShowsTheOldScreenUntilTheLastFrame)
{
    std::vector<std::pair<int, bool>> oldShown;
    // Records, for each frame, whether the screen the handler receives is still the blue old
    // screen.
    show->OnAfterNewFrame = [&](TCustomImageShow *s, const QImage &, QImage &screen) {
        oldShown.emplace_back(s->Progress(), AllOf(screen, Blue));
    };
    // Loop mode, so the pairs are complete when Execute returns.
    show->SetThreaded(false);
    show->SetStep(25);
    show->SetPicture(Solid(40, 30, Red));
    show->Execute();
    // Step 25 gives four frames; only the last shows the red picture.
    const std::vector<std::pair<int, bool>> want{{25, true}, {50, true}, {75, true}, {100, false}};
    EXPECT_EQ(oldShown, want);
}

// ---- Execute, Stop, Manual ---------------------------------------------------------------

TEST_F(ImageShowTest, ExecuteWhileBusyIsIgnoredAndStopThenExecuteRestartsFromTheScreen)
{
    // In Manual mode, Execute only starts the transition and each SetProgress renders one frame.
    show->SetManual(true);
    show->SetPicture(Solid(40, 30, Red));
    show->Execute();
    ASSERT_TRUE(show->Busy());
    // 100 renders the final frame, but in Manual mode the transition stays Busy.
    show->SetProgress(100);
    // The red frame must be painted here; the restart further down starts from the screen as last
    // painted.
    QTest::qWait(10); // the red frame is painted
    show->SetPicture(Solid(40, 30, Green));
    // Ignored while Busy: no new OnStart, and the running transition keeps the red picture.
    show->Execute();
    EXPECT_EQ(rec.starts.load(), 1);
    EXPECT_EQ(show->Progress(), 100);
    EXPECT_TRUE(AllOf(show->FrameSnapshot(), Red)) << "the running transition keeps its picture";

    // Ends without completing, so only OnStop fires.
    show->Stop();
    EXPECT_FALSE(show->Busy());
    EXPECT_EQ(rec.stops.load(), 1);
    EXPECT_EQ(rec.completes.load(), 0);
    // Stop while idle neither fires OnStop nor changes anything.
    show->Stop(); // not Busy: nothing
    EXPECT_EQ(rec.stops.load(), 1);

    // Starts from the green picture set earlier. The old screen is the red frame painted before.
    show->Execute();
    EXPECT_EQ(rec.starts.load(), 2);
    EXPECT_TRUE(AllOf(rec.StartScreen(), Red)) << "starts from the screen as last painted";
    show->SetProgress(100);
    EXPECT_TRUE(AllOf(show->FrameSnapshot(), Green));
    show->Stop();
}

TEST_F(ImageShowTest, StopFiresOnStopButNotOnComplete)
{
    // Covers both the threaded worker and the loop run inside Execute.
    for (bool threaded : {true, false}) {
        SCOPED_TRACE(threaded ? "threaded" : "loop");
        // Counters are reset by hand because both rounds share the fixture's recorder.
        rec.completes = 0;
        rec.stops = 0;
        show->SetThreaded(threaded);
        // Delay 20 gives time to stop in the middle.
        show->SetDelay(20);
        show->SetPicture(Solid(40, 30, threaded ? Red : Green));
        if (threaded) {
            show->Execute();
            // Frame 20 is the fifth frame, well before the end.
            ASSERT_TRUE(QTest::qWaitFor([&] { return rec.LastFrame() >= 20; }, 5000));
            show->Stop();
        } else {
            // The loop serves the event queue; a timer stops the transition from there.
            QTimer::singleShot(100, show.get(), [&] { show->Stop(); });
            show->Execute();
        }
        EXPECT_FALSE(show->Busy());
        EXPECT_EQ(rec.stops.load(), 1);
        EXPECT_EQ(rec.completes.load(), 0);
        const size_t frames = rec.Frames().size();
        EXPECT_LT(rec.LastFrame(), 100);
        // Waits well past several delays, so a frame rendered after Stop would be caught.
        QTest::qWait(120);
        EXPECT_EQ(rec.Frames().size(), frames) << "no frame after Stop";
        EXPECT_EQ(rec.stops.load(), 1);
        {
            std::lock_guard<std::mutex> g(rec.lock);
            rec.progress.clear();
        }
    }
}

// Handlers on the GUI thread may call Execute again, both from OnComplete at the end and from
// OnStop during Stop.
TEST_F(ImageShowTest, OnCompleteAndOnStopHandlersMayStartTheNextTransition)
{
    for (bool viaStop : {false, true}) {
        SCOPED_TRACE(viaStop ? "OnStop during Stop" : "OnComplete at the end");
        rec.completes = 0;
        rec.stops = 0;
        int restarts = 0;
        // Only the first call restarts. The second call, at the end of the green transition, just
        // counts, so restarts ends at 2.
        auto restart = [&](TCustomImageShow *s) {
            if (restarts++ == 0) {
                EXPECT_FALSE(s->Busy());
                s->SetPicture(Solid(40, 30, Green));
                s->Execute();
            }
        };
        // Replaces the recorder's OnStop, so the count is kept here.
        show->OnStop = [&](TCustomImageShow *s) {
            ++rec.stops;
            if (viaStop) restart(s);
        };
        show->OnComplete = [&](TCustomImageShow *s) {
            ++rec.completes;
            if (!viaStop) restart(s);
        };
        // With Delay 0 the first transition ends before anything else runs. OnStop needs Delay 20
        // for a Stop in the middle.
        show->SetDelay(viaStop ? 20 : 0);
        show->SetPicture(Solid(40, 30, Red));
        show->Execute();
        if (viaStop) {
            // Frame 8 is the second frame.
            ASSERT_TRUE(QTest::qWaitFor([&] { return rec.LastFrame() >= 8; }, 5000));
            show->Stop();
            // Stop returns with a transition running, namely the one OnStop started.
            EXPECT_TRUE(show->Busy()) << "the transition started by OnStop runs";
        }
        ASSERT_TRUE(WaitIdle(*show));
        EXPECT_EQ(restarts, 2);
        EXPECT_TRUE(AllOf(show->FrameSnapshot(), Green));
        // One OnStop per transition. Only the stopped one lacks OnComplete, so completes is 1 when
        // going through Stop.
        EXPECT_EQ(rec.stops.load(), 2);
        EXPECT_EQ(rec.completes.load(), viaStop ? 1 : 2);
    }
}

TEST_F(ImageShowTest, ManualModeRendersOneFramePerNewProgress)
{
    // Ignored while idle: Progress stays 0.
    show->SetProgress(50); // not Busy: nothing
    EXPECT_EQ(show->Progress(), 0);
    show->SetManual(true);
    show->SetPicture(Solid(40, 30, Red));
    // Draws the left share of the picture, Progress × 40 / 100 pixels wide, over the screen. At 50
    // that is 20 pixels of red.
    show->OnCustomDraw = [&](TCustomImageShow *s, const QImage &pic, QImage &screen) {
        ++rec.customDraws;
        QPainter p(&screen);
        p.drawImage(QRect(0, 0, s->Progress() * 40 / 100, 30), pic, QRect(0, 0, s->Progress() * 40 / 100, 30));
    };
    // Returns after OnStart with no frame rendered yet.
    show->Execute(); // returns after OnStart
    EXPECT_TRUE(show->Busy());
    EXPECT_EQ(rec.starts.load(), 1);
    EXPECT_EQ(show->Progress(), 0);
    EXPECT_TRUE(rec.Frames().empty());

    show->SetProgress(50);
    // Setting the current value again renders nothing and fires nothing.
    show->SetProgress(50); // the current value: nothing
    EXPECT_EQ(rec.Frames(), std::vector<int>{50});
    EXPECT_EQ(rec.progressEvents.load(), 1);
    EXPECT_EQ(rec.customDraws.load(), 1);
    const QImage half = show->FrameSnapshot();
    // At 50, x 5 lies in the red 20 pixels and x 35 lies in the blue remainder.
    EXPECT_EQ(At(half, 5, 5), Red);
    EXPECT_EQ(At(half, 35, 5), Blue);

    // Out-of-range values are clamped to 100.
    show->SetProgress(250); // taken as 100
    EXPECT_EQ(show->Progress(), 100);
    EXPECT_TRUE(AllOf(show->FrameSnapshot(), Red));
    // The handler is not called at 100; the control shows the whole picture itself.
    EXPECT_EQ(rec.customDraws.load(), 1) << "the frame at 100 is drawn by the control";
    // 0 shows the old screen, again without calling the handler.
    show->SetProgress(0);
    EXPECT_TRUE(AllOf(show->FrameSnapshot(), Blue)) << "the frame at 0 is the old screen";
    QTest::qWait(50);
    // In Manual mode, reaching 100 does not end the transition; only Stop does.
    EXPECT_TRUE(show->Busy());
    EXPECT_EQ(rec.completes.load(), 0);
    show->Stop();
    EXPECT_EQ(rec.stops.load(), 1);
    EXPECT_EQ(rec.completes.load(), 0);
    // Every distinct value set by hand rendered one frame, in order.
    EXPECT_EQ(rec.Frames(), (std::vector<int>{50, 100, 0}));
}

// Shows First in a window of its size (a transition to it at Step 7, Delay 0), then leaves
// the control to be stepped by hand.
void ShowByHand(TImageShow &show, const QImage &first)
{
    // The window matches the picture size, so every frame covers it exactly and snapshots compare
    // whole.
    show.SetAutoSize(false);
    show.resize(first.size());
    show.SetDelay(0);
    // Step 7 is the step the reference renderer is given later.
    show.SetStep(7);
    show.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&show));
    show.SetStyle(0);
    // The first transition runs threaded at Delay 0, and WaitIdle lets it finish.
    show.SetPicture(first);
    show.Execute();
    ASSERT_TRUE(WaitIdle(show));
    // From here each SetProgress renders one frame.
    show.SetManual(true);
}

// Every frame the control renders and shows is the effect's frame over the old screen,
// whichever frames came before it: the control restores and paints only what frames touch,
// and copies only what does not hold the picture already, so frames that go back (smaller
// reveals) or jump must still come out whole. The larger size gives the shapes spans wide
// enough to leave out what holds the picture.
TEST(ImageShowFrames, EveryEffectsFramesMatchTheRendererInAnyOrder)
{
    // Every pixel differs from its neighbours and between seeds, so a pixel copied from the wrong
    // place or the wrong picture shows.
    auto pattern = [](int w, int h, int seed) {
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, qRgb((x * 3 + seed) & 0xFF, (y * 5 + seed * 7) & 0xFF, (x ^ y ^ seed) & 0xFF));
        return image;
    };
    // The wider size gives the shapes spans long enough to skip pixels that already hold the
    // picture.
    for (const QSize size : {QSize(90, 50), QSize(480, 150)}) {
        SCOPED_TRACE(size.width());
        const QImage first = pattern(size.width(), size.height(), 1);
        const QImage second = pattern(size.width(), size.height(), 2);
        TImageShow show;
        ASSERT_NO_FATAL_FAILURE(ShowByHand(show, first));
        // Each effect starts from the screen the previous one left, so transitions follow one
        // another as in use.
        for (int n = 1; n <= LastEffectNumber; ++n) {
            SCOPED_TRACE(n);
            // The back buffer before Execute is the old screen every frame is composed over.
            const QImage old = show.BackBufferSnapshot();
            ASSERT_EQ(old.size(), first.size());
            show.SetStyle(n);
            // Odd effects bring the second pattern and even ones the first, so each transition
            // changes the picture.
            show.SetPicture(n % 2 ? second : first);
            // The same draws for the random effects: the transition goes on from where the
            // one before left the control's generator.
            EffectRandom random(show.RandomSeed());
            show.Execute();
            // The order moves forward, by one pixel step (40, 41), backward and by jumps, all of
            // which the control's partial updates must handle.
            for (int p : {12, 40, 41, 75, 30, 3, 97, 60}) {
                SCOPED_TRACE(p);
                show.SetProgress(p);
                // The reference frame for effect N at step 7 and progress P over the saved old
                // screen.
                const QImage want = RenderEffectFrame(old, show.Picture(), n, 7, p, random);
                ASSERT_EQ(show.FrameSnapshot(), want);
                // The window's buffer must equal the frame just rendered, not a mix with earlier
                // frames.
                ASSERT_EQ(show.BackBufferSnapshot(), want) << "the window shows another frame";
            }
            show.SetProgress(100);
            show.Stop();
            // After the end the window holds exactly the picture, converted to the old screen's
            // format.
            ASSERT_EQ(show.BackBufferSnapshot(), show.Picture().convertToFormat(old.format()));
        }
    }
}

// What OnStart draws on the old screen lies under every frame, also when the transition
// starts from the frame on screen.
TEST(ImageShowFrames, WhatOnStartDrawsOnTheOldScreenIsInEveryFrame)
{
    // The transition starts from the frame on screen, a blue picture.
    TImageShow show;
    ASSERT_NO_FATAL_FAILURE(ShowByHand(show, Solid(90, 50, Blue)));
    // The same green rectangle is drawn on the reference old screen and, by OnStart, on the
    // control's old screen.
    const auto mark = [](QImage &screen) { QPainter(&screen).fillRect(5, 5, 30, 20, Green); };
    QImage old = show.BackBufferSnapshot();
    mark(old);
    show.OnStart = [&](TCustomImageShow *, const QImage &, QImage &screen) { mark(screen); };
    // A single effect, 61, run by hand as in the test above.
    show.SetStyle(61);
    show.SetPicture(Solid(90, 50, Red));
    EffectRandom random(show.RandomSeed());
    show.Execute();
    for (int p : {12, 40, 75, 30}) {
        SCOPED_TRACE(p);
        show.SetProgress(p);
        const QImage want = RenderEffectFrame(old, show.Picture(), 61, 7, p, random);
        ASSERT_EQ(show.FrameSnapshot(), want);
        ASSERT_EQ(show.BackBufferSnapshot(), want) << "the window shows another frame";
    }
    show.SetProgress(100);
    show.Stop();
}

TEST_F(ImageShowTest, ManualFreezesAndResumesAThreadedTransition)
{
    // Delay 15 gives time to switch to Manual in the middle of the run.
    show->SetDelay(15);
    show->SetPicture(Solid(40, 30, Red));
    show->Execute();
    // Frame 24 is the sixth frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.LastFrame() >= 24; }, 5000));
    show->SetManual(true);
    // Switching to Manual freezes the worker at its current Progress.
    const int frozen = show->Progress();
    const size_t frames = rec.Frames().size();
    // About ten delays pass, and no frame or Stop may come in that time.
    QTest::qWait(150);
    EXPECT_TRUE(show->Busy());
    EXPECT_EQ(show->Progress(), frozen);
    EXPECT_EQ(rec.Frames().size(), frames);
    EXPECT_EQ(rec.stops.load(), 0);

    show->SetManual(false);
    ASSERT_TRUE(WaitIdle(*show));
    // After resuming, the whole sequence appears once, with no frame repeated or lost.
    EXPECT_EQ(rec.Frames(), Sequence(4, 4, 100)) << "resumed from the frozen value, nothing lost or repeated";
    EXPECT_EQ(rec.completes.load(), 1);
    EXPECT_EQ(rec.stops.load(), 1);
    // Not Busy: switching Manual sets Progress to the start value without a frame.
    show->SetManual(true);
    EXPECT_EQ(show->Progress(), 0);
    show->SetReverse(true);
    show->SetManual(false);
    EXPECT_EQ(show->Progress(), 100);
}

// A threaded transition draws its random numbers from the control's generator, on the worker,
// and hands it back at its end; a seed set meanwhile stays for the next transition.
TEST_F(ImageShowTest, RandomEffectsDrawFromTheControlsGeneratorAndGoOnFromWhereATransitionLeftIt)
{
    const int shred = 65;
    // A random effect, so the seed affects the frames.
    show->SetStyle(shred);
    show->SetPicture(Solid(40, 30, Red));
    show->SetRandomSeed(77);
    show->Execute();
    ASSERT_TRUE(WaitIdle(*show));
    // All 25 frames at step 4, from the seeded generator.
    ASSERT_EQ(rec.Frames(), Sequence(4, 4, 100));
    // The same frames rendered here in the same order draw the same numbers.
    EffectRandom random(77);
    // The reference renders 4 to 96 only. The test expects the frame at 100, drawn by the control,
    // to draw no numbers.
    for (int p : Sequence(4, 4, 96)) RenderEffectFrame(Solid(40, 30, Blue), Solid(40, 30, Red), shred, 4, p, random);
    // Confirms the frames drew numbers at all, so the next comparison means something.
    EXPECT_NE(random.state(), 77u);
    // At its end the threaded transition hands its generator state back to the control.
    EXPECT_EQ(show->RandomSeed(), random.state());

    show->SetManual(true);
    show->Execute();
    show->SetProgress(50);
    // A seed set in the middle of a transition must not be overwritten by the state handed back at
    // its end.
    show->SetRandomSeed(5);
    show->SetProgress(60);
    show->Stop();
    EXPECT_EQ(show->RandomSeed(), 5u);
}

TEST_F(ImageShowTest, ReversingInTheMiddleSendsTheTransitionBack)
{
    // Progress is set to 40 by hand, then the run is handed to the loop in reverse.
    show->SetManual(true);
    show->SetPicture(Solid(40, 30, Red));
    show->Execute();
    show->SetProgress(40);
    show->SetReverse(true);
    show->SetThreaded(false);
    // With Threaded off, leaving Manual runs the rest of the transition inside this call, down
    // from 40.
    show->SetManual(false); // the loop steps back down from 40
    EXPECT_FALSE(show->Busy());
    // The first 40 is the frame set by hand; the loop then renders 36 down to 4, and then 0.
    EXPECT_EQ(rec.Frames(), Append(Sequence(40, -4, 4), 0));
    // Ending in reverse leaves the old screen, the bare background.
    EXPECT_TRUE(AllOf(show->FrameSnapshot(), Blue));
}

TEST_F(ImageShowTest, StyleChangeDuringATransitionAppliesToTheNextFrame)
{
    show->SetManual(true);
    // Counts custom draws to tell when style 0 is still in use.
    show->OnCustomDraw = [&](TCustomImageShow *, const QImage &, QImage &) { ++rec.customDraws; };
    show->SetPicture(Solid(40, 30, Red));
    show->Execute();
    show->SetProgress(30);
    EXPECT_EQ(rec.customDraws.load(), 1);

    // 151 is out of range and ignored, so Style stays 0.
    show->SetStyle(151);
    EXPECT_EQ(show->Style(), 0);
    // Takes effect with the next frame, without restarting the transition.
    show->SetStyle(5); // "Reveal from left": the left share of the new picture is uncovered
    EXPECT_TRUE(show->Busy());
    EXPECT_EQ(show->Progress(), 30) << "the running transition is not restarted";
    show->SetProgress(50);
    // No more custom draws once the style is 5.
    EXPECT_EQ(rec.customDraws.load(), 1);
    const QImage frame = show->FrameSnapshot();
    // At 50 the left half is revealed: x 2 shows red, and x 37 still shows the blue old screen.
    EXPECT_EQ(At(frame, 2, 15), Red);
    EXPECT_EQ(At(frame, 37, 15), Blue);

    show->SetStyle(118); // a pixel effect: the working bitmaps are 32-bit
    show->SetProgress(60);
    // The test expects 32-bit working bitmaps once style 118 applies.
    EXPECT_EQ(show->FrameSnapshot().depth(), 32);
    show->Stop();
}

TEST_F(ImageShowTest, NewPictureDuringATransitionLeavesItUnchanged)
{
    show->SetManual(true);
    // AutoSize resizes the control to each new picture.
    show->SetAutoSize(true);
    show->SetPicture(Solid(40, 30, Red));
    EXPECT_EQ(show->size(), QSize(40, 30));
    show->Execute();
    const int changes = rec.changes.load();
    // Accepted while Busy: OnChange fires and the size follows at once, but the running transition
    // keeps its 40x30 red picture.
    show->SetPicture(Solid(60, 50, Green));
    EXPECT_EQ(rec.changes.load(), changes + 1);
    EXPECT_EQ(show->size(), QSize(60, 50)) << "AutoSize applies at once";
    show->SetProgress(100);
    const QImage frame = show->FrameSnapshot();
    EXPECT_EQ(frame.size(), QSize(40, 30));
    EXPECT_TRUE(AllOf(frame, Red));
    show->Stop();
    // The next Execute takes the green picture.
    show->Execute(); // the next transition brings the new picture
    show->SetProgress(100);
    EXPECT_TRUE(AllOf(show->FrameSnapshot(), Green));
    show->Stop();
}

TEST_F(ImageShowTest, ClearOnlyBetweenTransitions)
{
    show->SetManual(true);
    show->SetPicture(Solid(40, 30, Red));
    show->Execute();
    show->SetProgress(100);
    // Ignored while Busy: the frame stays.
    show->Clear();
    EXPECT_FALSE(show->FrameEmpty());
    EXPECT_TRUE(AllOf(show->FrameSnapshot(), Red));
    show->Stop();
    EXPECT_TRUE(AllOf(show->FrameSnapshot(), Red)) << "the last frame stays after the end";

    // Between transitions, Clear empties the frame, leaving only the background.
    show->Clear();
    EXPECT_TRUE(show->FrameEmpty());
    EXPECT_TRUE(AllOf(show->grab().toImage(), Blue)) << "only the background is shown";
    // The next transition starts from that background.
    show->SetPicture(Solid(40, 30, Green));
    show->Execute();
    // The next old screen is the bare blue background.
    EXPECT_TRUE(AllOf(rec.StartScreen(), Blue));
    show->Stop();
}

TEST(ImageShowSnapshot, FirstTransitionStartsFromTheBackground)
{
    // Not yet painted: even with OverDraw the first snapshot is the bare background.
    struct Case {
        // Whether a picture was shown and painted before the second transition.
        bool paintFirst;
        bool overDraw;
        QColor expected;
    };
    // Only a control that has painted, with OverDraw on, starts from its last frame. Without a
    // paint, or with OverDraw off, it starts from the background.
    for (const Case &c : {Case{false, true, Blue}, Case{true, true, Red}, Case{true, false, Blue}}) {
        SCOPED_TRACE(testing::Message() << "painted " << c.paintFirst << " overdraw " << c.overDraw);
        TImageShow show;
        Recorder rec;
        rec.Attach(show);
        show.SetAutoSize(false);
        show.resize(40, 30);
        show.SetStyle(0);
        show.SetManual(true);
        show.SetColor(Blue);
        if (c.paintFirst) {
            show.SetPicture(Solid(40, 30, Red));
            show.Execute();
            show.SetProgress(100);
            show.Stop();
            // The control is never shown, so grab is what paints it.
            show.grab(); // paints (and so composes BackBuffer)
        }
        show.SetOverDraw(c.overDraw);
        show.SetPicture(Solid(40, 30, Green));
        show.Execute();
        EXPECT_TRUE(AllOf(rec.StartScreen(), c.expected));
        show.Stop();
    }
}

// A control that is never shown gets no real paints. Each frame's paint request must still let the
// worker go on.
TEST(ImageShowPacing, AHiddenControlStillRunsItsTransitions)
{
    // Nothing can be painted, yet every paint request must let the animation thread go on.
    TImageShow show;
    Recorder rec;
    rec.Attach(show);
    show.SetDelay(0);
    show.SetStyle(0);
    show.SetPicture(Solid(40, 30, Red));
    show.Execute();
    ASSERT_TRUE(WaitIdle(show));
    // All 25 frames, ending on the picture.
    EXPECT_EQ(rec.Frames(), Sequence(4, 4, 100));
    EXPECT_TRUE(AllOf(show.FrameSnapshot(), Red));
}

// ---- threads: destruction, stopping while a paint is pending, errors -----------------------

TEST(ImageShowLife, DestroyingTheControlInTheMiddleOfATransition)
{
    // Held by shared pointers captured by value, so the handlers' counters outlive each control.
    auto stops = std::make_shared<std::atomic<int>>(0);
    auto frames = std::make_shared<std::atomic<int>>(0);
    for (bool threaded : {true, false}) {
        SCOPED_TRACE(threaded ? "threaded" : "loop");
        // QPointer becomes null when the control is deleted, which lets the test check
        // destruction.
        QPointer<TImageShow> show = new TImageShow;
        show->SetDelay(10);
        show->SetStyle(0);
        show->SetThreaded(threaded);
        // OnStop and OnComplete count into the same counter; it must stay 0 through destruction.
        show->OnStop = [stops](TCustomImageShow *) { ++*stops; };
        show->OnComplete = [stops](TCustomImageShow *) { ++*stops; };
        show->OnAfterNewFrame = [frames](TCustomImageShow *, const QImage &, QImage &) { ++*frames; };
        show->SetPicture(Solid(200, 150, Red));
        show->show();
        *frames = 0;
        if (threaded) {
            show->Execute();
            // Deletes the control from the GUI thread while the worker is five frames in.
            ASSERT_TRUE(QTest::qWaitFor([&] { return *frames >= 5; }, 5000));
            delete show.data();
        } else {
            // A handler served by the loop destroys the control; Execute must come back
            // without touching it.
            QTimer::singleShot(60, [show] { delete show.data(); });
            show->Execute();
        }
        EXPECT_TRUE(show.isNull());
        const int seen = *frames;
        // Gives posted events time to be delivered, so a late frame would raise the count.
        QTest::qWait(60); // late posted events of the dead control must not arrive anywhere
        EXPECT_EQ(*frames, seen);
        EXPECT_EQ(*stops, 0) << "no events while the control is destroyed";
    }
}

// A handler on the GUI thread may destroy the control; whatever called it must come back
// without touching it (the address sanitizer job sees any touch).
TEST(ImageShowLife, AHandlerMayDestroyTheControl)
{
    // The event whose handler deletes the control.
    enum Event { Start, Progress, Complete };
    const struct {
        const char *name;
        Event event;
        bool threaded;
    } cases[] = {
        {"OnStart, threaded", Start, true},    {"OnStart, loop", Start, false},
        {"OnProgress, loop", Progress, false}, {"OnComplete, threaded", Complete, true},
        {"OnComplete, loop", Complete, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<TImageShow> show = new TImageShow;
        // Delay 5 and Step 20 keep each run to five short frames.
        show->SetDelay(5);
        show->SetStep(20);
        show->SetThreaded(c.threaded);
        show->SetPicture(Solid(40, 30, Red));
        show->show();
        // Deletes the control from inside the handler that is calling it.
        auto destroy = [](TCustomImageShow *s) { delete s; };
        if (c.event == Start) show->OnStart = [destroy](TCustomImageShow *s, const QImage &, QImage &) { destroy(s); };
        if (c.event == Progress) show->OnProgress = destroy;
        if (c.event == Complete) show->OnComplete = destroy;
        show->Execute();
        // qWaitFor serves events, so handlers posted from a worker are delivered while waiting.
        EXPECT_TRUE(QTest::qWaitFor([&] { return show.isNull(); }, 5000));
    }
}

// Stopping from OnProgress while a threaded transition pauses for a frame set by hand: the
// worker must not be resumed for a transition that has ended, and the next one runs whole.
TEST_F(ImageShowTest, StoppingFromAFrameSetByHandLeavesNoWorkerBehind)
{
    show->SetDelay(20);
    show->SetPicture(Solid(40, 30, Red));
    std::atomic<bool> stopNow{false};
    // Stops only when enabled and running on the control's own thread, so the Stop happens on the
    // GUI thread.
    show->OnProgress = [&](TCustomImageShow *s) {
        if (stopNow && QThread::currentThread() == s->thread()) s->Stop();
    };
    show->Execute();
    // The worker is running and paused between frames at Delay 20.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.LastFrame() >= 8; }, 5000));
    stopNow = true;
    // A frame set by hand on a running threaded transition. Its OnProgress stops the transition
    // before SetProgress returns.
    show->SetProgress(60);
    EXPECT_FALSE(show->Busy());
    EXPECT_EQ(rec.stops.load(), 1);
    // Disabled before the next run so it goes to its end.
    stopNow = false;
    {
        std::lock_guard<std::mutex> g(rec.lock);
        rec.progress.clear();
    }
    // The whole sequence must run, so no worker from the stopped transition interferes.
    show->Execute();
    ASSERT_TRUE(WaitIdle(*show));
    EXPECT_EQ(rec.Frames(), Sequence(4, 4, 100));
    EXPECT_EQ(rec.completes.load(), 1);
    // Stops counts both transitions.
    EXPECT_EQ(rec.stops.load(), 2);
}

TEST_F(ImageShowTest, StoppingWhileAPaintRequestIsPendingNeverDeadlocks)
{
    show->SetPicture(Solid(320, 240, Red));
    // AutoSize makes the control 320x240, so each frame is costly to paint.
    show->SetAutoSize(true);
    show->SetPicture(Solid(320, 240, Red));
    std::atomic<int> handlerSlow{0};
    show->OnProgress = [&](TCustomImageShow *) {
        // Every third round the handler runs slowly, which moves the timing of Stop against the
        // worker.
        if (handlerSlow.load()) std::this_thread::sleep_for(std::chrono::microseconds(300));
    };
    // Many rounds with varying timing, so Stop meets the worker at different points of its wait
    // for a paint.
    for (int i = 0; i < 300; ++i) {
        rec.stops = 0;
        handlerSlow = i % 3 == 0;
        show->SetPicture(Solid(320, 240, i % 2 ? Red : Green));
        show->Execute();
        ASSERT_TRUE(show->Busy());
        // The worker renders its first frame, posts the paint request and waits for it on
        // FrameEvent; this thread does not serve its queue, so the request stays pending.
        std::this_thread::sleep_for(std::chrono::microseconds((i % 7) * 400));
        if (i % 5 == 0) QCoreApplication::processEvents(); // some requests served, some pending
        // Taken before Stop, so any OnComplete fired by Stop would show.
        const int completes = rec.completes.load();
        show->Stop();
        ASSERT_FALSE(show->Busy());
        ASSERT_EQ(rec.stops.load(), 1);
        ASSERT_EQ(rec.completes.load(), completes) << "Stop never completes";
    }
    QTest::qWait(20);
}

TEST_F(ImageShowTest, StopFromOnStartLeavesNothingRunning)
{
    for (bool threaded : {true, false}) {
        SCOPED_TRACE(threaded ? "threaded" : "loop");
        rec.stops = 0;
        show->SetThreaded(threaded);
        // OnStart stops the transition it belongs to.
        show->OnStart = [](TCustomImageShow *s, const QImage &, QImage &) { s->Stop(); };
        show->SetPicture(Solid(40, 30, Red));
        show->Execute();
        // Execute returns with nothing running, and no frame is rendered afterwards.
        EXPECT_FALSE(show->Busy());
        EXPECT_EQ(rec.stops.load(), 1);
        QTest::qWait(30);
        EXPECT_TRUE(rec.Frames().empty()) << "no frame of a stopped transition";
        // Cleared so the next Execute runs normally.
        show->OnStart = nullptr;
        show->Execute(); // the next one runs normally
        ASSERT_TRUE(WaitIdle(*show));
        // 25 frames at the default step 4, and OnStop fired for both transitions.
        EXPECT_EQ(rec.Frames().size(), 25u);
        EXPECT_EQ(rec.stops.load(), 2);
        std::lock_guard<std::mutex> g(rec.lock);
        rec.progress.clear();
    }
}

TEST_F(ImageShowTest, AnErrorInAThreadedFrameFinishesTheTransition)
{
    show->OnCustomDraw = [&](TCustomImageShow *s, const QImage &, QImage &) {
        // Throws from frame 20, which is the fifth frame at step 4.
        if (s->Progress() >= 20) throw std::runtime_error("drawing failed");
    };
    show->SetPicture(Solid(40, 30, Red));
    show->Execute();
    ASSERT_TRUE(WaitIdle(*show));
    // The failing frame is never recorded, so the last recorded frame is 16.
    EXPECT_EQ(rec.LastFrame(), 16);
    // The failed threaded transition still finishes: OnComplete and OnStop each fire once.
    EXPECT_EQ(rec.completes.load(), 1);
    EXPECT_EQ(rec.stops.load(), 1);
}

TEST_F(ImageShowTest, AnErrorInAThreadedFrameReachesOnErrorOnTheGuiThreadOnce)
{
    show->OnCustomDraw = [&](TCustomImageShow *s, const QImage &, QImage &) {
        if (s->Progress() >= 20) throw std::runtime_error("drawing failed");
    };
    std::vector<std::string> errors;
    // Starts true and stays true only if every call comes on the GUI thread.
    bool onGuiThread = true;
    show->OnError = [&](TCustomImageShow *, std::exception_ptr error) {
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        try {
            // Rethrows the captured exception to read its message.
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            errors.push_back(e.what());
        }
    };
    show->SetPicture(Solid(40, 30, Red));
    show->Execute();
    ASSERT_TRUE(WaitIdle(*show));
    EXPECT_EQ(errors, std::vector<std::string>{"drawing failed"});
    EXPECT_TRUE(onGuiThread);
    // A transition without an error reports none.
    show->OnCustomDraw = nullptr;
    show->SetPicture(Solid(40, 30, Blue));
    show->Execute();
    ASSERT_TRUE(WaitIdle(*show));
    // Still one: the clean transition adds none.
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(ImageShowTest, AnErrorBeforeOrDuringALoopTransitionReachesTheCaller)
{
    show->SetThreaded(false);
    show->SetPicture(Solid(40, 30, Red));
    // In loop mode an exception from OnStart leaves Execute, and the control is idle afterwards.
    show->OnStart = [](TCustomImageShow *, const QImage &, QImage &) { throw std::runtime_error("start"); };
    EXPECT_THROW(show->Execute(), std::runtime_error);
    EXPECT_FALSE(show->Busy());
    show->OnStart = nullptr;
    // Throws at 12, the third frame at step 4.
    show->OnCustomDraw = [](TCustomImageShow *s, const QImage &, QImage &) {
        if (s->Progress() == 12) throw std::runtime_error("draw");
    };
    EXPECT_THROW(show->Execute(), std::runtime_error);
    EXPECT_FALSE(show->Busy());
    // Neither failed run fires OnComplete or OnStop.
    EXPECT_EQ(rec.completes.load(), 0);
    EXPECT_EQ(rec.stops.load(), 0);
    show->OnCustomDraw = nullptr;
    // The control runs normally afterwards; the loop run completes inside Execute.
    show->Execute(); // usable again
    EXPECT_EQ(rec.completes.load(), 1);
}

// ---- properties -------------------------------------------------------------------------

TEST(ImageShowProperties, DefaultsAndClamps)
{
    // Defaults of a freshly made control.
    TImageShow show;
    EXPECT_EQ(show.Style(), 51);
    EXPECT_EQ(show.Step(), 4);
    EXPECT_EQ(show.Delay(), 40);
    EXPECT_FALSE(show.Manual());
    EXPECT_FALSE(show.Reverse());
    EXPECT_TRUE(show.OverDraw());
    EXPECT_TRUE(show.Threaded());
    EXPECT_EQ(show.ThreadPriority(), tpNormal);
    EXPECT_FALSE(show.Stretch());
    EXPECT_FALSE(show.StretchFine());
    EXPECT_FALSE(show.Center());
    EXPECT_TRUE(show.AutoSize());
    EXPECT_EQ(show.Align(), alNone);
    EXPECT_EQ(show.BgMode(), bmTiled);
    EXPECT_EQ(show.Color(), show.palette().color(QPalette::Base));
    EXPECT_EQ(show.Progress(), 0);
    EXPECT_FALSE(show.Busy());
    EXPECT_EQ(show.size(), QSize(100, 100));
    EXPECT_TRUE(show.Picture().isNull());
    EXPECT_TRUE(show.FrameEmpty());

    // Steps at or below 0 become 1, and steps above 100 become 100.
    struct {
        int in, step;
    } steps[] = {{0, 1}, {1, 1}, {100, 100}, {101, 100}, {65535, 100}, {-3, 1}};
    for (auto s : steps) {
        show.SetStep(s.in);
        EXPECT_EQ(show.Step(), s.step) << s.in;
    }
    // Delay is clamped to 65535.
    show.SetDelay(70000);
    EXPECT_EQ(show.Delay(), 65535);
    // 150 is the highest style accepted. 151 and -1 are ignored, leaving 150.
    show.SetStyle(150);
    EXPECT_EQ(show.Style(), 150);
    show.SetStyle(151);
    show.SetStyle(-1);
    EXPECT_EQ(show.Style(), 150);
    // Without a picture, Execute starts nothing.
    show.Execute(); // no picture: nothing
    EXPECT_FALSE(show.Busy());
}

TEST(ImageShowProperties, StyleName)
{
    TImageShow show;
    show.SetStyle(0);
    // Style 0 reports the name "Custom".
    EXPECT_EQ(show.StyleName(), "Custom");
    show.SetStyle(18);
    EXPECT_EQ(show.StyleName(), EffectNameOf(18));
    show.SetStyle(1);
    // Matching ignores case, and when two styles share a name the lower number is chosen.
    show.SetStyleName(EffectNameOf(33).toUpper()); // 18 and 33 share a name: the lower wins
    EXPECT_EQ(show.Style(), 18);
    show.SetStyleName("cUsToM");
    EXPECT_EQ(show.Style(), 0);
    // An unknown name leaves Style unchanged at 0.
    show.SetStyleName("no such effect");
    EXPECT_EQ(show.Style(), 0);
    show.SetStyleName(EffectNameOf(122).toLower());
    EXPECT_EQ(show.Style(), 122);
}

TEST(ImageShowGeometry, MulDivAndFitRect)
{
    // The expected values round half away from zero: 10×1/4 = 2.5 gives 3, and -2.5 gives -3. A
    // zero divisor gives -1. 2000000000×3 needs a 64-bit product to give 1500000000.
    struct {
        int a, b, c, want;
    } muldiv[] = {{10, 3, 4, 8},
                  {10, 1, 4, 3},
                  {-10, 1, 4, -3},
                  {5, 1, 2, 3},
                  {-5, 1, 2, -3},
                  {7, 7, 0, -1},
                  {2000000000, 3, 4, 1500000000}};
    for (auto m : muldiv) EXPECT_EQ(TCustomImageShow::MulDiv(m.a, m.b, m.c), m.want) << m.a << "*" << m.b << "/" << m.c;

    // A fitted to B keeping its aspect and centred. For example, 1920x1080 into 100x100 at (5, 5)
    // gives height 100×1080/1920 ≈ 56, and y 5 + (100−56)/2 = 27.
    struct {
        QRect a, b, want;
    } fits[] = {
        {QRect(0, 0, 400, 300), QRect(0, 0, 200, 200), QRect(0, 25, 200, 150)}, // letterbox
        {QRect(0, 0, 300, 400), QRect(0, 0, 200, 200), QRect(25, 0, 150, 200)}, // pillarbox
        {QRect(0, 0, 40, 30), QRect(10, 20, 80, 60), QRect(10, 20, 80, 60)},    // same shape
        {QRect(0, 0, 1920, 1080), QRect(5, 5, 100, 100), QRect(5, 27, 100, 56)},
        {QRect(0, 0, 0, 0), QRect(0, 0, 100, 50), QRect(50, 25, 0, 0)}, // no area
    };
    for (auto f : fits) EXPECT_EQ(TCustomImageShow::FitRect(f.a, f.b), f.want);
}

TEST(ImageShowGeometry, AutoSizeFollowsThePictureAsFarAsAlignAllows)
{
    // With AutoSize, top and bottom alignment take the parent's width and the picture's height;
    // left and right take the picture's width and the parent's height; alClient takes the whole
    // parent.
    struct Case {
        TAlign align;
        bool autoSize;
        QSize want;
    } cases[] = {{alNone, true, {40, 30}},   {alTop, true, {300, 30}},   {alBottom, true, {300, 30}},
                 {alLeft, true, {40, 200}},  {alRight, true, {40, 200}}, {alClient, true, {300, 200}},
                 {alCustom, true, {40, 30}}, {alNone, false, {100, 100}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.align));
        QWidget parent;
        parent.resize(300, 200);
        auto *show = new TImageShow(&parent);
        show->SetAutoSize(c.autoSize);
        show->SetAlign(c.align);
        show->SetPicture(Solid(40, 30, Red));
        EXPECT_EQ(show->size(), c.want);
        // Bottom alignment puts the control's last row on the parent's last row, 199.
        if (c.align == alBottom) {
            EXPECT_EQ(show->geometry().bottom(), 199);
        }
        if (c.align == alRight) {
            EXPECT_EQ(show->geometry().right(), 299);
        }
    }
    // alClient follows the parent.
    QWidget parent;
    parent.resize(300, 200);
    auto *show = new TImageShow(&parent);
    show->SetAlign(alClient);
    parent.show();
    parent.resize(320, 240);
    EXPECT_EQ(show->geometry(), QRect(0, 0, 320, 240));
    // Switching AutoSize on applies it.
    show->SetAlign(alNone);
    show->SetAutoSize(false);
    show->SetPicture(Solid(40, 30, Red));
    EXPECT_EQ(show->size(), QSize(320, 240));
    // Switching AutoSize on resizes to the picture at once.
    show->SetAutoSize(true);
    EXPECT_EQ(show->size(), QSize(40, 30));
}

// Exposes PaintBackground.
class BackgroundShow : public TImageShow {
public:
    // Paints the protected background into any image, to test PaintBackground away from the
    // widget.
    void Background(QImage &image, const QRect &R)
    {
        QPainter p(&image);
        PaintBackground(p, R);
    }
};

TEST(ImageShowPainting, BackgroundModes)
{
    // A 4x3 background picture: yellow with a red top-left pixel.
    QImage bg = Solid(4, 3, Yellow);
    bg.setPixel(0, 0, Red.rgb());
    BackgroundShow show;
    show.SetColor(Blue);
    show.SetBgPicture(bg);
    // R is offset from the origin, so tests see whether a mode places by R's corner or not.
    const QRect R(5, 6, 10, 7);
    // Each call starts from a fresh green image, so any pixel the mode leaves alone stays green.
    auto paint = [&](TBackgroundMode mode) {
        QImage image = Solid(30, 20, Green);
        show.SetBgMode(mode);
        show.Background(image, R);
        return image;
    };

    // bmNone fills only R with the colour.
    QImage none = paint(bmNone);
    EXPECT_TRUE(AllOf(none.copy(R), Blue));
    EXPECT_EQ(At(none, 4, 6), Green) << "nothing outside R";

    // Tiles at R's corner every 4x3, one more row and column than fit whole: 3x3 tiles
    // cover (5,6)-(17,15), beyond R itself.
    QImage tiled = paint(bmTiled);
    // Tiles start at R's corner every 4 by 3, so the red pixel repeats at (5 + 4j, 6 + 3i).
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j) EXPECT_EQ(At(tiled, 5 + 4 * j, 6 + 3 * i), Red) << i << "," << j;
    EXPECT_EQ(At(tiled, 6, 6), Yellow);
    EXPECT_EQ(At(tiled, 16, 14), Yellow);
    // The third tile column ends at 5 + 12 = 17 and the third row at 6 + 9 = 15, so those pixels
    // stay green.
    EXPECT_EQ(At(tiled, 17, 6), Green);
    EXPECT_EQ(At(tiled, 5, 15), Green);

    // The picture is scaled from 4x3 to R's 10x7; the red pixel covers x 5 up to 7.5 and y 6 up to
    // 8.33.
    QImage stretched = paint(bmStretched);
    EXPECT_EQ(At(stretched, 5, 6), Red);
    EXPECT_EQ(At(stretched, 7, 7), Red) << "the red pixel is scaled to 2.5 x 2.33";
    EXPECT_EQ(At(stretched, 14, 12), Yellow);
    // Nothing is drawn beyond R's right edge at x 15.
    EXPECT_EQ(At(stretched, 15, 6), Green);

    // Centred without R's own offset: ((10-4) div 2, (7-3) div 2) = (3, 2).
    QImage centred = paint(bmCentered);
    EXPECT_EQ(At(centred, 3, 2), Red);
    EXPECT_EQ(At(centred, 4, 2), Yellow);
    // R is filled with the colour; the picture at (3, 2) to (6, 4) does not reach R's row 6.
    EXPECT_EQ(At(centred, 5, 6), Blue);
    EXPECT_EQ(At(centred, 9, 9), Blue);

    // With no background picture, tiled mode falls back to the colour.
    show.SetBgPicture(QImage());
    EXPECT_TRUE(AllOf(paint(bmTiled).copy(R), Blue));
}

TEST_F(ImageShowTest, PlacementOfTheFrame)
{
    // The 40x30 picture sits at the top left of the 100x80 control by default.
    show->resize(100, 80);
    QTest::qWait(10);
    show->SetThreaded(false);
    show->SetStep(100);
    show->SetPicture(Solid(40, 30, Red));
    show->Execute();

    QImage shot = show->grab().toImage();
    EXPECT_EQ(At(shot, 0, 0), Red);
    EXPECT_EQ(At(shot, 39, 29), Red);
    EXPECT_EQ(At(shot, 40, 29), Blue);

    // Centred: ((100−40)/2, (80−30)/2) = (30, 25).
    show->SetCenter(true); // (30, 25)
    EXPECT_EQ(show->PicRect(), QRect(30, 25, 40, 30));
    shot = show->grab().toImage();
    EXPECT_EQ(At(shot, 29, 25), Blue);
    EXPECT_EQ(At(shot, 30, 25), Red);
    EXPECT_EQ(At(shot, 69, 54), Red);
    EXPECT_EQ(At(shot, 70, 54), Blue);
    // MapFrameRect maps frame coordinates to widget coordinates by the current placement.
    EXPECT_EQ(show->MapFrameRect(QRect(0, 0, 40, 30)), QRect(30, 25, 40, 30));

    // Stretch scales the frame to the whole control, by 2.5 across and 80/30 down: (10, 0, 10, 15)
    // becomes (25, 0, 25, 40).
    show->SetStretch(true);
    shot = show->grab().toImage();
    EXPECT_TRUE(AllOf(shot, Red));
    EXPECT_EQ(show->MapFrameRect(QRect(0, 0, 40, 30)), QRect(0, 0, 100, 80));
    EXPECT_EQ(show->MapFrameRect(QRect(10, 0, 10, 15)), QRect(25, 0, 25, 40));

    // StretchFine keeps the aspect: 40x30 becomes 100x75 at y (80−75)/2 = 2, so rows 2 to 76 hold
    // the picture.
    show->SetStretchFine(true); // 100x75 centred in 100x80
    shot = show->grab().toImage();
    EXPECT_EQ(At(shot, 50, 1), Blue);
    EXPECT_EQ(At(shot, 50, 2), Red);
    EXPECT_EQ(At(shot, 50, 76), Red);
    EXPECT_EQ(At(shot, 50, 77), Blue);

    // Resizing recomputes the centred place.
    show->SetStretch(false);
    // Centred in 60x50: ((60−40)/2, (50−30)/2) = (10, 10).
    show->resize(60, 50);
    EXPECT_EQ(show->PicRect(), QRect(10, 10, 40, 30));
}

TEST_F(ImageShowTest, ASmallerPictureReplacesTheOldOneAroundItWithTheBackground)
{
    show->resize(100, 80);
    show->SetThreaded(false);
    // Step 100 gives a single frame, so the red picture is on show when Execute returns.
    show->SetStep(100);
    show->SetPicture(Solid(80, 60, Red));
    show->Execute();
    QTest::qWait(10);
    show->SetManual(true);
    show->SetPicture(Solid(40, 30, Green));
    show->Execute();
    // At 50, style 0 with no handler shows the old screen, built from the last red frame.
    show->SetProgress(50); // custom style without handler: the old screen part
    const QImage shot = show->grab().toImage();
    EXPECT_EQ(At(shot, 10, 10), Red);
    // (60, 50) lies outside the new 40x30 picture, and the old screen there is background, not the
    // old 80x60 picture.
    EXPECT_EQ(At(shot, 60, 50), Blue) << "outside the new picture: background, not the old picture";
    show->Stop();
}

TEST_F(ImageShowTest, ALargerPictureStartsFromTheLastScreenWithTheBackgroundAroundIt)
{
    show->SetThreaded(false);
    // Centred: the 80x60 red picture fills the 80x60 control at (0, 0).
    show->SetCenter(true);
    show->SetPicture(Solid(80, 60, Red));
    show->Execute();
    QTest::qWait(10);
    show->SetManual(true);
    show->SetPicture(Solid(120, 90, Green)); // placed at (-20, -15): larger than the window
    show->Execute();
    const QImage old = rec.StartScreen();
    // The old screen takes the new picture's 120x90 size.
    ASSERT_EQ(old.size(), QSize(120, 90));
    // The window's content lands at offset (20, 15), where the centred larger picture overlaps the
    // window.
    EXPECT_TRUE(AllOf(old.copy(20, 15, 80, 60), Red)) << "the last screen, where the window showed it";
    EXPECT_TRUE(AllOf(old.copy(0, 0, 120, 15), Blue)) << "beyond the window: the background";
    EXPECT_TRUE(AllOf(old.copy(100, 15, 20, 75), Blue));
    show->Stop();
}

TEST_F(ImageShowTest, ResizingDuringATransitionKeepsItGoing)
{
    show->SetManual(true);
    show->SetCenter(true);
    show->SetPicture(Solid(40, 30, Red));
    show->Execute();
    show->SetProgress(50);
    // Resized in the middle of a manual transition; the back buffer follows the widget's size.
    show->resize(120, 90);
    QTest::qWait(10);
    EXPECT_EQ(show->BackBufferSnapshot().size(), QSize(120, 90));
    // Centred again in 120x90: ((120−40)/2, (90−30)/2) = (40, 30).
    EXPECT_EQ(show->PicRect(), QRect(40, 30, 40, 30));
    show->SetProgress(100);
    // In Manual mode the transition is still running at 100.
    EXPECT_TRUE(show->Busy());
    const QImage shot = show->grab().toImage();
    EXPECT_EQ(At(shot, 40, 30), Red);
    EXPECT_EQ(At(shot, 39, 30), Blue);
    show->Stop();
}

TEST_F(ImageShowTest, MouseEnterAndLeave)
{
    int enters = 0, leaves = 0;
    show->OnMouseEnter = [&](TCustomImageShow *) { ++enters; };
    show->OnMouseLeave = [&](TCustomImageShow *) { ++leaves; };
    // Synthetic events are sent straight to the control, so no real pointer is needed.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(show.get(), &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(show.get(), &leave);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
}

TEST(ImageShowPictures, LoadByExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString jpeg = dir.filePath("p.jpg"), bmp = dir.filePath("p.bmp");
    // A lossy format; only the size is checked.
    ASSERT_TRUE(Solid(64, 48, Red).save(jpeg, "JPEG", 90));
    ASSERT_TRUE(Solid(10, 20, Green).save(bmp, "BMP"));
    TImageShow show;
    show.SetAutoSize(false);
    int changes = 0;
    show.OnChange = [&](TCustomImageShow *) { ++changes; };
    EXPECT_TRUE(show.LoadPicture(jpeg));
    EXPECT_EQ(show.Picture().size(), QSize(64, 48));
    QString error;
    // A failed load fills Error and keeps the previous picture.
    EXPECT_FALSE(show.LoadPicture(dir.filePath("missing.jpg"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(show.Picture().size(), QSize(64, 48)) << "a failed load keeps the picture";
    EXPECT_TRUE(show.LoadBgPicture(bmp));
    EXPECT_EQ(show.BgPicture().size(), QSize(10, 20));
    // Only the picture load fired OnChange; the background load did not.
    EXPECT_EQ(changes, 1);
    show.SetPicture(QImage());
    EXPECT_TRUE(show.Picture().isNull());
    // Setting a null picture fires OnChange again.
    EXPECT_EQ(changes, 2);
}

// ---- the two uses in the programs, with every effect the creator offers -----------------------

bool Offered(int n)
{
    static const int excluded[] = {7, 9, 16, 17, 24, 25, 26, 27, 33, 34, 47, 48, 49, 50, 51, 119, 120, 121, 122};
    // Numbers 1 to 122 that are not in the excluded list: 122 − 19 = 103.
    return n >= 1 && n <= 122 && std::find(std::begin(excluded), std::end(excluded), n) == std::end(excluded);
}

TEST(ImageShowUses, RuntimeWindowPlaysEveryOfferedEffectCentredOnBlack)
{
    QWidget window;
    window.resize(200, 150);
    auto *show = new TImageShow(&window);
    // alClient fills the 200x150 window. Centring puts the 120x90 picture at (40, 30) to (159,
    // 119).
    show->SetAlign(alClient);
    show->SetCenter(true);
    show->SetColor(Qt::black);
    show->SetDelay(0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int count = 0;
    // Each offered effect runs threaded to its end, alternating red and green, so a finished
    // transition shows the new colour.
    for (int n = 1; n <= 122; ++n) {
        if (!Offered(n)) continue;
        SCOPED_TRACE(n);
        ++count;
        show->SetStyle(n);
        show->SetPicture(Solid(120, 90, n % 2 ? Red : Green));
        show->Execute();
        ASSERT_TRUE(WaitIdle(*show));
        ASSERT_EQ(show->geometry(), QRect(0, 0, 200, 150));
        const QImage shot = window.grab().toImage();
        // The corners of the centred picture, and just outside them black, the background colour.
        ASSERT_EQ(At(shot, 40, 30), n % 2 ? Red : Green);
        ASSERT_EQ(At(shot, 159, 119), n % 2 ? Red : Green);
        ASSERT_EQ(At(shot, 39, 30), QColor(Qt::black));
        ASSERT_EQ(At(shot, 160, 119), QColor(Qt::black));
    }
    // All 103 offered effects ran.
    EXPECT_EQ(count, 103);
}

TEST(ImageShowUses, CreatorPreviewStretchesOverItsPanel)
{
    QWidget panel;
    panel.resize(160, 120);
    auto *show = new TImageShow(&panel);
    show->SetAlign(alClient);
    show->SetStretch(true);
    show->SetDelay(0);
    QImage picture = Solid(320, 240, Red);
    // The right half is green, so the stretched result shows where each half lands.
    QPainter(&picture).fillRect(160, 0, 160, 240, Green);
    show->SetPicture(picture);
    // Style 5, the reveal from the left used in the style test above.
    show->SetStyle(5);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    show->Execute();
    ASSERT_TRUE(WaitIdle(*show));
    // alClient keeps the panel's size even though AutoSize is on.
    EXPECT_EQ(show->size(), QSize(160, 120)) << "alClient: AutoSize does not apply";
    const QImage shot = panel.grab().toImage();
    // Stretching 320 to 160 puts the red half on x 0 to 79 and the green half on x 80 to 159.
    EXPECT_EQ(At(shot, 0, 0), Red);
    EXPECT_EQ(At(shot, 79, 119), Red);
    EXPECT_EQ(At(shot, 80, 0), Green);
    EXPECT_EQ(At(shot, 159, 119), Green);
}

} // namespace
