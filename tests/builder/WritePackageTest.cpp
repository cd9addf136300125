/*
 * Tests for WritePackage, which appends prepared pictures, music or Flash movies and a trailer to
 * an output file that already holds the runtime bytes. Each test starts from the runtime-only file
 * made in SetUp, builds a package, then reads it back: the trailer comes through trailerOf and
 * ReadTrailer, and the pieces are checked by walking the trailer's sizes. Failures are checked
 * through the BuildOutcome's failure kind, the file it names and its detail text. The tests also
 * check that the output is left unchanged, and that the writer shows no messages itself. Later
 * tests cover ordering, the naming of the first fault and cancelling while pictures are prepared
 * on worker threads.
 */
#include "Fixtures.h"

#include "builder/WritePackage.h"
#include "media/FlashPlayer.h"
#include "package/PackageFormat.h"
#include "platform/MessageService.h"
#include "tests/support/PlatformDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

const QByteArray RuntimeBytes("RUNTIME-EXECUTABLE-STAND-IN");

class WritePackageTest : public ::testing::Test {
protected:
    // Declared before out, so the folder exists when out's initializer calls filePath on it.
    QTemporaryDir dir;
    // Every failure test expects this to stay empty: the writer reports through its outcome, and
    // its caller shows the messages.
    RecordingMessageService messages;
    QString out = dir.filePath("out.scr");

    // WritePackage appends to an existing file, so each test begins with the runtime bytes alone
    // in out.
    void SetUp() override { writeBytes(out, RuntimeBytes); }

    package::Trailer trailerOf(const QByteArray &file)
    {
        // The trailer is the file's last TrailerSize bytes, so the file must be at least that
        // long.
        std::array<std::uint8_t, package::TrailerSize> b{};
        std::memcpy(b.data(), file.constData() + file.size() - package::TrailerSize, b.size());
        package::Trailer t;
        // A failed parse is recorded as a test failure, but the partly filled trailer is still
        // returned so that later checks can run.
        EXPECT_TRUE(package::ReadTrailer(b, t));
        return t;
    }

    // Common settings: a 160x120 screen and two enabled effects. The mask is checked without a
    // file, so every build here must cope with a mask that has no source.
    PackageSettings settings()
    {
        PackageSettings s;
        s.screen = QSize(160, 120);
        s.enabledEffects = {1, 8};
        s.mask.checked = true; // the box is checked, but no mask file is named
        return s;
    }
};

} // namespace

TEST_F(WritePackageTest, PicturePackageWithMusicLaysOutPiecesAndTrailer)
{
    const QString a = writeJpeg(dir, "a.jpg", flatImage(320, 240, Qt::red));
    ASSERT_TRUE(flatImage(50, 40, Qt::blue).save(dir.filePath("b.bmp"), "BMP"));
    const QByteArray mp3 = QByteArray(500, '\x11');
    const QByteArray mid = QByteArray(77, '\x22');
    writeBytes(dir.filePath("song.mp3"), mp3);
    writeBytes(dir.filePath("tune.mid"), mid);
    PackageSettings s = settings();
    s.musicFiles = {dir.filePath("song.mp3"), dir.filePath("tune.mid")};
    s.quitRule = 2;
    s.delaySeconds = 9;
    std::vector<std::pair<int, int>> progress;

    // One picture is larger than the screen and the other smaller. The progress callback is given
    // (index, count) once per picture, starting from 0.
    ASSERT_TRUE(WritePackage(out, {a, dir.filePath("b.bmp")}, s, [&](int k, int n) { progress.push_back({k, n}); }));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));
    EXPECT_TRUE(messages.calls.empty());

    const QByteArray file = readBytes(out);
    const auto t = trailerOf(file);
    EXPECT_EQ(t.saverType, 14);
    // With two music files the flag differs from the Flash test's value, where music is ignored.
    EXPECT_EQ(t.musicFlag, 14);
    EXPECT_EQ(t.fileCount, 2);
    EXPECT_EQ(t.quitMode, 2);
    EXPECT_EQ(t.interval, 9);
    // There is one kind byte per music file, in list order: the mp3 gives '1' and the midi '0'.
    EXPECT_EQ(t.musicKinds, (std::vector<std::uint8_t>{'1', '0'}));
    EXPECT_EQ(package::UsableEffects(t.effectFlags), (std::vector<int>{1, 8}));
    // Sizes list the pictures first and then the music, although in the file the music comes
    // first. So indices 2 and 3 belong to song.mp3 and tune.mid.
    ASSERT_EQ(t.sizes.size(), 4u);
    EXPECT_EQ(t.sizes[2], 500);
    EXPECT_EQ(t.sizes[3], 77);

    // Runtime, music in list order, pictures, trailer, with nothing in between.
    EXPECT_TRUE(file.startsWith(RuntimeBytes));
    qsizetype pos = RuntimeBytes.size();
    EXPECT_EQ(file.mid(pos, 500), mp3);
    EXPECT_EQ(file.mid(pos + 500, 77), mid);
    // 500 + 77 bytes of music are skipped, and the pictures start here.
    pos += 577;
    for (int i = 0; i < 2; ++i) {
        const QImage pic = DecodeJpegData(file.mid(pos, t.sizes[std::size_t(i)]));
        // Both the 320x240 JPEG and the 50x40 BMP come out as JPEG at the screen size.
        EXPECT_EQ(pic.size(), QSize(160, 120));
        pos += t.sizes[std::size_t(i)];
    }
    EXPECT_EQ(pos + package::TrailerSize, file.size());
    const QImage first = DecodeJpegData(file.mid(RuntimeBytes.size() + 577, t.sizes[0]));
    // The centre of the red source is still mostly red, which shows that a.jpg is stored first.
    EXPECT_GT(qRed(first.pixel(80, 60)), 230);
}

TEST_F(WritePackageTest, PicturePackageWithoutMusic)
{
    const QString a = writeJpeg(dir, "a.jpg", flatImage(32, 32, Qt::white));
    ASSERT_TRUE(WritePackage(out, {a}, settings()));
    const QByteArray file = readBytes(out);
    // The literal 600 is the trailer's length: the first test's check against TrailerSize fixes
    // it. This reads the trailer's second byte directly, without ReadTrailer.
    EXPECT_EQ(quint8(file[file.size() - 600 + 1]), 10);
    const auto t = trailerOf(file);
    EXPECT_EQ(t.musicCount(), 0);
    // delaySeconds is left unset, and the trailer's interval comes out as 5.
    EXPECT_EQ(t.interval, 5);
    // Without music, the file is just the runtime, one picture and the trailer.
    EXPECT_EQ(file.size(), RuntimeBytes.size() + t.sizes[0] + 600);
}

TEST_F(WritePackageTest, FlashPackageCopiesEveryMovieUnchanged)
{
    testmedia::SwfMovie plain, packed, lzma;
    packed.signature = "CWS";
    lzma.signature = "ZWS";
    lzma.frames = 3;
    const QByteArray m1 = testmedia::Swf(plain), m2 = testmedia::Swf(packed), m3 = testmedia::Swf(lzma);
    writeBytes(dir.filePath("1.swf"), m1);
    writeBytes(dir.filePath("2.swf"), m2);
    writeBytes(dir.filePath("3.movie"), m3); // the name does not matter, the header does
    PackageSettings s = settings();
    s.saverType = SaverType::Flash;
    s.quitRule = 3;
    s.musicFiles = {dir.filePath("ignored.mp3")}; // not used for Flash
    s.enabledEffects.clear();
    ASSERT_TRUE(WritePackage(out, {dir.filePath("1.swf"), dir.filePath("2.swf"), dir.filePath("3.movie")}, s));
    const QByteArray file = readBytes(out);
    // Movies are copied byte for byte in list order, whatever their extension or signature. Only
    // the last 600 bytes, the trailer, are left free.
    EXPECT_EQ(file, RuntimeBytes + m1 + m2 + m3 + file.right(600));
    const auto t = trailerOf(file);
    EXPECT_EQ(t.saverType, 15);
    EXPECT_EQ(t.musicFlag, 10);
    EXPECT_EQ(t.quitMode, 3);
    // One size per movie; the music file named in the settings gets no entry.
    EXPECT_EQ(t.sizes,
              (std::vector<std::int32_t>{std::int32_t(m1.size()), std::int32_t(m2.size()), std::int32_t(m3.size())}));
}

// A file whose movie header cannot be read would show nothing in the saver: the build
// is refused, naming the file, and nothing is written.
TEST_F(WritePackageTest, FlashPackageRefusesWhatNoSaverCouldPlay)
{
    const QByteArray good = testmedia::Swf({});
    QByteArray huge = good;
    // In the SWF header, bytes 4 to 7 hold the declared file length as a little-endian 32-bit
    // value. Here it claims one byte more than FlashMaxMovieBytes.
    huge.replace(4, 4, testmedia::Le32(FlashMaxMovieBytes + 1));
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"words.swf", QByteArray("not a movie at all")},
        {"signature-only.swf", QByteArray("FWS\x06 movie one")},
        {"cut-short.swf", good.left(good.size() - 4)},
        {"too-big.swf", huge},
        {"empty.swf", QByteArray()},
    };
    writeBytes(dir.filePath("good.swf"), good);
    PackageSettings s = settings();
    s.saverType = SaverType::Flash;
    s.enabledEffects.clear();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = dir.filePath(c.name);
        // Each round the valid movie comes first and the bad one second, so the movie after it is
        // not what makes the build fail.
        writeBytes(bad, c.bytes);
        QFile target(dir.filePath("refused.scr"));
        // The QFile overload writes to an already open device. The file is truncated every round,
        // so a size of 0 below shows that not even good.swf was written before the refusal.
        ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const BuildOutcome outcome = WritePackage(target, {dir.filePath("good.swf"), bad}, s);
        target.close();
        EXPECT_EQ(outcome.failure, BuildOutcome::Failure::UnplayableMovie);
        EXPECT_EQ(outcome.file, bad);
        EXPECT_TRUE(outcome.detail.contains("header cannot be read")) << outcome.detail.toStdString();
        EXPECT_EQ(target.size(), 0);
    }
}

TEST_F(WritePackageTest, FailuresReturnFalse)
{
    const QString good = writeJpeg(dir, "good.jpg", flatImage(32, 32, Qt::white));
    // An explicit length of 15 keeps the bytes exact: a JPEG start marker followed by text, with
    // no image data.
    writeBytes(dir.filePath("bad.jpg"), QByteArray("\xFF\xD8\xFF\xE0 truncated", 15));
    writeBytes(dir.filePath("empty.gif"), {});
    // A .png of arbitrary bytes is reported as UnsupportedPicture, not BadPicture.
    writeBytes(dir.filePath("pic.png"), QByteArray(100, 'p'));

    struct Case {
        const char *what;
        QStringList sources;
        QStringList music;
        BuildOutcome::Failure failure;
        QString file;
    };
    using F = BuildOutcome::Failure;
    for (const Case &c :
         {Case{"corrupt jpeg", {good, dir.filePath("bad.jpg")}, {}, F::BadPicture, dir.filePath("bad.jpg")},
          Case{"empty gif", {dir.filePath("empty.gif")}, {}, F::BadPicture, dir.filePath("empty.gif")},
          Case{"missing picture", {dir.filePath("none.jpg")}, {}, F::BadPicture, dir.filePath("none.jpg")},
          Case{"missing music", {good}, {dir.filePath("none.mp3")}, F::UnreadableSource, dir.filePath("none.mp3")},
          Case{"unsupported", {good, dir.filePath("pic.png")}, {}, F::UnsupportedPicture, dir.filePath("pic.png")}}) {
        SCOPED_TRACE(c.what);
        messages.calls.clear();
        // The output is reset every round, so an earlier case's partial write cannot affect the
        // next.
        writeBytes(out, RuntimeBytes);
        PackageSettings s = settings();
        s.musicFiles = c.music;
        const BuildOutcome outcome = WritePackage(out, c.sources, s);
        // A BuildOutcome converts to false on failure.
        EXPECT_FALSE(outcome);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.file, c.file) << "the outcome names the file at fault";
        EXPECT_FALSE(outcome.detail.isEmpty());
        EXPECT_TRUE(messages.calls.empty()) << "the writer shows nothing; its caller does";
    }
    // No output file to append to.
    EXPECT_FALSE(WritePackage(dir.filePath("absent.scr"), {good}, settings()));
}

TEST_F(WritePackageTest, ListsBeyondTheFormatAreRefusedBeforeWriting)
{
    const QString good = writeJpeg(dir, "good.jpg", flatImage(8, 8, Qt::white));
    writeBytes(dir.filePath("m.wav"), QByteArray(10, 'w'));
    struct Case {
        const char *what;
        int pictures, music;
    };
    // 101 pictures, 59 music files and 43 pictures with 58 music files are all refused. Below, 42
    // pictures with 58 music files are accepted.
    for (const Case c : {Case{"101 pictures", 101, 0}, Case{"59 music files", 1, 59}, Case{"43 + 58", 43, 58}}) {
        SCOPED_TRACE(c.what);
        messages.calls.clear();
        PackageSettings s = settings();
        for (int i = 0; i < c.music; ++i) s.musicFiles << dir.filePath("m.wav");
        QStringList sources;
        for (int i = 0; i < c.pictures; ++i) sources << good;
        EXPECT_FALSE(PackageLimitProblem(sources, s).isEmpty());
        const BuildOutcome outcome = WritePackage(out, sources, s);
        EXPECT_EQ(outcome.failure, BuildOutcome::Failure::BeyondLimits);
        // The refusal's detail is exactly the text PackageLimitProblem gives for the same lists,
        // and it is found before anything is appended.
        EXPECT_EQ(outcome.detail, PackageLimitProblem(sources, s));
        EXPECT_EQ(readBytes(out), RuntimeBytes); // nothing appended
    }
    PackageSettings s = settings();
    for (int i = 0; i < 58; ++i) s.musicFiles << dir.filePath("m.wav");
    EXPECT_TRUE(PackageLimitProblem(QStringList(42, good), s).isEmpty());
}

namespace {

// A picture that takes a while to prepare: large, with detail to decode and reduce.
QImage busyPicture(int w, int h, int seed)
{
    // Each pixel's channels vary with x, y and seed, masked to 0..255, so decoding and reducing
    // take real work.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * seed + y) & 255, (y * 3 + seed * 40) & 255, (x ^ y) & 255));
    return img;
}

} // namespace

// Pictures are prepared on worker threads, large and small mixed so that they finish out
// of order; the package still holds each one's preparation in the list's order, and
// progress comes once a picture, in order, on the writing thread.
TEST_F(WritePackageTest, PicturesPreparedOnWorkersAreStoredInOrder)
{
    QStringList sources;
    for (int i = 0; i < 12; ++i) {
        // Every third picture is a large 1200x900 one and the rest are small. Those with i % 4 ==
        // 1 are saved as BMP, so the formats mix as well.
        const QImage picture =
            i % 3 == 0 ? busyPicture(1200, 900, i) : flatImage(20 + i, 10 + i, QColor(i * 20, 0, 255 - i * 20));
        if (i % 4 == 1) {
            ASSERT_TRUE(picture.save(dir.filePath(QString("p%1.bmp").arg(i)), "BMP"));
            sources << dir.filePath(QString("p%1.bmp").arg(i));
        } else {
            sources << writeJpeg(dir, QString("p%1.jpg").arg(i), picture);
        }
    }
    const PackageSettings s = settings();
    std::vector<int> progress;
    std::vector<std::thread::id> threads;
    ASSERT_TRUE(WritePackage(out, sources, s, [&](int k, int n) {
        EXPECT_EQ(n, 12);
        progress.push_back(k);
        threads.push_back(std::this_thread::get_id());
    }));
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // All 12 callbacks ran on the test's own thread.
    EXPECT_EQ(std::count(threads.begin(), threads.end(), std::this_thread::get_id()), 12);

    const QByteArray file = readBytes(out);
    const auto t = trailerOf(file);
    ASSERT_EQ(t.sizes.size(), 12u);
    qsizetype pos = RuntimeBytes.size();
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // The stored bytes must equal a direct PreparePicture call with the same screen and mask,
        // so preparing on a worker changes nothing.
        const QByteArray expected = PreparePicture(sources[i], s.screen, s.mask);
        EXPECT_EQ(file.mid(pos, t.sizes[std::size_t(i)]), expected);
        pos += t.sizes[std::size_t(i)];
    }
}

// With several bad pictures, the outcome names the first in the list, as a build one
// picture at a time would, even when a later one fails sooner: a large photo cut short
// is refused only after its rows are decoded, an empty file at once.
TEST_F(WritePackageTest, TheFirstBadPictureInTheListIsTheOneNamed)
{
    const QByteArray big = EncodeJpeg(busyPicture(2400, 2400, 7), 90);
    // Only the first 40% of a 2400x2400 JPEG is kept, so it fails only after partial decoding,
    // later than the empty file does.
    writeBytes(dir.filePath("cut.jpg"), big.left(big.size() * 2 / 5));
    writeBytes(dir.filePath("empty.jpg"), {});
    writeBytes(dir.filePath("pic.png"), QByteArray(100, 'p'));
    const QString good = writeJpeg(dir, "good.jpg", busyPicture(800, 600, 3));
    struct Case {
        QStringList sources;
        QString file;
    };
    for (const Case &c : {Case{{dir.filePath("cut.jpg"), dir.filePath("empty.jpg")}, dir.filePath("cut.jpg")},
                          Case{{good, good, dir.filePath("cut.jpg"), dir.filePath("pic.png")}, dir.filePath("cut.jpg")},
                          Case{{good, dir.filePath("pic.png"), dir.filePath("empty.jpg")}, dir.filePath("pic.png")}}) {
        SCOPED_TRACE(c.file.toStdString());
        writeBytes(out, RuntimeBytes);
        std::vector<int> progress;
        const BuildOutcome outcome =
            WritePackage(out, c.sources, settings(), [&](int k, int) { progress.push_back(k); });
        EXPECT_EQ(outcome.file, c.file);
        // The last progress index is the named file's own index: no picture after it gets a
        // callback.
        EXPECT_EQ(progress.back(), int(c.sources.indexOf(c.file))) << "nothing after it is stored";
    }
}

// Cancelling while workers are busy with the pictures ahead stops the build at the next
// picture; the workers are stopped and joined before WritePackage returns.
TEST_F(WritePackageTest, CancellingStopsTheWorkers)
{
    QStringList sources;
    for (int i = 0; i < 4; ++i) sources << writeJpeg(dir, QString("big%1.jpg").arg(i), busyPicture(1600, 1200, i));
    // Four large pictures repeated four times give 16 sources, so there is plenty of work still
    // queued when the cancel is set.
    sources = sources + sources + sources + sources;
    std::atomic<bool> cancel{false};
    std::vector<int> progress;
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    const BuildOutcome outcome = WritePackage(
        file, sources, settings(),
        [&](int k, int) {
            progress.push_back(k);
            // The cancel flag is set from inside the callback for picture 1.
            if (k == 1) cancel = true;
        },
        &cancel);
    EXPECT_EQ(outcome.failure, BuildOutcome::Failure::Cancelled);
    // No callback comes after the one that cancelled.
    EXPECT_EQ(progress, (std::vector<int>{0, 1}));
}
