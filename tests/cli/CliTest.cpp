/*
 * Exercises the command-line build tool from both sides. The effect-list and option parsers are
 * called directly. The built executable is run as a child process through build(), and its exit
 * code and captured streams are checked. The RoundTrip tests give the tool real pictures, music
 * and movie files, then load the written package back with LoadPackage into a PlayerState and
 * RecordingMedia and compare what was extracted with what went in. Other cases drive --inspect,
 * --install and --uninstall under a temporary HOME, and check that refused builds leave the output
 * folder untouched.
 */
#include "Fixtures.h"
#include "LoaderFixture.h"
#include "RecordingMedia.h"

#include "cli/BuildOptions.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestMedia.h"
#include "package/PackageFormat.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

// The parser fills out with a sorted list without duplicates and returns an empty string on
// success; any non-empty return is the error text. Ranges expand inclusively, so 52-60 gives nine
// numbers.
TEST(EffectList, ParsesNumbersRangesAndAll)
{
    QList<int> out;
    EXPECT_EQ(ParseEffectList("1,8,52-60", out), QString());
    EXPECT_EQ(out, (QList<int>{1, 8, 52, 53, 54, 55, 56, 57, 58, 59, 60}));
    EXPECT_EQ(ParseEffectList("all", out), QString());
    // "all" expands to 103 numbers that leave out 7 but reach 118, so the offered set has gaps and
    // is not one contiguous run.
    EXPECT_EQ(out.size(), 103);
    EXPECT_FALSE(out.contains(7));
    EXPECT_TRUE(out.contains(118));
    EXPECT_EQ(ParseEffectList("8,1,8", out), QString());
    EXPECT_EQ(out, (QList<int>{1, 8}));
    // Each must be refused: an excluded number alone or inside a range (7, 1-10), numbers the
    // parser does not accept (0, 123, 150), a non-number, a reversed range and an empty item.
    for (const char *bad : {"7", "1-10", "0", "123", "150", "x", "5-3", "1,,a"}) {
        EXPECT_NE(ParseEffectList(bad, out), QString()) << bad;
    }
}

TEST(BuildOptionsParse, DefaultsAndErrors)
{
    BuildOptions o;
    // With only -o and files the defaults apply: a 5 second delay, no quit mode, every offered
    // effect, and exe left false.
    EXPECT_EQ(ParseBuildOptions({"-o", "x", "a.jpg", "b.jpg"}, o), QString());
    EXPECT_EQ(o.files, (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_EQ(o.delay, 5);
    EXPECT_FALSE(o.quit.has_value());
    EXPECT_EQ(o.effects.size(), 103);
    EXPECT_FALSE(o.exe);

    BuildOptions p;
    // Every option at once; --music may repeat and accumulates in the given order.
    EXPECT_EQ(ParseBuildOptions({"--flash", "--music", "m1.mp3", "--music", "m2.mid", "--delay", "9", "--quit", "4",
                                 "--screen", "800x600", "--exe", "-o", "y", "m.swf"},
                                p),
              QString());
    EXPECT_TRUE(p.flash);
    EXPECT_EQ(p.music, (QStringList{"m1.mp3", "m2.mid"}));
    EXPECT_EQ(p.delay, 9);
    EXPECT_EQ(p.quit, 4);
    EXPECT_EQ(p.screen, QSize(800, 600));
    EXPECT_TRUE(p.exe);

    // Refusals: a quit mode of 6, an option missing its value, a non-numeric delay, a screen
    // without height or with zero width, an excluded effect and an unknown option. Each parse gets
    // a fresh BuildOptions so one result cannot leak into the next.
    for (const QStringList &bad : {QStringList{"--quit", "6"}, QStringList{"--quit"}, QStringList{"--delay", "x"},
                                   QStringList{"--screen", "800"}, QStringList{"--screen", "0x5"},
                                   QStringList{"--effects", "9"}, QStringList{"--bogus"}}) {
        BuildOptions q;
        EXPECT_NE(ParseBuildOptions(bad, q), QString()) << bad.join(' ').toStdString();
    }
}

namespace {

// Outcome of one tool run: the exit code, or -1 when the process did not exit normally, with
// stdout and stderr decoded in the local 8-bit encoding.
struct ToolRun {
    int code;
    QString out, err;
};

// Runs the tool at the compiled-in NUVIRA_BUILD_TOOL path with the given environment and waits up
// to two minutes. A crashed run reports -1, so a test expecting 0 fails instead of reading a
// meaningless code.
ToolRun build(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(NUVIRA_BUILD_TOOL, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}

// Shared state for build-then-load tests: src holds the inputs and outputs, and state and media
// receive what LoadPackage restores.
class RoundTrip : public LoaderFixture {
protected:
    QTemporaryDir src;
    PlayerState state;
    RecordingMedia media;
};

} // namespace

TEST_F(RoundTrip, PicturePackagesWithAndWithoutMusicReadBackIdentically)
{
    // Three pictures in three formats and sizes, none of them 320x200, so the checks below see
    // each one scaled to the requested screen.
    const QString a = writeJpeg(src, "a.jpg", flatImage(640, 480, Qt::red));
    ASSERT_TRUE(flatImage(100, 300, Qt::blue).save(src.filePath("b.bmp"), "BMP"));
    // The GIF is made by an external convert command, and its result is not checked here.
    QProcess::execute("convert", {"-size", "50x40", "xc:green", src.filePath("c.gif")});

    struct Case {
        const char *what;
        int music;
    };
    // 58 tracks is the limit; 59 is refused in RefusalsLeaveNoFileBehind.
    for (const Case c : {Case{"no music", 0}, Case{"two tracks", 2}, Case{"58 tracks", 58}}) {
        SCOPED_TRACE(c.what);
        QStringList args{"--screen", "320x200", "--quit", "2", "--delay", "3", "--effects", "1,8,52-54"};
        QList<QByteArray> tracks;
        // Track names cycle through .wav, .mid and .mp3 by j mod 3 (t0.wav, t1.mid, t2.mp3,
        // t3.wav, ...). Track j holds 100+j copies of one letter, so every track differs in length
        // and a swapped or truncated track is caught.
        for (int j = 0; j < c.music; ++j) {
            const QString name = src.filePath(QString("t%1%2").arg(j).arg(j % 3 == 0   ? ".wav"
                                                                          : j % 3 == 1 ? ".mid"
                                                                                       : ".mp3"));
            tracks << QByteArray(100 + j, char('A' + j % 26));
            writeBytes(name, tracks.last());
            args << "--music" << name;
        }
        // The output is given with .bin, yet the tool writes pkgN.scr beside it: the given suffix
        // is replaced.
        const QString out = src.filePath(QString("pkg%1.bin").arg(c.music));
        args << "-o" << out << a << src.filePath("b.bmp") << src.filePath("c.gif");
        const ToolRun r = build(args);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QString written = src.filePath(QString("pkg%1.scr").arg(c.music));
        EXPECT_TRUE(QFileInfo(written).isExecutable());

        // TempDir is where LoadPackage extracts. Emptying and recreating it before each case keeps
        // files from the previous case from passing this case's checks.
        QDir(TempDir).removeRecursively();
        TempDir = TempPath::ensurePrivateFolder(work.filePath("tmp"));
        PlayerState s;
        RecordingMedia m;
        ASSERT_TRUE(LoadPackage(written, s, m));
        EXPECT_EQ(s.FileCount, 3);
        EXPECT_EQ(s.MusicCount, c.music);
        EXPECT_EQ(s.QuitMode, 2);
        EXPECT_EQ(s.SlideDelay, 3);
        // Effects come back as the set given on the command line, 1,8,52-54 as five bytes in that
        // order.
        EXPECT_EQ(s.EffectList, (QVector<unsigned char>{1, 8, 52, 53, 54}));
        // Each extracted track keeps its source index and extension under the fscreen prefix and
        // must match the written bytes exactly.
        for (int j = 0; j < c.music; ++j)
            EXPECT_EQ(extracted(QString("fscreen%1%2")
                                    .arg(j)
                                    .arg(j % 3 == 0   ? ".wav"
                                         : j % 3 == 1 ? ".mid"
                                                      : ".mp3")),
                      tracks[j])
                << j;
        // Pictures are extracted as fpicsN.jpg in argument order. The red 640x480 source, scaled
        // to 320x200, keeps a centre pixel whose red value is above 230.
        const QImage first = DecodeJpeg(TempDir + "fpics0.jpg");
        EXPECT_EQ(first.size(), QSize(320, 200));
        EXPECT_GT(qRed(first.pixel(160, 100)), 230);
        EXPECT_EQ(DecodeJpeg(TempDir + "fpics1.jpg").size(), QSize(320, 200));
        // The green GIF only needs a green value above 100, a looser bound than the red one.
        EXPECT_GT(qGreen(DecodeJpeg(TempDir + "fpics2.jpg").pixel(160, 100)), 100);
    }
}

TEST_F(RoundTrip, FlashPackageReadsBackIdentically)
{
    // Three movies: the default header, a CWS signature with 5000 frames, and a ZWS signature.
    // Each must be stored byte for byte.
    testmedia::SwfMovie packed, lzma;
    packed.signature = "CWS";
    packed.frames = 5000;
    lzma.signature = "ZWS";
    QList<QByteArray> movies{testmedia::Swf({}), testmedia::Swf(packed), testmedia::Swf(lzma)};
    // --exe makes the output movies.exe rather than movies.scr.
    QStringList args{"--flash", "--exe", "-o", src.filePath("movies")};
    for (int i = 0; i < movies.size(); ++i) {
        writeBytes(src.filePath(QString("m%1.swf").arg(i)), movies[i]);
        args << src.filePath(QString("m%1.swf").arg(i));
    }
    const ToolRun r = build(args);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_TRUE(LoadPackage(src.filePath("movies.exe"), state, media));
    EXPECT_EQ(state.SaverKind, "flash");
    EXPECT_EQ(state.QuitMode, 3); // what the creator chooses for Flash
    for (int i = 0; i < movies.size(); ++i) EXPECT_EQ(extracted(QString("fscreen%1.swf").arg(i)), movies[i]);

    // --inspect reads the package without running it. It must print saver type 15 for Flash and
    // the stored sizes in order, which equal the movie lengths.
    const ToolRun inspect = build({"--inspect", src.filePath("movies.exe")});
    EXPECT_EQ(inspect.code, 0);
    EXPECT_TRUE(inspect.out.contains("saver type: 15 (flash)"));
    EXPECT_TRUE(inspect.out.contains(
        QString("sizes: %1 %2 %3").arg(movies[0].size()).arg(movies[1].size()).arg(movies[2].size())));
}

TEST_F(RoundTrip, RefusalsLeaveNoFileBehind)
{
    const QString good = writeJpeg(src, "good.jpg", flatImage(16, 16, Qt::white));
    // bad.jpg is 12 bytes that do not decode as a picture. pic.png is ten letters of a kind the
    // tool refuses.
    writeBytes(src.filePath("bad.jpg"), QByteArray("\xFF\xD8\xFF garbage", 12));
    writeBytes(src.filePath("pic.png"), QByteArray(10, 'p'));
    writeBytes(src.filePath("m.mp3"), QByteArray(10, 'm'));
    struct Case {
        const char *what;
        QStringList args;
        QString message;
    };
    const QString out = src.filePath("out.scr");
    // 59 --music pairs, one past the limit of 58 tracks.
    QStringList sixty;
    for (int i = 0; i < 59; ++i) sixty << "--music" << src.filePath("m.mp3");
    for (const Case &c :
         {Case{"no files", {"-o", out}, "Selecciona imagenes o un archivo Swf primero"},
          Case{"unsupported", {"-o", out, good, src.filePath("pic.png")}, "file not support"},
          Case{"corrupt", {"-o", out, good, src.filePath("bad.jpg")}, "Proceso falló !"},
          Case{"missing", {"-o", out, src.filePath("none.jpg")}, "cannot read"},
          Case{"not a movie",
               {"--flash", "-o", out, src.filePath("m.mp3")},
               "m.mp3: not a Flash movie that can be played: its header cannot be read"},
          Case{"music with flash",
               {"--flash", "--music", src.filePath("m.mp3"), "-o", out, good},
               "En Flash no se puede poner sonidos ."},
          Case{
              "no effects", {"--effects", "", "-o", out, good}, "Selecciona al menos un efecto para el proyector scr "},
          Case{"59 music files", sixty + QStringList{"-o", out, good}, "como máximo 58"},
          Case{"excluded effect", {"--effects", "1,7", "-o", out, good}, "effect 7 is not offered"}}) {
        SCOPED_TRACE(c.what);
        // Messages are matched as substrings of stderr, and every case writes to the same out.scr,
        // so a partial file left by any refusal shows up.
        const ToolRun r = build(c.args);
        EXPECT_NE(r.code, 0);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
    // A failed rebuild leaves the earlier saver of the same name as it was.
    ASSERT_EQ(build({"--screen", "64x48", "-o", out, good}).code, 0);
    const QByteArray earlier = readBytes(out);
    // The second run adds the corrupt picture after a successful build of the same name. The
    // earlier bytes must survive, and no out* temporary may remain beside out.scr, hidden ones
    // included.
    EXPECT_NE(build({"--screen", "64x48", "-o", out, good, src.filePath("bad.jpg")}).code, 0);
    EXPECT_EQ(readBytes(out), earlier);
    EXPECT_EQ(QDir(src.path()).entryList({"out*"}, QDir::Files | QDir::Hidden), QStringList{"out.scr"});

    // Inspecting a file that is no package must fail.
    const ToolRun shortFile = build({"--inspect", src.filePath("pic.png")});
    EXPECT_NE(shortFile.code, 0);
}

TEST_F(RoundTrip, ADisplayThatNamesNoServerIsNeverNeeded)
{
    const QString a = writeJpeg(src, "a.jpg", flatImage(40, 30, Qt::red));
    const QString out = src.filePath("out.scr");
    // A stale forwarded display: set, but nothing answers there.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing these leaves DISPLAY as the only display the tool could try, set to an address
    // nothing is expected to serve.
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.insert("DISPLAY", "127.0.0.1:917");
    struct Case {
        const char *what;
        QStringList screen;
        QSize expected;
    };
    // Without --screen the pictures take the 1920x1080 default, and the build must still not need
    // the display.
    for (const Case &c : {Case{"with --screen", {"--screen", "64x48"}, QSize(64, 48)},
                          Case{"without it: the usual size", {}, QSize(1920, 1080)}}) {
        SCOPED_TRACE(c.what);
        const ToolRun r = build(c.screen + QStringList{"-o", out, a}, env);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QByteArray bytes = readBytes(out);
        // The picture's size comes from the "sizes:" line of --inspect. It is the last piece
        // before the trailer, so for a file of N bytes it spans N - TrailerSize - piece up to N -
        // TrailerSize.
        const QString sizes = build({"--inspect", out}).out.section("sizes: ", 1).trimmed();
        const qsizetype piece = sizes.toLongLong();
        const QImage picture = DecodeJpegData(bytes.mid(bytes.size() - package::TrailerSize - piece, piece));
        EXPECT_EQ(picture.size(), c.expected);
    }
}

TEST_F(RoundTrip, InspectShowsWhatTheRuntimeWouldDo)
{
    package::Trailer t;
    // A trailer built by hand, so --inspect is tested apart from the builder.
    t.fileCount = 1;
    t.quitMode = 1;
    t.interval = 5;
    t.effectFlags[1] = 1;
    t.effectFlags[8] = 2; // not exactly 1: the runtime ignores it
    t.effectFlags[7] = 1; // excluded: ignored too
    t.sizes = {100};
    const auto trailer = package::WriteTrailer(t);
    const QByteArray tail(reinterpret_cast<const char *>(trailer.data()), package::TrailerSize);

    // 50 runtime bytes, one 100-byte piece, then the trailer. Inspect derives the runtime size as
    // file size minus trailer minus pieces: 150 + TrailerSize - TrailerSize - 100 = 50.
    writeBytes(src.filePath("fits.scr"), QByteArray(50, 'r') + QByteArray(100, 'p') + tail);
    const ToolRun fits = build({"--inspect", src.filePath("fits.scr")});
    EXPECT_EQ(fits.code, 0);
    EXPECT_TRUE(fits.out.contains("runtime size: 50\n"));
    EXPECT_TRUE(fits.out.contains("effects: 1\n")) << fits.out.toStdString();
    // Only a flag of exactly 1 on an offered effect counts. The rest are listed as ignored,
    // ordered by effect number.
    EXPECT_TRUE(fits.out.contains("ignored effect flags: 7=1 8=2\n")) << fits.out.toStdString();

    // Pieces that do not fit before the trailer: no negative size, but the refusal.
    writeBytes(src.filePath("short.scr"), QByteArray(40, 'p') + tail);
    // 40 bytes cannot hold the declared 100-byte piece, so 40 - 100 would give -60. Inspect must
    // refuse instead of printing a negative runtime size.
    const ToolRun shortOne = build({"--inspect", src.filePath("short.scr")});
    EXPECT_NE(shortOne.code, 0);
    EXPECT_TRUE(shortOne.out.contains("the runtime refuses this package")) << shortOne.out.toStdString();
    EXPECT_FALSE(shortOne.out.contains("runtime size: -"));
}

TEST_F(RoundTrip, InstallAndUninstallSayWhatTheyChangeAndRefuseWhatIsNoSaver)
{
    // A temporary HOME and XDG folders keep install away from the real user's settings; prefs is
    // the per-user settings file that install edits.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    const QString prefs = home.filePath(".xscreensaver");

    writeBytes(src.filePath("notes.txt"), QByteArray(2000, 'x'));
    // A non-saver text file and a missing path both exit 1, name the path after the tool's prefix,
    // and create no prefs file.
    for (const QString &bad : {src.filePath("notes.txt"), src.filePath("missing.scr")}) {
        const ToolRun r = build({"--install", bad}, env);
        EXPECT_EQ(r.code, 1) << bad.toStdString();
        EXPECT_TRUE(r.err.contains("nuvira-build: ") && r.err.contains(bad)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(prefs)) << "nothing is installed from " << bad.toStdString();
    }

    const QString a = writeJpeg(src, "a.jpg", flatImage(64, 48, Qt::red));
    // -o Playa without a suffix yields Playa.scr.
    ASSERT_EQ(build({"--screen", "64x48", "-o", src.filePath("Playa"), a}, env).code, 0);
    const QString saver = src.filePath("Playa.scr");
    const ToolRun first = build({"--install", saver}, env);
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(home.filePath("config/nuvira/registry.ini") + ": SCRNSAVE.EXE = " + saver));
    // The entry runs a link to the saver, in a folder of ours, whose path needs no quoting.
    const QRegularExpression added(
        QRegularExpression::escape(prefs + ": added \"NUVIRA Playa\" to the programs list: ") + "(" +
        QRegularExpression::escape(home.filePath("data/nuvira/savers/")) + "Playa-[0-9a-f]{8}\\.scr) --root\n");
    // The captured link lies under the data folder's savers/, named after the saver plus eight hex
    // digits, and the entry runs it with --root.
    const QRegularExpressionMatch m = added.match(first.out);
    ASSERT_TRUE(m.hasMatch()) << first.out.toStdString();
    const QString link = m.captured(1);
    EXPECT_TRUE(first.out.contains(link + ": a link to " + saver)) << first.out.toStdString();
    // The link is a symbolic link whose target is the built saver.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), saver);
    EXPECT_TRUE(first.out.contains(prefs + ": mode: one"));
    // A second install must leave prefs alone, because the entry is already there.
    const ToolRun again = build({"--install", saver}, env);
    EXPECT_FALSE(again.out.contains(prefs)) << "installed twice: " << again.out.toStdString();

    // Uninstall takes the --root entry out and removes the link. A second uninstall finds nothing
    // and says exactly that.
    const ToolRun removed = build({"--uninstall", saver}, env);
    EXPECT_TRUE(removed.out.contains(prefs + ": took " + link + " --root out")) << removed.out.toStdString();
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(build({"--uninstall", saver}, env).out, "nothing to change\n");
}

TEST_F(RoundTrip, OutputsThatAreNoFileNameOrHoldControlCharactersAreRefused)
{
    const QString a = writeJpeg(src, "a.jpg", flatImage(16, 16, Qt::white));
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    struct Case {
        const char *what;
        QStringList args;
        int code;
        QString message;
    };
    // The hostile path holds line breaks shaped like settings lines. A file with that name plus
    // .scr is created first, so install has a real file to refuse.
    const QString hostile = src.filePath("a\nselected: 0\nprograms: sh -c x\n");
    writeBytes(hostile + ".scr", QByteArray(2000, 'x'));
    for (const Case &c :
         {Case{"a folder", {"-o", src.path() + "/", a}, 2, "-o needs a file name, not a folder: " + src.path() + "/"},
          Case{"dot", {"-o", src.path() + "/.", a}, 2, "-o needs a file name, not a folder: " + src.path() + "/."},
          Case{"dot dot", {"-o", src.filePath(".."), a}, 2, "-o needs a file name, not a folder"},
          Case{"a line break",
               {"-o", hostile, a},
               1,
               "/a\\nselected: 0\\nprograms: sh -c x\\n.scr: a screensaver's path must not hold control characters"},
          Case{"installing it", {"--install", hostile + ".scr"}, 1, "must not hold control characters"}}) {
        SCOPED_TRACE(c.what);
        const ToolRun r = build(c.args, env);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(c.message) && r.err.contains("nuvira-build: ")) << r.err.toStdString();
        // After each case only the two files made before the loop may exist, hidden ones included,
        // and neither settings file may appear.
        QStringList left = QDir(src.path()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QStringList expected{"a.jpg", QFileInfo(hostile).fileName() + ".scr"};
        expected.sort();
        EXPECT_EQ(left, expected) << "nothing written";
        EXPECT_FALSE(QFileInfo::exists(home.filePath(".xscreensaver")));
        EXPECT_FALSE(QFileInfo::exists(home.filePath("config/nuvira/registry.ini")));
    }
}

TEST_F(RoundTrip, AFullDiskIsSaidWithItsFolder)
{
    // SmallDisk mounts a small tmpfs; without root the test is skipped.
    SmallDisk disk;
    if (!disk.ok()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const QString a = writeJpeg(src, "a.jpg", flatImage(16, 16, Qt::white));
    // 2 << 20 bytes is 2 MiB of music, meant to overflow the small disk.
    writeBytes(src.filePath("big.mp3"), QByteArray(2 << 20, 'm'));
    const ToolRun r = build({"--screen", "64x48", "--music", src.filePath("big.mp3"), "-o", disk.path() + "/Playa", a});
    EXPECT_EQ(r.code, 1);
    // The error names both the output file and the full folder, never falls back to a generic
    // unknown error, and the disk ends empty.
    EXPECT_TRUE(r.err.contains("nuvira-build: cannot write " + disk.path() +
                               "/Playa.scr: the disk is full (no space left in " + disk.path() + ")"))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("Unknown error"));
    EXPECT_TRUE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}
