// Where the programs find the Flash component: beside themselves, then the component the
// creator or nuvira-build recorded, then the installed one. The stand-in plugin of
// tests/media/fake-flash is copied into the folders of each case.
#include "media/FlashComponent.h"
#include "tests/support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using FlashComponent::Location;

class FlashComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", savedDataHome);
        FlashComponent::setSearchDirs({});
    }
    QString path(const QString &name) const { return QDir(dir.path()).absoluteFilePath(name); }
    // A component at l: the stand-in plugin, and the page unless told otherwise.
    void makeComponent(const Location &l, bool withPage = true)
    {
        ASSERT_TRUE(QDir().mkpath(l.pluginDir));
        ASSERT_TRUE(QDir().mkpath(l.filesDir));
        ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_FLASH_DIR "/libnuvira-flash.so"),
                                QDir(l.pluginDir).filePath("libnuvira-flash.so")));
        if (withPage) {
            ASSERT_TRUE(testmedia::WriteFile(QDir(l.filesDir).filePath("player.html"), ""));
        }
    }
    Location folder(const QString &name) const { return {path(name), path(name)}; }
    // The folder of the files of the component a program in programDir loads, or empty.
    QString loadedFor(const QString &programDir)
    {
        FlashComponent::setSearchPlaces(FlashComponent::searchPlaces(programDir));
        QString files;
        return FlashComponent::factory(&files) ? files : QString();
    }

    QTemporaryDir dir;
    QByteArray savedDataHome;
};

TEST_F(FlashComponentTest, TheProgramsFolderComesFirstThenTheRecordThenTheInstalledPlaces)
{
    const QString program = path("bin");
    const QList<Location> places = FlashComponent::searchPlaces(program);
    ASSERT_GE(places.size(), 3);
    EXPECT_EQ(places.first(), folder("bin/nuvira-flash"));
    // Installed: the plugin in a private library folder, the files under share/.
    const Location installed = places[1];
    EXPECT_TRUE(installed.pluginDir.endsWith("/nuvira")) << qPrintable(installed.pluginDir);
    EXPECT_TRUE(installed.filesDir.endsWith("/share/nuvira/flash")) << qPrintable(installed.filesDir);
    for (const char *prefix : {"/usr", "/usr/local"}) {
        const QString files = QString::fromLatin1(prefix) + "/share/nuvira/flash";
        EXPECT_TRUE(std::any_of(places.begin(), places.end(), [&](const Location &l) { return l.filesDir == files; }))
            << "no standard place under " << prefix;
    }
    EXPECT_EQ(places.count(installed), 1) << "a place is searched once";

    // A recorded component is searched right after the program's folder.
    const Location builder = folder("src/build/flash/nuvira-flash");
    makeComponent(builder);
    ASSERT_TRUE(FlashComponent::recordOwn(path("src/build/flash")));
    const QList<Location> withRecord = FlashComponent::searchPlaces(program);
    ASSERT_GE(withRecord.size(), 2);
    EXPECT_EQ(withRecord[1], builder);
    EXPECT_EQ(withRecord.mid(2), places.mid(1));
}

TEST_F(FlashComponentTest, ASaverStoredAnywherePlaysWithTheComponentOfTheProgramThatBuiltIt)
{
    // nuvira-build of a source checkout, with the component beside it (through a link,
    // as the build tree has it), records it when it runs.
    makeComponent(folder("src/build/flash/nuvira-flash"));
    ASSERT_TRUE(QDir().mkpath(path("src/build/cli")));
    ASSERT_TRUE(QFile::link(path("src/build/flash/nuvira-flash"), path("src/build/cli/nuvira-flash")));
    ASSERT_TRUE(FlashComponent::recordOwn(path("src/build/cli")));
    ASSERT_TRUE(FlashComponent::recorded().has_value());
    EXPECT_EQ(*FlashComponent::recorded(), folder("src/build/flash/nuvira-flash")) << "the link is resolved";

    // A saver copied to the home folder finds it.
    ASSERT_TRUE(QDir().mkpath(path("home")));
    EXPECT_EQ(loadedFor(path("home")), path("src/build/flash/nuvira-flash"));

    // A component beside the saver comes first.
    makeComponent(folder("usb/nuvira-flash"));
    EXPECT_EQ(loadedFor(path("usb")), path("usb/nuvira-flash"));
}

TEST_F(FlashComponentTest, AStaleRecordIsIgnored)
{
    struct Case {
        const char *what;
        std::function<void()> spoil;
    } cases[] = {
        {"its page is gone", [&] { QFile::remove(path("old/nuvira-flash/player.html")); }},
        {"its plugin is gone", [&] { QFile::remove(path("old/nuvira-flash/libnuvira-flash.so")); }},
        {"its folder is gone", [&] { QDir(path("old")).removeRecursively(); }},
        {"it names folders relative to where the saver happens to run",
         [&] {
             QDir::setCurrent(dir.path());
             QSettings s(FlashComponent::recordFile(), QSettings::IniFormat);
             s.setValue("plugin", "old/nuvira-flash");
             s.setValue("files", "old/nuvira-flash");
         }},
    };
    const QString savedCurrent = QDir::currentPath();
    for (const Case &c : cases) {
        QDir(path("old")).removeRecursively();
        makeComponent(folder("old/nuvira-flash"));
        ASSERT_TRUE(FlashComponent::recordOwn(path("old")));
        ASSERT_EQ(FlashComponent::recorded(), folder("old/nuvira-flash")) << c.what;
        c.spoil();
        EXPECT_FALSE(FlashComponent::recorded().has_value()) << c.what;
        const QList<Location> places = FlashComponent::searchPlaces(path("home"));
        EXPECT_FALSE(places.contains(folder("old/nuvira-flash"))) << c.what;
        EXPECT_FALSE(places.contains(Location{"old/nuvira-flash", "old/nuvira-flash"})) << c.what;
    }
    QDir::setCurrent(savedCurrent);
}

TEST_F(FlashComponentTest, RecordingKeepsTheLastProgramsComponentAndNeverANone)
{
    makeComponent(folder("a/nuvira-flash"));
    makeComponent(folder("b/nuvira-flash"));
    ASSERT_TRUE(FlashComponent::recordOwn(path("a")));
    ASSERT_TRUE(FlashComponent::recordOwn(path("b")));
    EXPECT_EQ(FlashComponent::recorded(), folder("b/nuvira-flash")) << "the last one that ran";

    // A program without a component of its own leaves the record alone (unless one is
    // installed, which it then records).
    ASSERT_TRUE(FlashComponent::recordOwn(path("nothing-here")));
    const auto r = FlashComponent::recorded();
    ASSERT_TRUE(r.has_value());
    if (*r != folder("b/nuvira-flash")) {
        EXPECT_TRUE(r->filesDir.endsWith("/share/nuvira/flash")) << qPrintable(r->filesDir);
    }

    // A record that cannot be written is reported.
    ASSERT_TRUE(testmedia::WriteFile(path("file"), "not a folder"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("file")));
    EXPECT_FALSE(FlashComponent::recordOwn(path("a")));
}

TEST_F(FlashComponentTest, APluginAndItsFilesMayLieApartAndBothAreNeeded)
{
    // Installed: the plugin under lib/, the page and Ruffle under share/. The renderer is
    // given the folder of the files.
    const Location apart{path("usr/lib/x86_64-linux-gnu/nuvira"), path("usr/share/nuvira/flash")};
    makeComponent(apart);
    // A plugin without its page is passed over for the next place.
    const Location pageless = folder("pageless");
    makeComponent(pageless, false);
    FlashComponent::setSearchPlaces({folder("missing"), pageless, apart});
    QString files;
    ASSERT_NE(FlashComponent::factory(&files), nullptr);
    EXPECT_EQ(files, apart.filesDir);

    FlashComponent::setSearchPlaces({folder("missing"), pageless});
    EXPECT_EQ(FlashComponent::factory(&files), nullptr);
    EXPECT_TRUE(files.isEmpty());
}

} // namespace
