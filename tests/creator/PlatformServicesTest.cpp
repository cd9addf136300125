// The private-profile layer, the registry store, the filter conversion of the file
// dialogs and InstallSaver.
#include "builder/Install.h"
#include "builder/SaverLink.h"
#include "builder/XScreenSaverPrefs.h"
#include "platform/Desktop.h"
#include "platform/FileDialogs.h"
#include "platform/Process.h"
#include "platform/PrivateProfile.h"
#include "platform/Registry.h"
#include "platform/UserRuntimeDir.h"
#include "tests/support/TestMedia.h"
#include "tests/support/PlatformDoubles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
}

// A fatal ASSERT inside this void helper returns only from the helper, so the calling test keeps
// running after a failed write.
void writeAll(const QString &path, const QByteArray &bytes) { ASSERT_TRUE(testmedia::WriteFile(path, bytes)); }

class ProfileTest : public ::testing::Test {
protected:
    // Points XDG_CONFIG_HOME, XDG_DATA_HOME and HOME into the temporary folder, so that bare
    // profile names, the registry store and the xscreensaver file all land there; TearDown puts
    // back the saved values.
    void SetUp() override
    {
        saved = qgetenv("XDG_CONFIG_HOME");
        savedHome = qgetenv("HOME");
        savedData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/cfg"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
        qputenv("HOME", QFile::encodeName(dir.path()));
        file = dir.path() + "/p.ini";
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", saved);
        qputenv("HOME", savedHome);
        qputenv("XDG_DATA_HOME", savedData);
    }
    QTemporaryDir dir;
    QByteArray saved;
    QByteArray savedHome;
    QByteArray savedData;
    QString file;
};

} // namespace

TEST_F(ProfileTest, WritesReplaceOneKeyKeepOrderAndAppendNewKeysToTheirSection)
{
    writeAll(file, "[First]\nA=1\nB=2\n\n[Second]\nC=3\n");
    PrivateProfile::writeString(file, "first", "b", "two"); // any case finds the key
    PrivateProfile::writeString(file, "FIRST", "D", "4");   // new key: end of its section
    PrivateProfile::writeString(file, "Third", "E", "5");   // new section: end of file
    // Matching ignores case, but the file keeps its own spelling ([First], B). The new key D goes
    // before the blank line that ends its section, and the new section is added after a blank
    // line.
    EXPECT_EQ(readAll(file), "[First]\nA=1\nB=two\nD=4\n\n[Second]\nC=3\n\n[Third]\nE=5\n");
}

TEST_F(ProfileTest, OnlyTheLineEndingIsTrimmedSoValuesEndingInCRSurviveSaves)
{
    struct Case {
        const char *what;
        QByteArray file;
        QString expected;
    };
    // In the "CR CR LF" case only the final CR LF is the line ending, so the value keeps one CR.
    // Three later saves of B must keep that CR, not strip it.
    for (const Case &c :
         {Case{"CR CR LF", "[S]\r\nA=value\r\r\nB=1\r\n", "value\r"},
          Case{"CR LF", "[S]\r\nA=value\r\nB=1\r\n", "value"}, Case{"LF", "[S]\nA=value\nB=1\n", "value"}}) {
        SCOPED_TRACE(c.what);
        writeAll(file, c.file);
        EXPECT_EQ(PrivateProfile::readString(file, "S", "A", "-"), c.expected);
        for (int save = 0; save < 3; ++save) PrivateProfile::writeString(file, "S", "B", QString::number(save));
        EXPECT_EQ(PrivateProfile::readString(file, "S", "A", "-"), c.expected);
    }
    // A value written with a CR of its own reads back with it.
    writeAll(file, "[S]\nA=1\n");
    PrivateProfile::writeString(file, "S", "A", "ends\r");
    PrivateProfile::writeString(file, "S", "B", "2");
    EXPECT_EQ(PrivateProfile::readString(file, "S", "A", "-"), "ends\r");
}

TEST_F(ProfileTest, ReadingGivesDefaultsForWhatIsMissingOrNoInteger)
{
    writeAll(file, "[S]\nnum=12\nword=abc\nhalf=3x\nname=  with blanks  \n");
    EXPECT_EQ(PrivateProfile::readInteger(file, "s", "NUM", 0), 12);
    EXPECT_EQ(PrivateProfile::readInteger(file, "S", "word", 7), 7);
    // "3x" starts with digits but is not wholly an integer, so the default -1 comes back, not 3.
    EXPECT_EQ(PrivateProfile::readInteger(file, "S", "half", -1), -1);
    EXPECT_EQ(PrivateProfile::readInteger(file, "S", "absent", 3), 3);
    EXPECT_EQ(PrivateProfile::readInteger(file, "Nope", "num", 4), 4);
    // A file that does not exist gives the default, just as a missing key or section does.
    EXPECT_EQ(PrivateProfile::readString(dir.path() + "/none.ini", "S", "num", "fla"), "fla");
    // Values come back exactly as written, blanks included.
    EXPECT_EQ(PrivateProfile::readString(file, "S", "name", ""), "  with blanks  ");
    PrivateProfile::writeString(file, "S", "trail", "beach ");
    EXPECT_EQ(PrivateProfile::readString(file, "S", "trail", ""), "beach ");
}

TEST_F(ProfileTest, BareNamesLiveInThePerUserFolderCreatedOnDemand)
{
    // A bare name resolves to XDG_CONFIG_HOME/nuvira/<name>, and an absolute path is used as it
    // stands.
    EXPECT_EQ(PrivateProfile::resolve("temp.smp"), dir.path() + "/cfg/nuvira/temp.smp");
    EXPECT_EQ(PrivateProfile::resolve("/x/y.ini"), "/x/y.ini");
    // The write creates the nuvira folder, which did not exist, before writing the file.
    PrivateProfile::writeInteger("temp.smp", "dataFiles", "filenum", 3);
    EXPECT_EQ(PrivateProfile::readInteger(dir.path() + "/cfg/nuvira/temp.smp", "dataFiles", "filenum", 0), 3);
}

TEST_F(ProfileTest, ARefusedWriteRaisesItsMessageAndLeavesTheFileAlone)
{
    // A regular file where the folder should be: nothing can be created below it.
    writeAll(dir.path() + "/blocker", "x");
    // The configuration folder is now a regular file, so the nuvira folder below it cannot be
    // created.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/blocker"));
    try {
        PrivateProfile::writeString("temp.smp", "S", "k", "v");
        FAIL() << "no error";
    } catch (const ProfileWriteError &e) {
        // The message names the file as the caller gave it, not its resolved path.
        EXPECT_STREQ(e.what(), "No se puede escribir temp.smp");
    }
    EXPECT_EQ(readAll(dir.path() + "/blocker"), "x");
}

TEST_F(ProfileTest, RegistryStoreKeepsOneSectionPerKeyPath)
{
    // The key path becomes the section name in one INI file, so two key paths with the same value
    // name stay apart.
    Registry::writeString(Registry::CurrentUserDesktop, "SCRNSAVE.EXE", "/a b/Playa.scr");
    Registry::writeString("HKEY_CURRENT_USER\\Other", "SCRNSAVE.EXE", "other");
    EXPECT_EQ(Registry::storePath(), dir.path() + "/cfg/nuvira/registry.ini");
    // Value names are matched without regard to case: "scrnsave.exe" finds "SCRNSAVE.EXE".
    EXPECT_EQ(Registry::readString(Registry::CurrentUserDesktop, "scrnsave.exe"), "/a b/Playa.scr");
    EXPECT_EQ(Registry::readString("HKEY_CURRENT_USER\\Other", "SCRNSAVE.EXE"), "other");
    EXPECT_TRUE(readAll(Registry::storePath()).startsWith("[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"));
}

TEST_F(ProfileTest, InstallSaverRegistersAnExistingFileAndAnnouncesIt)
{
    RecordingDesktop desktop;
    // A missing saver file leaves the registry unset, makes no broadcast and creates no
    // .xscreensaver file.
    InstallSaver(dir.path() + "/missing.scr");
    EXPECT_EQ(Registry::readString(Registry::CurrentUserDesktop, "SCRNSAVE.EXE", "<unset>"), "<unset>");
    EXPECT_EQ(desktop.broadcasts, 0);
    EXPECT_FALSE(QFile::exists(dir.path() + "/.xscreensaver"));

    const QString saver = dir.path() + "/mi salvador.scr";
    writeAll(saver, "bytes");
    const QStringList changes = InstallSaver(saver);
    EXPECT_EQ(Registry::readString(Registry::CurrentUserDesktop, "SCRNSAVE.EXE"), saver);
    EXPECT_EQ(desktop.broadcasts, 1);
    // The daemon's preferences run it too (through its link), selected in one-saver mode.
    EXPECT_EQ(changes.first(), Registry::storePath() + ": SCRNSAVE.EXE = " + saver);
    XScreenSaverPrefs prefs(readAll(dir.path() + "/.xscreensaver"));
    const QString link = SaverLinkPath(saver);
    // The link lives under XDG_DATA_HOME/nuvira/savers and resolves to the same file as the saver.
    EXPECT_TRUE(link.startsWith(dir.path() + "/data/nuvira/savers/"));
    EXPECT_EQ(QFileInfo(link).canonicalFilePath(), QFileInfo(saver).canonicalFilePath());
    ASSERT_TRUE(prefs.indexOf(link).has_value());
    // "selected" holds the position of the link's entry in the program list, so the daemon picks
    // this saver in one-saver mode.
    EXPECT_EQ(prefs.value("selected"), QString::number(*prefs.indexOf(link)));
    EXPECT_EQ(prefs.value("mode"), "one");
    EXPECT_EQ(desktop.settingsOpened, 0); // opening the settings is the command's step
}

TEST(FileDialogFilters, SystemFiltersBecomeQtFiltersWithUpperCasePatterns)
{
    // The description is kept with its own blanks, then one blank and the patterns in parentheses.
    // Upper-case copies of every pattern follow the originals: *.jpeg *.jpg becomes *.jpeg *.jpg
    // *.JPEG *.JPG.
    EXPECT_EQ(FileDialogs::qtFilters("Imagenes ( JPEG )   |*.jpeg;*.jpg|Imagenes ( GIF )   |*.gif"),
              QStringList({"Imagenes ( JPEG )    (*.jpeg *.jpg *.JPEG *.JPG)", "Imagenes ( GIF )    (*.gif *.GIF)"}));
    // The description's unclosed "(" is kept as written and does not disturb the added pattern
    // list.
    EXPECT_EQ(FileDialogs::qtFilters("Flash (swf |*.swf"), QStringList({"Flash (swf  (*.swf *.SWF)"}));
    EXPECT_EQ(FileDialogs::qtFilters("Musica (midi)|*.midi;*.mid"),
              QStringList({"Musica (midi) (*.midi *.mid *.MIDI *.MID)"}));
}

TEST(DesktopSettings, OpensTheFirstScreensaverSettingsProgramOnThePath)
{
    QTemporaryDir bin;
    const QByteArray savedPath = qgetenv("PATH");
    // Makes an empty executable shell script, enough for the desktop to find the tool on PATH; an
    // ASSERT inside the lambda returns only from the lambda.
    auto makeTool = [&](const QString &name) {
        QFile f(bin.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    RecordingProcess process;
    SystemDesktop desktop;
    // PATH holds only the temporary folder, so only tools made here can be found.
    qputenv("PATH", QFile::encodeName(bin.path()));

    desktop.openScreensaverSettings(); // none installed: nothing starts, nothing is reported
    EXPECT_TRUE(process.calls.empty());

    makeTool("xscreensaver-demo");
    desktop.openScreensaverSettings();
    makeTool("xscreensaver-settings");
    desktop.openScreensaverSettings();
    // PATH is restored before the fatal ASSERT below, so a failure cannot leave it narrowed for
    // later tests.
    qputenv("PATH", savedPath);

    ASSERT_EQ(process.calls.size(), 2u);
    EXPECT_EQ(process.calls[0].program, bin.path() + "/xscreensaver-demo");
    // Once both tools exist, xscreensaver-settings is chosen over xscreensaver-demo, and it is
    // started with no arguments.
    EXPECT_EQ(process.calls[1].program, bin.path() + "/xscreensaver-settings");
    EXPECT_TRUE(process.calls[1].arguments.isEmpty());
}

TEST(UserRuntimeDir, AMissingRuntimeFolderIsTheUsersOwnPrivateFolderOnly)
{
    QTemporaryDir dir;
    const QString mine = dir.path() + "/mine", open = dir.path() + "/open", link = dir.path() + "/link";
    ASSERT_TRUE(QDir().mkdir(mine) && QDir().mkdir(open));
    QFile::setPermissions(mine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // "open" also grants read and search to others, which is enough to refuse it.
    QFile::setPermissions(open,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    ASSERT_TRUE(QFile::link(mine, link));
    const uint me = ::geteuid();
    struct Case {
        QString current, folder;
        uint uid;
        QString used;
    };
    // The folder is used only when the current value is empty or relative, and the folder is a
    // real directory, not a link, owned by the given uid with no rights for group or others. An
    // absolute current value, the open folder, the link, another uid and a missing folder each
    // give an empty result.
    for (const Case &c : {Case{{}, mine, me, mine}, Case{"relative/dir", mine, me, mine},
                          Case{"/run/user/5", mine, me, {}}, Case{{}, open, me, {}}, Case{{}, link, me, {}},
                          Case{{}, mine, me + 1, {}}, Case{{}, dir.path() + "/missing", me, {}}})
        EXPECT_EQ(MissingRuntimeDir(c.current, c.uid, c.folder), c.used)
            << c.current.toStdString() << " " << c.folder.toStdString() << " " << c.uid;
}
