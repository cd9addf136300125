// The build operation: a saver appears only when it is complete; a failed, refused or
// cancelled build leaves the output folder exactly as it was.
#include "Fixtures.h"

#include "builder/BuildSaver.h"
#include "tests/support/SmallDisk.h"
#include "package/PackageFormat.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

const unsigned char Runtime[] = "RUNTIME-STAND-IN-FOR-THE-BUILD";
// sizeof minus one leaves out the string's terminating zero. `registered` is asserted in the first
// test, so a failed registration is reported.
const bool registered = Resources::add("EXEFILE", "HEAD", Runtime, sizeof Runtime - 1);

class BuildSaverTest : public ::testing::Test {
protected:
    QTemporaryDir src, out;
    // The target lies in the test's own output folder, so folder() lists only what the build left
    // there.
    QString target = out.filePath("Playa.scr");

    // A minimal valid request: a 64 x 48 screen, effects 1 and 8, and no mask. Tests change single
    // fields of it.
    BuildRequest request(QStringList sources)
    {
        BuildRequest r;
        r.sources = std::move(sources);
        r.settings.screen = QSize(64, 48);
        r.settings.enabledEffects = {1, 8};
        r.settings.mask.checked = false;
        r.output = target;
        return r;
    }
    QStringList folder() const
    {
        // Hidden entries are listed too, so a leftover dot-named temporary file would show.
        return QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

} // namespace

TEST_F(BuildSaverTest, ASuccessfulBuildIsAnExecutableSaverStartingWithTheRuntime)
{
    ASSERT_TRUE(registered);
    const QString a = writeJpeg(src, "a.jpg", flatImage(100, 80, Qt::red));
    std::vector<std::pair<int, int>> progress;
    const BuildOutcome outcome = BuildSaver(request({a, a}), [&](int k, int n) { progress.push_back({k, n}); });
    ASSERT_TRUE(outcome) << outcome.detail.toStdString();
    // Progress is reported once per picture as (index, count).
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));
    EXPECT_EQ(folder(), QStringList{"Playa.scr"});
    const QByteArray bytes = readBytes(target);
    EXPECT_TRUE(bytes.startsWith(QByteArray(reinterpret_cast<const char *>(Runtime))));
    EXPECT_TRUE(QFileInfo(target).permissions() & QFileDevice::ExeOther);
}

TEST_F(BuildSaverTest, AFailedRebuildKeepsTheEarlierSaver)
{
    const QString a = writeJpeg(src, "a.jpg", flatImage(100, 80, Qt::red));
    // A first build must succeed so that every failing case below can be checked against its
    // bytes.
    ASSERT_TRUE(BuildSaver(request({a})));
    const QByteArray earlier = readBytes(target);
    writeBytes(src.filePath("broken.jpg"), QByteArray("\xFF\xD8\xFF garbage", 12));
    writeBytes(src.filePath("pic.png"), QByteArray(10, 'p'));
    QStringList many;
    // 101 sources are past the builder's limit on files.
    for (int i = 0; i < 101; ++i) many << a;

    using F = BuildOutcome::Failure;
    struct Case {
        const char *what;
        BuildRequest request;
        F failure;
    };
    BuildRequest noEffects = request({a});
    noEffects.settings.enabledEffects.clear();
    for (const Case &c :
         {Case{"corrupt picture", request({a, src.filePath("broken.jpg")}), F::BadPicture},
          Case{"unsupported picture", request({a, src.filePath("pic.png")}), F::UnsupportedPicture},
          Case{"too many files", request(many), F::BeyondLimits}, Case{"no effects", noEffects, F::NoEffects},
          Case{"nothing to build", request({}), F::NoSources},
          Case{"control characters in the path",
               [&] {
                   BuildRequest r = request({a});
                   r.output = out.filePath("Playa\nselected: 0.scr");
                   return r;
               }(),
               F::BadOutputPath}}) {
        SCOPED_TRACE(c.what);
        const BuildOutcome outcome = BuildSaver(c.request);
        EXPECT_EQ(outcome.failure, c.failure);
        // Each failure, including one found before any work starts, leaves the earlier saver's
        // bytes untouched.
        EXPECT_EQ(readBytes(target), earlier);
        EXPECT_EQ(folder(), QStringList{"Playa.scr"}) << "no partial file is left beside it";
    }
}

TEST_F(BuildSaverTest, ACancelledBuildStopsBetweenPicturesAndLeavesNothing)
{
    const QString a = writeJpeg(src, "a.jpg", flatImage(100, 80, Qt::red));
    std::atomic<bool> cancel{false};
    int prepared = 0;
    const BuildOutcome outcome = BuildSaver(
        request({a, a, a}),
        [&](int k, int) {
            prepared = k + 1;
            // Setting the flag while picture 1 reports makes the build stop before picture 2. The
            // count of pictures started stays at 2.
            if (k == 1) cancel = true;
        },
        &cancel);
    EXPECT_EQ(outcome.failure, BuildOutcome::Failure::Cancelled);
    EXPECT_EQ(prepared, 2) << "the third picture is never started";
    // A cancelled first build leaves no file at all, not even a partial one.
    EXPECT_TRUE(folder().isEmpty());
}

TEST_F(BuildSaverTest, AnOutputFolderThatCannotBeWrittenIsNamed)
{
    BuildRequest r = request({writeJpeg(src, "a.jpg", flatImage(10, 10, Qt::red))});
    // The output's folder does not exist. Writing the runtime fails, and outcome.file names the
    // path that could not be written.
    r.output = out.filePath("no/such/folder/Playa.scr");
    const BuildOutcome outcome = BuildSaver(r);
    EXPECT_EQ(outcome.failure, BuildOutcome::Failure::RuntimeNotWritten);
    EXPECT_EQ(outcome.file, r.output);
    EXPECT_FALSE(outcome.detail.isEmpty());
}

TEST_F(BuildSaverTest, AFullDiskIsNamedAsSuchAndLeavesNothing)
{
    SmallDisk disk;
    // SmallDisk mounts a 1 MB tmpfs. Without the right to mount it, the test is skipped rather
    // than failed.
    if (!disk.ok()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    // Music is copied byte for byte: 2 MB of it cannot fit on 1 MB.
    writeBytes(src.filePath("big.mp3"), QByteArray(2 << 20, 'm'));
    BuildRequest r = request({writeJpeg(src, "a.jpg", flatImage(10, 10, Qt::red))});
    r.settings.musicFiles = {src.filePath("big.mp3")};
    r.output = disk.path() + "/Playa.scr";
    const BuildOutcome outcome = BuildSaver(r);
    EXPECT_EQ(outcome.failure, BuildOutcome::Failure::DiskFull) << outcome.detail.toStdString();
    EXPECT_EQ(outcome.file, r.output);
    // For a full disk, the detail is the folder of the full disk, and that folder is left empty.
    EXPECT_EQ(outcome.detail, disk.path());
    EXPECT_TRUE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}
