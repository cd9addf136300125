// Which host runs an installed saver (xscreensaver or the idle watcher), and the idle
// watcher's autostart entry: what is written, started, said and taken out again.
#include "builder/IdleAutostart.h"
#include "builder/Install.h"
#include "builder/SaverLink.h"
#include "creator/mainUnit.h"
#include "platform/Desktop.h"
#include "tests/support/PlatformDoubles.h"
#include "tests/support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Display = DesktopSession::Display;

QString readAll(const QString &path)
{
    QFile f(path);
    // A missing file reads as "<missing>" rather than as an empty string, so a test that expected
    // text shows plainly that the file was never written.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
}

// A private home, the watcher on PATH, and the desktop and process doubles.
class IdleInstall : public ::testing::Test {
protected:
    // Each variable that is changed is saved first so that TearDown can put it back. HOME and the
    // XDG folders point into the temporary folder, and NUVIRA_IDLE_DIR goes first on PATH so that
    // the watcher is found. The saver's folder and file name contain a blank and double quotes, to
    // exercise the quoting rules.
    void SetUp() override
    {
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "PATH"}) saved[name] = qgetenv(name);
        qputenv("HOME", QFile::encodeName(dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/cfg"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
        qputenv("PATH", QByteArray(NUVIRA_IDLE_DIR) + ":" + saved["PATH"]);
        saver = dir.path() + "/mis fotos/Playa \"2\".scr";
        QDir().mkpath(QFileInfo(saver).path());
        ASSERT_TRUE(testmedia::WriteFile(saver, "bytes"));
        desktop.sessionAnswer.display = Display::X11;
    }
    void TearDown() override
    {
        // Restores all four variables from the values that SetUp saved, including PATH, which one
        // test narrows to a folder that does not exist.
        for (auto it = saved.begin(); it != saved.end(); ++it) qputenv(it->first.c_str(), it->second);
    }
    QTemporaryDir dir;
    std::map<std::string, QByteArray> saved;
    RecordingDesktop desktop;
    RecordingProcess process;
    QString saver;
    // The member initializer can use dir.path() because dir is declared earlier, and members are
    // built in declaration order.
    const QString entry = dir.path() + "/cfg/autostart/nuvira-idle.desktop";
    // canonicalFilePath is empty when the watcher does not exist, which the first fixture test
    // asserts against before relying on it.
    const QString watcher = QFileInfo(QString(NUVIRA_IDLE_DIR) + "/nuvira-idle").canonicalFilePath();
};

} // namespace

TEST(SaverHost, XScreenSaverWhereItRunsTheWatcherOnOtherSessions)
{
    struct Case {
        Display display;
        bool xscreensaver;
        SaverHost host;
    };
    // With no display, xscreensaver is the host whatever is running. On X11 it is the host only
    // while it runs. On Wayland the watcher is used even when xscreensaver runs.
    for (const Case &c :
         {Case{Display::None, false, SaverHost::XScreenSaver}, Case{Display::X11, true, SaverHost::XScreenSaver},
          Case{Display::X11, false, SaverHost::IdleWatcher}, Case{Display::Wayland, false, SaverHost::IdleWatcher},
          Case{Display::Wayland, true, SaverHost::IdleWatcher}}) {
        DesktopSession s;
        s.display = c.display;
        s.xscreensaverRunning = c.xscreensaver;
        EXPECT_EQ(ChooseSaverHost(s), c.host) << int(c.display) << " " << c.xscreensaver;
    }
}

TEST(IdleAutostartEntry, ExecQuotesWhatDesktopEntriesAndShellsNeed)
{
    struct Case {
        QString watcher, link, exec, shell;
    };
    for (const Case &c :
         {Case{"/usr/bin/nuvira-idle", "/h/s/Playa-1.scr", "Exec=/usr/bin/nuvira-idle /h/s/Playa-1.scr\n",
               "/usr/bin/nuvira-idle /h/s/Playa-1.scr"},
          Case{"/a b/nuvira-idle", "/h/s/x.scr", "Exec=\"/a b/nuvira-idle\" /h/s/x.scr\n",
               "'/a b/nuvira-idle' /h/s/x.scr"},
          Case{"/a$b\\c/nuvira-idle", "/h/100%.scr", "Exec=\"/a\\\\$b\\\\\\\\c/nuvira-idle\" \"/h/100%%.scr\"\n",
               "'/a$b\\c/nuvira-idle' '/h/100%.scr'"},
          Case{"/it's/nuvira-idle", "/h/x.scr", "Exec=\"/it's/nuvira-idle\" /h/x.scr\n",
               "'/it'\\''s/nuvira-idle' /h/x.scr"}}) {
        // The third argument is the saver that the entry records. The first two give the Exec
        // command: the watcher, then the list of links.
        const QString text = IdleAutostartEntry(c.watcher, {c.link}, "/h/Playa.scr");
        EXPECT_TRUE(text.contains(c.exec)) << text.toStdString();
        EXPECT_EQ(IdleWatcherCommand(c.watcher, {c.link}), c.shell);
    }
    // "--delay" and its seconds come before the link only when a delay is given; with nullopt only
    // the link is passed.
    EXPECT_EQ(IdleWatcherArguments("/l.scr", 90), QStringList({"--delay", "90", "/l.scr"}));
    EXPECT_EQ(IdleWatcherArguments("/l.scr", std::nullopt), QStringList({"/l.scr"}));
}

TEST_F(IdleInstall, OnADesktopWithoutXScreenSaverTheWatcherStartsNowAndAtLoginAndGoesAgain)
{
    ASSERT_FALSE(watcher.isEmpty()) << NUVIRA_IDLE_DIR;
    // InstallSaver returns the list of changes it made as readable lines, which the checks below
    // look for.
    const QStringList changes = InstallSaver(saver, 120);
    const QString link = SaverLinkPath(saver);
    // The test's folder has a blank in its name (the application's name): the link is
    // quoted, in the entry as desktop entries want it, in messages as a shell wants it.
    ASSERT_TRUE(link.contains(' ') && !link.contains('\'') && !link.contains('"'));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), saver);
    const QString text = readAll(entry);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\n")) << text.toStdString();
    // The link holds a blank, so the Exec line double-quotes it, as desktop entries require.
    EXPECT_TRUE(text.contains("\nExec=" + watcher + " --delay 120 \"" + link + "\"\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nX-NUVIRA-Saver=" + saver + "\n")) << text.toStdString();
    ASSERT_EQ(process.calls.size(), 1u);
    EXPECT_EQ(process.calls[0].program, watcher);
    // "--replace" comes before the same arguments that the entry uses, so the started watcher
    // takes over from any that is already running.
    EXPECT_EQ(process.calls[0].arguments, QStringList({"--replace", "--delay", "120", link}));
    // The change line quotes the link shell-style, with single quotes, unlike the entry itself.
    EXPECT_TRUE(changes.contains(entry + ": starts at login: " + watcher + " --delay 120 '" + link + "'"))
        << changes.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(dir.path() + "/.xscreensaver")) << "xscreensaver is not the host here";
    EXPECT_FALSE(changes.join('\n').contains("sway"));

    // Again: nothing to write, but the watcher is started again (replacing the running one).
    const QStringList again = InstallSaver(saver, 120);
    EXPECT_FALSE(again.join('\n').contains(entry)) << again.join('\n').toStdString();
    // The second install writes nothing, yet it still starts the watcher, so there are two calls.
    EXPECT_EQ(process.calls.size(), 2u);

    // Another saver's uninstall leaves the entry alone; this one's takes it, the link and
    // the running watcher away.
    const QString other = dir.path() + "/Otro.scr";
    ASSERT_TRUE(testmedia::WriteFile(other, "bytes"));
    // Uninstalling a saver that was never installed reports no changes and leaves this saver's
    // entry in place.
    EXPECT_TRUE(UninstallSaver(other).isEmpty());
    EXPECT_TRUE(QFile::exists(entry));
    const QStringList removed = UninstallSaver(saver);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(removed.contains(entry + ": removed")) << removed.join('\n').toStdString();
    ASSERT_EQ(process.calls.size(), 3u);
    // The third call is the running watcher being stopped with "--stop" alone.
    EXPECT_EQ(process.calls[2].arguments, QStringList({"--stop"}));
}

TEST_F(IdleInstall, SwayUsersGetTheirConfigLineAndTheCreatorSaysItAllInSpanish)
{
    desktop.sessionAnswer.display = Display::Wayland;
    desktop.sessionAnswer.desktop = "sway";
    // sway is covered by the test's name; the changes then contain the config line to add instead.
    const QStringList changes = InstallSaver(saver);
    const QString line = "exec " + watcher + " '" + SaverLinkPath(saver) + "'";
    EXPECT_TRUE(changes.contains("sway reads no autostart entries: add to ~/.config/sway/config: " + line))
        << changes.join('\n').toStdString();
    // IdleInstallMessage turns the session and the change lines into the Spanish text the user
    // sees, including the sway line word for word.
    const QString said = IdleInstallMessage(desktop.sessionAnswer, changes);
    EXPECT_TRUE(said.startsWith("Listo: el protector de pantalla aparecerá")) << said.toStdString();
    EXPECT_TRUE(said.contains("añade esta línea a ~/.config/sway/config:\n" + line)) << said.toStdString();
    EXPECT_FALSE(said.contains("GNOME"));

    // The desktop value is a colon-separated list, and GNOME is recognised when it is one of the
    // names even if it is not the first.
    desktop.sessionAnswer.desktop = "ubuntu:GNOME";
    const QString gnome = IdleInstallMessage(desktop.sessionAnswer, InstallSaver(saver));
    EXPECT_TRUE(gnome.contains("GNOME apaga y bloquea la pantalla")) << gnome.toStdString();
    EXPECT_FALSE(gnome.contains("sway"));
}

TEST_F(IdleInstall, WithoutTheWatcherNothingIsStartedAndTheReasonIsGiven)
{
    // No folder on PATH holds the watcher; TearDown restores the real PATH.
    qputenv("PATH", "/nonexistent");
    try {
        InstallSaver(saver);
        FAIL() << "installed without a watcher";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "nuvira-idle, which shows the saver on this desktop, is not installed");
    }
    // The failure comes before any side effect: no process is started and no autostart entry is
    // written.
    EXPECT_TRUE(process.calls.empty());
    EXPECT_FALSE(QFile::exists(entry));
}
