/*
 * Tests LoadPackage, which reads a package file of leading runtime bytes, then pieces, then a
 * fixed-size trailer at the end, writes each piece into the private folder TempDir and reports its
 * media actions through RecordingMedia. Packages are built by hand with assemble and
 * pictureTrailer, so each test controls piece order, sizes and trailer fields, and then checks the
 * result through extractedNames, extracted and the PlayerState fields. The TempPath tests cover
 * how that folder is made and checked: mode 0700, owned by this user, no link or file in its
 * place, and a fallback folder when the shared name is refused.
 */
#include "LoaderFixture.h"
#include "RecordingMedia.h"

#include "package/PackageFormat.h"
#include "tests/support/TestMedia.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Leading bytes that come before every package's pieces; the tests only need them to take up space
// ahead of the first piece.
const QByteArray Runtime("\x7f"
                         "ELF-runtime-bytes-of-some-length");

// Assembles a package by hand: runtime, the given pieces in file order, trailer.
QByteArray assemble(const QList<QByteArray> &inFileOrder, const package::Trailer &t)
{
    QByteArray file = Runtime;
    for (const auto &p : inFileOrder) file += p;
    const auto b = package::WriteTrailer(t);
    // The trailer is appended as exactly TrailerSize bytes, so it always ends the file whatever
    // the pieces are.
    file += QByteArray(reinterpret_cast<const char *>(b.data()), package::TrailerSize);
    return file;
}

package::Trailer pictureTrailer(const QList<QByteArray> &pictures, const QList<QByteArray> &music,
                                std::vector<std::uint8_t> kinds, int quit, std::vector<int> effects)
{
    package::Trailer t;
    // The sizes list holds every picture first and then every track, whatever order assemble puts
    // their bytes in.
    t.fileCount = int(pictures.size());
    t.musicFlag = music.isEmpty() ? package::NoMusic : package::MusicPresent;
    t.musicKinds = std::move(kinds);
    t.quitMode = quit;
    t.interval = 7;
    t.reserved = 0x5A;
    // Each listed effect index gets flag 1; the other flags stay as the default trailer leaves
    // them.
    for (int k : effects) t.effectFlags[std::size_t(k)] = 1;
    for (const auto &p : pictures) t.sizes.push_back(std::int32_t(p.size()));
    for (const auto &m : music) t.sizes.push_back(std::int32_t(m.size()));
    return t;
}

class LoadPackageTest : public LoaderFixture {
protected:
    PlayerState state;
    RecordingMedia media;

    // EXPECT rather than ASSERT, so a failed write lets the test go on and fail at the load
    // instead.
    QString write(const QByteArray &bytes, const QString &name = "pkg.scr")
    {
        const QString path = work.filePath(name);
        EXPECT_TRUE(testmedia::WriteFile(path, bytes));
        return path;
    }
};

} // namespace

TEST_F(LoadPackageTest, PicturePackageExtractsEveryPieceAndStartsTrackZero)
{
    const QByteArray p0(1000, 'a'), p1(2000, 'b'), mp3(500, 'm'), wav(300, 'w');
    // Worked example: the sizes read {1000, 2000, 500, 300}, pictures first, while the file holds
    // mp3, wav, p0, p1; the content checks below show each size is matched to the right bytes.
    const auto t = pictureTrailer({p0, p1}, {mp3, wav}, {'1', '2'}, 2, {1, 7, 8, 119, 122});
    ASSERT_TRUE(LoadPackage(write(assemble({mp3, wav, p0, p1}, t)), state, media));

    // Kind '1' gives the .mp3 extension and kind '2' gives .wav.
    EXPECT_EQ(extractedNames(), (QStringList{"fpics0.jpg", "fpics1.jpg", "fscreen0.mp3", "fscreen1.wav"}));
    EXPECT_EQ(extracted("fpics0.jpg"), p0);
    EXPECT_EQ(extracted("fpics1.jpg"), p1);
    EXPECT_EQ(extracted("fscreen0.mp3"), mp3);
    EXPECT_EQ(extracted("fscreen1.wav"), wav);
    // Only the first track is started, and only after the flash view is hidden.
    EXPECT_EQ(media.calls, (QStringList{"hideFlash", "music " + TempDir + "fscreen0.mp3"}));

    EXPECT_EQ(state.SaverKind, "picture");
    EXPECT_EQ(state.FileCount, 2);
    EXPECT_EQ(state.MusicCount, 2);
    EXPECT_EQ(state.MusicKinds, QByteArray("12"));
    EXPECT_EQ(state.QuitMode, 2);
    EXPECT_EQ(state.SlideDelay, 7);
    EXPECT_EQ(state.Reserved, 0x5A);
    // Of the enabled effects 1, 7, 8, 119 and 122, only 1 and 8 are expected in the list.
    EXPECT_EQ(state.EffectList, (QVector<unsigned char>{1, 8}));
    EXPECT_EQ(state.EffectCount, 2);
    EXPECT_EQ(state.RefPos, QPoint(123, 456));
}

TEST_F(LoadPackageTest, PointerHiddenOnlyForMouseMoveRules)
{
    // Each quit mode from 1 to 5 loads a fresh one-picture package with no music; only modes 1 and
    // 4 may hide the pointer.
    for (int quit = 1; quit <= 5; ++quit) {
        SCOPED_TRACE(quit);
        PlayerState s;
        RecordingMedia m;
        const QByteArray p(10, 'p');
        ASSERT_TRUE(LoadPackage(write(assemble({p}, pictureTrailer({p}, {}, {}, quit, {1}))), s, m));
        EXPECT_EQ(m.calls.contains("hidePointer"), quit == 1 || quit == 4);
        EXPECT_EQ(s.MusicCount, 0);
        EXPECT_TRUE(m.calls.filter("music").isEmpty());
    }
}

TEST_F(LoadPackageTest, NoUsableEffectIsReported)
{
    const QByteArray p(10, 'p');
    auto t = pictureTrailer({p}, {}, {}, 3, {7});
    // Flag value 2 does not enable effect 10, and effect 7 alone gives no list entry, as in the
    // first test, so the count is 0 and effectError is reported.
    t.effectFlags[10] = 2; // only 1 enables
    ASSERT_TRUE(LoadPackage(write(assemble({p}, t)), state, media));
    EXPECT_EQ(state.EffectCount, 0);
    EXPECT_TRUE(media.calls.contains("effectError"));
}

TEST_F(LoadPackageTest, MidiKindAndUnknownKinds)
{
    const QByteArray p(10, 'p'), mid(40, 'M'), odd(30, '?');
    ASSERT_TRUE(
        LoadPackage(write(assemble({mid, odd, p}, pictureTrailer({p}, {mid, odd}, {'0', '9'}, 3, {2}))), state, media));
    EXPECT_EQ(extracted("fscreen0.mid"), mid);
    // Kind '0' gives .mid; kind '9' has no extension, so the second track is never written.
    EXPECT_EQ(extractedNames(), (QStringList{"fpics0.jpg", "fscreen0.mid"})); // kind '9' skipped
    EXPECT_TRUE(media.calls.contains("music " + TempDir + "fscreen0.mid"));
}

TEST_F(LoadPackageTest, MusicThatCannotStartStillLeavesTheSlideshowSettings)
{
    const QByteArray p(10, 'p'), mp3(20, 'm');
    // The load returns false, yet the pieces are written and every slideshow setting is still
    // filled in.
    media.refuseMusic = true;
    EXPECT_FALSE(LoadPackage(write(assemble({mp3, p}, pictureTrailer({p}, {mp3}, {'1'}, 3, {2, 5}))), state, media));
    EXPECT_EQ(state.FileCount, 1);
    EXPECT_EQ(extracted("fscreen0.mp3"), mp3);
    EXPECT_EQ(state.SlideDelay, 7);
    EXPECT_EQ(state.EffectList, (QVector<unsigned char>{2, 5}));
    EXPECT_FALSE(media.calls.contains("effectError"));
}

TEST_F(LoadPackageTest, FlashPackage)
{
    const QByteArray m0("FWS movie zero"), m1(700, 'x');
    package::Trailer t;
    t.saverType = package::FlashSaver;
    t.fileCount = 2;
    t.quitMode = 3;
    t.reserved = 9;
    // The first size is 14, the length of "FWS movie zero".
    t.sizes = {std::int32_t(m0.size()), 700};
    ASSERT_TRUE(LoadPackage(write(assemble({m0, m1}, t)), state, media));
    EXPECT_EQ(extracted("fscreen0.swf"), m0);
    EXPECT_EQ(extracted("fscreen1.swf"), m1);
    EXPECT_EQ(media.calls, (QStringList{"showFlash", "movie " + TempDir + "fscreen0.swf"}));
    EXPECT_EQ(state.SaverKind, "flash");
    EXPECT_EQ(state.FileCount, 2);
    EXPECT_EQ(state.QuitMode, 3);
    EXPECT_EQ(state.Reserved, 9);
    EXPECT_EQ(state.MusicCount, 0);
    EXPECT_EQ(state.SlideDelay, 0);
    EXPECT_EQ(state.EffectCount, 0);
}

TEST_F(LoadPackageTest, AFlashPackageWithoutMoviesPlaysNothing)
{
    // A movie left by an earlier run must not be taken for this package's.
    ASSERT_TRUE(testmedia::WriteFile(TempDir + "fscreen0.swf", "FWS stale movie"));
    package::Trailer t;
    t.saverType = package::FlashSaver;
    t.quitMode = 3;
    // No pieces means no movie call, even though a stale fscreen0.swf is present.
    EXPECT_TRUE(LoadPackage(write(assemble({}, t)), state, media));
    EXPECT_EQ(media.calls, QStringList{"showFlash"});
    EXPECT_EQ(state.FileCount, 0);
}

TEST_F(LoadPackageTest, ASecondRunReplacesFilesAndLeavesHigherIndexes)
{
    const QByteArray a(50, 'a'), b(60, 'b'), c(70, 'c');
    ASSERT_TRUE(LoadPackage(write(assemble({a, b, c}, pictureTrailer({a, b, c}, {}, {}, 3, {1}))), state, media));
    PlayerState s2;
    const QByteArray z(5, 'z');
    // The second package has one picture; it overwrites fpics0.jpg but leaves fpics1.jpg and
    // fpics2.jpg from the first run.
    ASSERT_TRUE(LoadPackage(write(assemble({z}, pictureTrailer({z}, {}, {}, 3, {1})), "small.scr"), s2, media));
    EXPECT_EQ(extracted("fpics0.jpg"), z);
    EXPECT_EQ(extracted("fpics2.jpg"), c);
}

TEST_F(LoadPackageTest, BadPackagesFailWithoutHarm)
{
    const QByteArray p(100, 'p');
    const QByteArray good = assemble({p}, pictureTrailer({p}, {}, {}, 3, {1}));
    // Copies the good package and writes a 4-byte value at trailerOffset within its last 600
    // bytes; going by the case names, offset 2 holds the picture count and offset 200 the first
    // size.
    auto patched = [&](int trailerOffset, std::int32_t value) {
        QByteArray f = good;
        std::memcpy(f.data() + f.size() - 600 + trailerOffset, &value, 4);
        return f;
    };
    QByteArray randomBytes(5000, 0);
    // A fixed seed makes the random bytes the same on every run.
    QRandomGenerator gen(42);
    for (auto &ch : randomBytes) ch = char(gen.bounded(256));
    randomBytes[randomBytes.size() - 600] = 14; // make it look like a picture package
    // A bare trailer whose music flag promises tracks while its music count is 0.
    QByteArray musicFlagOnly(600, 0);
    musicFlagOnly[0] = 14;
    musicFlagOnly[1] = 14;

    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // "size past the start" sets the first size to the whole file length, which reaches back
    // before byte 0.
    for (const Case &c : {Case{"empty file", {}}, Case{"shorter than a trailer", QByteArray(599, '\x0e')},
                          Case{"negative count", patched(2, -1)}, Case{"huge count", patched(2, 0x7fffffff)},
                          Case{"huge size", patched(200, 0x7ffffff0)}, Case{"negative size", patched(200, -100)},
                          Case{"size past the start", patched(200, int(good.size()))},
                          Case{"random bytes", randomBytes}, Case{"music flag without music", musicFlagOnly}}) {
        SCOPED_TRACE(c.what);
        PlayerState s;
        RecordingMedia m;
        QDir(TempDir).removeRecursively();
        // Each case starts from an empty private folder, so extractedNames sees only what this
        // load wrote.
        TempDir = TempPath::ensurePrivateFolder(work.filePath("tmp"));
        EXPECT_FALSE(LoadPackage(write(c.bytes, "bad.scr"), s, m));
        EXPECT_TRUE(extractedNames().isEmpty());
    }
    EXPECT_FALSE(LoadPackage(work.filePath("missing.scr"), state, media));
}

TEST_F(LoadPackageTest, ExtractionNeverFollowsALink)
{
    const QString outside = work.filePath("outside.txt");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // fpics0.jpg is made a link to a file outside the folder before the load.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(TempDir + "fpics0.jpg").constData()),
              0);
    const QByteArray p(10, 'p');
    // The load must fail rather than write through the link, so outside.txt keeps its content.
    EXPECT_FALSE(LoadPackage(write(assemble({p}, pictureTrailer({p}, {}, {}, 3, {1}))), state, media));
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

TEST(TempPath, PrivateFolderIsCheckedAndCreated)
{
    QTemporaryDir work;
    const QString made = TempPath::ensurePrivateFolder(work.filePath("a"));
    // The returned path always ends in a slash, so callers can append file names directly.
    EXPECT_TRUE(made.endsWith('/'));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A loose folder of ours is made private again.
    ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0777), 0);
    // Calling it again on a folder that has become 0777 must bring the mode back to 0700.
    TempPath::ensurePrivateFolder(made);
    ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link in its place is refused, even to a folder of ours.
    ASSERT_EQ(::symlink(QFile::encodeName(made).constData(), QFile::encodeName(work.filePath("link")).constData()), 0);
    // A link is refused even when it points to a folder that would itself pass.
    EXPECT_THROW(TempPath::ensurePrivateFolder(work.filePath("link")), TempPathError);
    // A file in its place is refused.
    QFile file(work.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_THROW(TempPath::ensurePrivateFolder(work.filePath("file")), TempPathError);
    // A folder of another user is refused.
    if (::geteuid() == 0) {
        // As root, the folder is given uid and gid 65534 so it belongs to another user; otherwise
        // /usr, which is not owned by the non-root euid, serves the same purpose.
        const QString theirs = work.filePath("theirs");
        ASSERT_TRUE(QDir().mkdir(theirs));
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
        EXPECT_THROW(TempPath::ensurePrivateFolder(theirs), TempPathError);
    } else {
        EXPECT_THROW(TempPath::ensurePrivateFolder("/usr"), TempPathError);
    }

    // The runtime's folder follows XDG_RUNTIME_DIR.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(work.path()));
    // An absolute XDG_RUNTIME_DIR gives <dir>/nuvira/.
    EXPECT_EQ(TempPath::path(), work.path() + "/nuvira/");
    // A relative one is ignored, as the XDG rules say.
    qputenv("XDG_RUNTIME_DIR", "relative/run");
    // A relative value falls back to /tmp/nuvira-<euid>/.
    EXPECT_EQ(TempPath::path(), QStringLiteral("/tmp/nuvira-%1/").arg(::geteuid()));
    // The variable is restored so later tests see the original environment.
    if (saved.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}

TEST_F(LoadPackageTest, AStoppedLoadNamesItsCauseMusicThatCannotStartDoesNot)
{
    const QByteArray p(10, 'p'), mp3(20, 'm');
    const QByteArray good = assemble({mp3, p}, pictureTrailer({p}, {mp3}, {'1'}, 3, {2}));
    QString why;
    // After a successful load the cause stays empty.
    EXPECT_TRUE(LoadPackage(write(good), state, media, &why));
    EXPECT_EQ(why, QString());

    // The show can play in silence: no cause.
    media.refuseMusic = true;
    EXPECT_FALSE(LoadPackage(write(good), state, media, &why));
    EXPECT_EQ(why, QString());
    media.refuseMusic = false;

    struct Case {
        const char *what;
        QString package;
        QString cause;
    };
    // "cut off inside its pieces" keeps the 600-byte trailer and only 20 of the 30 piece bytes
    // before it.
    const Case cases[] = {
        {"missing file", work.filePath("missing.scr"), "no se puede leer " + work.filePath("missing.scr")},
        {"shorter than a trailer", write(QByteArray(599, '\x0e'), "short.scr"), "cortado o dañado"},
        {"cut off inside its pieces", write(good.right(620), "cut.scr"), "cortado o dañado"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // why is cleared before each case, so a message left by an earlier case cannot satisfy the
        // check.
        why.clear();
        EXPECT_FALSE(LoadPackage(c.package, state, media, &why));
        EXPECT_TRUE(why.contains(c.cause)) << why.toStdString();
    }

    // A piece that the folder refuses names the file and the reason.
    ASSERT_TRUE(QFile::remove(TempDir + "fpics0.jpg"));
    // The earlier successful load wrote fpics0.jpg, so it is removed first, since symlink fails on
    // an existing name; the link then points nowhere, and writing through it is refused.
    ASSERT_EQ(::symlink("/nonexistent", QFile::encodeName(TempDir + "fpics0.jpg").constData()), 0);
    why.clear();
    EXPECT_FALSE(LoadPackage(write(good), state, media, &why));
    EXPECT_TRUE(why.startsWith("no se puede escribir " + TempDir + "fpics0.jpg: ")) << why.toStdString();
}

TEST(TempPath, ARefusedSharedFolderGivesWayToAFreshOneOfOurOwn)
{
    QTemporaryDir work;
    // Someone else took our name first, with a link to a folder of theirs.
    const QString shared = work.filePath("nuvira-7/");
    // A link named nuvira-7 that points to the work folder occupies the shared name.
    ASSERT_EQ(::symlink(QFile::encodeName(work.path()).constData(), QFile::encodeName(shared.chopped(1)).constData()),
              0);

    ::testing::internal::CaptureStderr();
    // stderr is captured so the warning about the refused folder can be checked.
    const QString own = TempPath::privateFolderOrFallback(shared);
    const std::string said = ::testing::internal::GetCapturedStderr();
    // The fallback is named after the refused name plus '-' and a suffix.
    EXPECT_TRUE(own.startsWith(work.filePath("nuvira-7-"))) << own.toStdString();
    EXPECT_TRUE(own.endsWith('/'));
    struct stat st {};
    // lstat is used so that a link in place of the fallback would not pass as a folder.
    ASSERT_EQ(::lstat(QFile::encodeName(own.chopped(1)).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_TRUE(TempPath::isFallback(own));
    EXPECT_NE(said.find("enlace"), std::string::npos) << said;
    EXPECT_NE(said.find(QFile::encodeName(own).toStdString()), std::string::npos) << said;

    // The same folder for the rest of the process, said once.
    ::testing::internal::CaptureStderr();
    // A second call returns the same fallback and prints nothing more.
    EXPECT_EQ(TempPath::privateFolderOrFallback(shared), own);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // A copy's folder in it takes the fallback folder with it.
    {
        // A copy's folder is made inside the fallback and a lock file is opened there; once the
        // scope ends, the whole fallback is expected to be gone, while the link is left.
        CopyFolder copy(own);
        EXPECT_TRUE(QFileInfo(copy.path()).isDir());
        // tryLock returns a descriptor of 0 or more on success; it is closed here before the scope
        // ends.
        const int lock = TempPath::tryLock(own + "music.lock");
        ASSERT_GE(lock, 0);
        ::close(lock);
    }
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo(shared.chopped(1)).isSymLink()) << "what another user made is left alone";

    // A folder of another user likewise.
    if (::geteuid() == 0) {
        const QString theirs = work.filePath("theirs/");
        ASSERT_TRUE(QDir().mkdir(theirs));
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
        ::testing::internal::CaptureStderr();
        const QString other = TempPath::privateFolderOrFallback(theirs);
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(other.startsWith(work.filePath("theirs-"))) << other.toStdString();
        EXPECT_NE(told.find("pertenece a otro usuario"), std::string::npos) << told;
        QDir(other).removeRecursively();
    }

    // A folder that is fine is used as it is, and is no fallback.
    const QString fine = TempPath::privateFolderOrFallback(work.filePath("fine"));
    // A usable folder comes back with a trailing slash and is not marked as a fallback.
    EXPECT_EQ(fine, work.filePath("fine/"));
    EXPECT_FALSE(TempPath::isFallback(fine));
}
