// ~/.xscreensaver edits: one entry per saver, selected in "one saver" mode, every other
// line kept as it was. Installing into the real file is checked by reading it back the way
// xscreensaver 6.06 reads it and by letting the shell split the command the daemon runs.
#include "builder/SaverLink.h"
#include "builder/XScreenSaverPrefs.h"
#include "tests/support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// As the daemon writes it: one entry per line, a blank line closing the list.
const QString daemonFile = QStringLiteral("# XScreenSaver Preferences File\n"
                                          "timeout:\t0:10:00\n"
                                          "mode:\t\trandom\n"
                                          "selected:\t1\n"
                                          "\n"
                                          "programs:\t\t\t\t\t\t\t\t      \\\n"
                                          "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
                                          "- GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
                                          "  \"Long one\" \t\t\txflame -root -foo\t\\\n"
                                          "\t\t\t\t  -bar\t\t\t    \\n\\\n"
                                          "-\t\t\t\tpyro -root\t\t\t\t    \\n\\\n"
                                          "\n"
                                          "pointerHysteresis:\t10\n");

QStringList withoutLines(QString text, const QStringList &prefixes)
{
    QStringList kept;
    for (const QString &l : text.split('\n')) {
        bool drop = false;
        for (const QString &p : prefixes) drop |= l.trimmed().startsWith(p);
        if (!drop) kept << l;
    }
    return kept;
}

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(XScreenSaverPrefs, InstallAddsOneSelectedEntryAndKeepsEveryOtherLine)
{
    XScreenSaverPrefs p(daemonFile);
    const QStringList changes = p.install("/home/u/Playa.scr", "NUVIRA Playa");
    EXPECT_EQ(changes.size(), 3) << changes.join('\n').toStdString();
    EXPECT_EQ(p.indexOf("/home/u/Playa.scr"), 4); // after maze, superquadrics, xflame, pyro
    EXPECT_EQ(p.value("mode"), "one");
    EXPECT_EQ(p.value("selected"), "4");
    EXPECT_TRUE(
        p.text().contains("\t\t\t\t\"NUVIRA Playa\"  /home/u/Playa.scr --root\t\t\t    \\n\\\n\npointerHysteresis"));
    // Apart from our entry and the two values, the file is as it was.
    EXPECT_EQ(withoutLines(p.text(), {"\"NUVIRA", "mode:", "selected:"}),
              withoutLines(daemonFile, {"mode:", "selected:"}));

    // Again: nothing changes, nothing is duplicated.
    const QString once = p.text();
    EXPECT_TRUE(p.install("/home/u/Playa.scr", "NUVIRA Playa").isEmpty());
    EXPECT_EQ(p.text(), once);

    // A disabled or relabelled entry of the same file is updated in place, and selected.
    QString edited = once;
    edited.replace("\t\t\t\t\"NUVIRA Playa\"", "-  \"Mine\"");
    edited.replace("selected:\t4", "selected:\t0");
    XScreenSaverPrefs q(edited);
    EXPECT_EQ(q.install("/home/u/Playa.scr", "NUVIRA Playa").size(), 2);
    EXPECT_EQ(q.text(), once);
}

TEST(XScreenSaverPrefs, AListThatEndsOnAnEntryAndMissingValuesAreContinued)
{
    const QString text = "programs: \\\n  maze --root \\n\\\n- GL: foo --root \\n\n";
    XScreenSaverPrefs p(text);
    p.install("/s/a.scr", "NUVIRA a");
    EXPECT_EQ(p.text(), "programs: \\\n  maze --root \\n\\\n- GL: foo --root \\n\\\n"
                        "\t\t\t\t\"NUVIRA a\"  /s/a.scr --root\t\t\t    \\n\n"
                        "mode:\tone\nselected:\t2\n");
    // Taken out again, the list is as it was; the selection named it, so back to random.
    const QStringList out = p.uninstall("/s/a.scr");
    EXPECT_EQ(out.size(), 2);
    EXPECT_EQ(p.text(), "programs: \\\n  maze --root \\n\\\n- GL: foo --root \\n\n"
                        "mode:\trandom\nselected:\t2\n");
    EXPECT_TRUE(p.uninstall("/s/a.scr").isEmpty());
}

TEST(XScreenSaverPrefs, UninstallKeepsTheSelectionOnTheSameSaver)
{
    XScreenSaverPrefs p(daemonFile);
    p.install("/a.scr", "NUVIRA a");
    // The user then picked another saver after ours.
    QString t = p.text();
    t.insert(t.indexOf("\n\npointerHysteresis"), "\n\t\t\t\tqix -root\t\t\t    \\n\\");
    t.replace("selected:\t4", "selected:\t5");
    XScreenSaverPrefs q(t);
    q.uninstall("/a.scr");
    EXPECT_EQ(q.value("selected"), "4");
    EXPECT_EQ(q.value("mode"), "one");
    EXPECT_FALSE(q.indexOf("/a.scr").has_value());
}

TEST(XScreenSaverPrefs, PathsThatNeedQuotingAreQuotedAndFound)
{
    EXPECT_EQ(XScreenSaverPrefs::command("/home/u/x.scr"), "/home/u/x.scr --root");
    EXPECT_EQ(XScreenSaverPrefs::command("/home/u/mi playa's.scr"), "'/home/u/mi playa'\\\\''s.scr' --root");
    XScreenSaverPrefs p(daemonFile);
    p.install("/home/u/mi playa's.scr", "NUVIRA mi playa's");
    EXPECT_EQ(p.indexOf("/home/u/mi playa's.scr"), 4);
    EXPECT_FALSE(p.indexOf("/home/u/mi").has_value());
    EXPECT_TRUE(p.install("/home/u/mi playa's.scr", "NUVIRA mi playa's").isEmpty());
}

TEST(XScreenSaverPrefs, DefaultsComeFromTheDaemonsResourcesOrAreMinimal)
{
    QTemporaryDir dir;
    const QString res = dir.path() + "/XScreenSaver";
    ASSERT_TRUE(testmedia::WriteFile(res, "! comment\n*mode:\t\trandom\n*Dialog.headingFont: x\n"
                                          "*programs: \\\n\t\tmaze --root \\n\\\n\t\tqix --root \\n\n\n"
                                          "XScreenSaver.bourneShell: /bin/sh\n"));
    const QString d = XScreenSaverPrefs::defaults(res);
    EXPECT_TRUE(d.startsWith("# XScreenSaver Preferences File\n"));
    EXPECT_TRUE(d.endsWith("mode:\t\trandom\nprograms: \\\n\t\tmaze --root \\n\\\n\t\tqix --root \\n\n"))
        << d.toStdString();
    XScreenSaverPrefs fromDefaults(d);
    fromDefaults.install("/a.scr", "NUVIRA a");
    EXPECT_EQ(fromDefaults.indexOf("/a.scr"), 2);

    XScreenSaverPrefs minimal(XScreenSaverPrefs::defaults(dir.path() + "/none"));
    minimal.install("/a.scr", "NUVIRA a");
    EXPECT_EQ(minimal.indexOf("/a.scr"), 0);
    EXPECT_EQ(minimal.value("mode"), "one");
}

TEST(XScreenSaverPrefs, TheFileIsCreatedThenEditedInPlace)
{
    QTemporaryDir home;
    const QByteArray saved = qgetenv("HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    const QString file = home.path() + "/.xscreensaver";

    const QStringList made = InstallInXScreenSaver("/s/a.scr");
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(made.first(), file + ": created from the daemon's defaults");
    XScreenSaverPrefs p(readText(file));
    // The entry runs the saver through its link.
    ASSERT_TRUE(p.indexOf(SaverLinkPath("/s/a.scr")).has_value());
    EXPECT_EQ(p.value("selected"), QString::number(*p.indexOf(SaverLinkPath("/s/a.scr"))));

    EXPECT_TRUE(InstallInXScreenSaver("/s/a.scr").isEmpty()); // nothing to change
    EXPECT_FALSE(UninstallFromXScreenSaver("/s/a.scr").isEmpty());
    EXPECT_FALSE(XScreenSaverPrefs(readText(file)).indexOf(SaverLinkPath("/s/a.scr")).has_value());
    // Written under a temporary name and renamed: nothing but the file and its lock is left
    // in the folder.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({".xscreensaver", ".xscreensaver.nuvira-lock"}));

    // A file that cannot be read is reported, not replaced.
    QFile::setPermissions(file, {});
    if (!QFile(file).open(QIODevice::ReadOnly)) { // root reads it anyway
        EXPECT_THROW(InstallInXScreenSaver("/s/a.scr"), std::runtime_error);
    }
    qputenv("HOME", saved);
    qputenv("XDG_DATA_HOME", savedData);
}

namespace {

// ---- The daemon's reading of the file (prefs.c of xscreensaver 6.06), written apart from
// the code under test: a line ending in a backslash goes on with the next one; then \n,
// \r, \t and \<c> are undone; "key: value" lines, the last one of a key counting; the
// programs value splits at line breaks, blank entries skipped; an entry is [-] [visual:]
// ["label"] command.
struct DaemonEntry {
    bool enabled = true;
    QByteArray visual, label, command;
};
struct DaemonView {
    QMap<QByteArray, QByteArray> values; // keys in lower case
    QList<DaemonEntry> programs;
    int selected() const { return values.contains("selected") ? values["selected"].toInt() : -1; }
};

DaemonView readAsTheDaemon(const QByteArray &file)
{
    DaemonView view;
    qsizetype pos = 0;
    auto nextLine = [&] {
        const qsizetype end = file.indexOf('\n', pos);
        const QByteArray line = file.mid(pos, end < 0 ? -1 : end - pos + 1);
        pos = end < 0 ? file.size() : end + 1;
        return line;
    };
    while (pos < file.size()) {
        QByteArray buf = nextLine();
        while (buf.endsWith("\\\n") && pos < file.size()) {
            buf.chop(2);
            buf += nextLine();
        }
        QByteArray text;
        for (qsizetype i = 0; i < buf.size(); ++i) {
            if (buf[i] != '\\') {
                text += buf[i];
            } else if (i + 1 < buf.size()) {
                const char c = buf[++i];
                text += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
            }
        }
        const QByteArray key = text.left(text.indexOf(':')).trimmed().toLower();
        if (key.isEmpty() || key.startsWith('#') || key.startsWith('!') || !text.contains(':')) continue;
        view.values[key] = text.mid(text.indexOf(':') + 1).trimmed();
    }
    for (QByteArray item : view.values.value("programs").split('\n')) {
        item = item.trimmed();
        if (item.isEmpty()) continue;
        DaemonEntry e;
        if (item.startsWith('-')) {
            e.enabled = false;
            item = item.mid(1).trimmed();
        }
        qsizetype k = 0;
        while (k < item.size() && item[k] != ':' && item[k] != '"' && !std::isspace(uchar(item[k]))) ++k;
        if (k < item.size() && item[k] == ':') {
            e.visual = item.left(k);
            item = item.mid(k + 1).trimmed();
        }
        if (item.startsWith('"')) {
            const qsizetype end = item.indexOf('"', 1);
            e.label = item.mid(1, end < 0 ? -1 : end - 1);
            item = end < 0 ? QByteArray() : item.mid(end + 1).trimmed();
        }
        e.command = item;
        view.programs << e;
    }
    return view;
}

// The words of a command as the daemon's shell makes them ("exec <command>").
QStringList shellWords(const QByteArray &command)
{
    QProcess sh;
    sh.start("/bin/sh", {"-c", QString::fromUtf8("set -- " + command + "\nprintf '%s\\0' \"$@\"")});
    sh.waitForFinished(10000);
    QStringList words;
    for (const QByteArray &w : sh.readAllStandardOutput().split('\0')) words << QString::fromUtf8(w);
    words.removeLast(); // after the last NUL
    return words;
}

// The entries whose command runs the file at path (its first word is it, or a link to it).
QList<int> entriesRunning(const DaemonView &v, const QString &path)
{
    QList<int> found;
    for (int i = 0; i < v.programs.size(); ++i) {
        const QStringList words = shellWords(v.programs[i].command);
        if (!words.isEmpty() && QFileInfo(words[0]).canonicalFilePath() == QFileInfo(path).canonicalFilePath())
            found << i;
    }
    return found;
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A private HOME and data folder for each test.
class XScreenSaverInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        savedHome = qgetenv("HOME");
        savedData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        setDataHome(home.path() + "/data");
        QDir().mkpath(home.path() + "/savers");
    }
    void TearDown() override
    {
        qputenv("HOME", savedHome);
        qputenv("XDG_DATA_HOME", savedData);
    }
    void setDataHome(const QString &folder) { qputenv("XDG_DATA_HOME", QFile::encodeName(folder)); }
    QString prefs() const { return home.path() + "/.xscreensaver"; }
    QString saver(const QString &name)
    {
        const QString path = home.path() + "/savers/" + name;
        EXPECT_TRUE(testmedia::WriteFile(path, "saver bytes")) << path.toStdString();
        return path;
    }

    QTemporaryDir home;
    QByteArray savedHome, savedData;
};

} // namespace

TEST_F(XScreenSaverInstall, HostileNamesGiveExactlyOneEntryThatRunsExactlyTheSaver)
{
    const QStringList names{"Verano España",
                            "it's \"quoted\"",
                            "$(echo INJECTED)",
                            "`echo INJECTED`",
                            "a; echo INJECTED",
                            "back\\slash",
                            "lit\\nselected: 0\\nprograms: echo INJECTED",
                            "ends in a backslash\\",
                            "- GL: dash",
                            "colon: here",
                            "100% * ? [x] ~ & | < >",
                            "-\"\\\\n\\"};
    // The command itself needs quoting and escaping when the data folder has such characters.
    for (const QString &dataHome : {home.path() + "/data", home.path() + "/da ta 'q' \\n $(echo INJECTED)"}) {
        setDataHome(dataHome);
        for (const QString &name : names) {
            SCOPED_TRACE((name + " in " + dataHome).toStdString());
            ASSERT_TRUE(testmedia::WriteFile(prefs(), daemonFile.toUtf8()));
            const QString path = saver(name + ".scr");
            ASSERT_NO_THROW(InstallInXScreenSaver(path));

            const DaemonView v = readAsTheDaemon(readBytes(prefs()));
            ASSERT_EQ(v.programs.size(), 5); // maze, superquadrics, xflame, pyro and ours
            const QList<int> ours = entriesRunning(v, path);
            ASSERT_EQ(ours.size(), 1);
            const DaemonEntry &e = v.programs[ours[0]];
            EXPECT_EQ(shellWords(e.command).mid(1), QStringList{"--root"}) << e.command.toStdString();
            EXPECT_TRUE(e.enabled);
            EXPECT_TRUE(e.visual.isEmpty());
            EXPECT_EQ(QString::fromUtf8(e.label), "NUVIRA " + QString(name).replace('"', '\''));
            EXPECT_EQ(v.selected(), ours[0]);
            EXPECT_EQ(v.values["mode"], "one");

            UninstallFromXScreenSaver(path);
            const DaemonView after = readAsTheDaemon(readBytes(prefs()));
            EXPECT_EQ(after.programs.size(), 4);
            EXPECT_TRUE(entriesRunning(after, path).isEmpty());
            EXPECT_FALSE(QFileInfo(SaverLinkPath(path)).isSymLink());
        }
    }
}

TEST_F(XScreenSaverInstall, PathsWithControlCharactersAreRefusedAndNothingIsWritten)
{
    ASSERT_TRUE(testmedia::WriteFile(prefs(), daemonFile.toUtf8()));
    for (const QString &name : {QString("a\nselected: 0\nprograms: sh -c \"echo INJECTED\"\n"), QString("tab\there"),
                                QString("cr\rhere"), QString("esc\x1b[31m"), QString("del\x7f")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = saver(name + ".scr");
        EXPECT_THROW(InstallInXScreenSaver(path), std::runtime_error);
        EXPECT_EQ(readBytes(prefs()), daemonFile.toUtf8());
        EXPECT_FALSE(QFileInfo::exists(SaversFolder()) && !QDir(SaversFolder()).isEmpty());
    }
}

TEST_F(XScreenSaverInstall, TheEntryRunsALinkThatNeedsNoQuotingAndReplacesEarlierEntries)
{
    QDir().mkpath(home.path() + "/savers/Mis fotos");
    const QString path = saver("Mis fotos/Verano España.scr");
    // As an earlier version wrote it: the quoted path itself, selected.
    QByteArray earlier = daemonFile.toUtf8();
    earlier.replace("\n\npointerHysteresis", "\n\t\t\t\t\"NUVIRA Verano España\"  " +
                                                 XScreenSaverPrefs::command(path).toUtf8() +
                                                 "\t\t\t    \\n\\\n\npointerHysteresis");
    earlier.replace("selected:\t1", "selected:\t4");
    ASSERT_TRUE(testmedia::WriteFile(prefs(), earlier));
    ASSERT_EQ(entriesRunning(readAsTheDaemon(earlier), path), QList<int>{4});

    const QStringList changes = InstallInXScreenSaver(path);
    const DaemonView v = readAsTheDaemon(readBytes(prefs()));
    ASSERT_EQ(v.programs.size(), 5) << "replaced, not added";
    ASSERT_EQ(entriesRunning(v, path), QList<int>{4});
    // The settings program takes the command's first word as a file to look for.
    const QByteArray first = v.programs[4].command.split(' ').first();
    EXPECT_EQ(QString::fromUtf8(first), SaverLinkPath(path));
    struct stat st {};
    EXPECT_EQ(::stat(first.constData(), &st), 0);
    EXPECT_TRUE(QFileInfo(QString::fromUtf8(first)).fileName().contains(QRegularExpression("^[A-Za-z0-9._-]+$")));
    EXPECT_TRUE(changes.contains(SaverLinkPath(path) + ": a link to " + path)) << changes.join('\n').toStdString();

    // Another saver of the same name elsewhere gets a link of its own.
    QDir().mkpath(home.path() + "/savers/otra");
    EXPECT_NE(SaverLinkPath(saver("otra/Verano España.scr")), SaverLinkPath(path));
    // Installed again: nothing changes; the link is the same.
    EXPECT_TRUE(InstallInXScreenSaver(path).isEmpty());
    const QStringList gone = UninstallFromXScreenSaver(path);
    EXPECT_TRUE(gone.last().endsWith(SaverLinkPath(path) + ": removed")) << gone.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo(SaverLinkPath(path)).isSymLink());
    EXPECT_TRUE(QFileInfo(path).isFile());
}

TEST_F(XScreenSaverInstall, TwoInstallsAtOnceBothLand)
{
    const QString a = saver("a.scr"), b = saver("b.scr");
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(testmedia::WriteFile(prefs(), daemonFile.toUtf8()));
        std::atomic<int> ready{0};
        std::atomic<int> failures{0};
        auto run = [&](const QString &path) {
            ++ready;
            while (ready.load() < 2) std::this_thread::yield();
            try {
                InstallInXScreenSaver(path);
            } catch (const std::exception &) {
                ++failures;
            }
        };
        std::thread one(run, a), two(run, b);
        one.join();
        two.join();
        EXPECT_EQ(failures.load(), 0);
        const DaemonView v = readAsTheDaemon(readBytes(prefs()));
        ASSERT_EQ(entriesRunning(v, a).size(), 1);
        ASSERT_EQ(entriesRunning(v, b).size(), 1);
        EXPECT_EQ(v.programs.size(), 6);
    }
}

TEST_F(XScreenSaverInstall, AListEndingInAContinuationAtTheEndOfTheFileGetsOneContinuation)
{
    const QString path = saver("a.scr");
    ASSERT_TRUE(
        testmedia::WriteFile(prefs(), "mode: one\nselected: 0\nprograms: \\\n  maze --root \\n\\\n  qix --root \\n\\"));
    InstallInXScreenSaver(path);
    const QByteArray after = readBytes(prefs());
    EXPECT_FALSE(after.contains("\\\\")) << after.toStdString();
    const DaemonView v = readAsTheDaemon(after);
    ASSERT_EQ(v.programs.size(), 3);
    EXPECT_EQ(v.programs[1].command, "qix --root");
    EXPECT_EQ(entriesRunning(v, path), QList<int>{2});
    EXPECT_EQ(v.selected(), 2);
}

TEST_F(XScreenSaverInstall, AnInstallThatWouldNotSelectOurEntryFailsAndChangesNothing)
{
    // "selected:" caught inside the programs list by a continuation: the daemon reads it as
    // an entry, so no edit of that line can select ours.
    const QByteArray odd = "mode: one\nprograms: \\\n  maze --root \\n\\\nselected: 0\n";
    ASSERT_TRUE(testmedia::WriteFile(prefs(), odd));
    EXPECT_THROW(InstallInXScreenSaver(saver("a.scr")), std::runtime_error);
    EXPECT_EQ(readBytes(prefs()), odd);
}

TEST_F(XScreenSaverInstall, LinesInOtherEncodingsAreKeptByteForByte)
{
    QByteArray latin1 = daemonFile.toUtf8();
    latin1.insert(latin1.indexOf("pointerHysteresis"), "imageDirectory:\t/home/u/Im\xe1genes de \xd1o\xf1o\n"
                                                       "textLiteral:\t\xff\xfe bytes \x80\n");
    ASSERT_TRUE(testmedia::WriteFile(prefs(), latin1));
    const QString path = saver("Año.scr");
    InstallInXScreenSaver(path);
    const QByteArray after = readBytes(prefs());
    EXPECT_TRUE(
        after.contains("imageDirectory:\t/home/u/Im\xe1genes de \xd1o\xf1o\ntextLiteral:\t\xff\xfe bytes \x80\n"));
    EXPECT_TRUE(after.contains("\"NUVIRA A\xc3\xb1o\"")); // ours in UTF-8
    QList<QByteArray> kept;
    for (const QByteArray &l : after.split('\n'))
        if (!l.contains("NUVIRA") && !l.startsWith("mode:") && !l.startsWith("selected:")) kept << l;
    QList<QByteArray> before;
    for (const QByteArray &l : latin1.split('\n'))
        if (!l.startsWith("mode:") && !l.startsWith("selected:")) before << l;
    EXPECT_EQ(kept, before);
}

TEST_F(XScreenSaverInstall, ALinkedFileIsFollowedOnlyWhenLinkAndTargetAreOurs)
{
    const QString path = saver("a.scr");
    const QString target = home.path() + "/elsewhere.conf";
    ASSERT_TRUE(testmedia::WriteFile(target, daemonFile.toUtf8()));
    ASSERT_TRUE(QFile::link(target, prefs()));

    // Ours: the target is edited, the link stays.
    InstallInXScreenSaver(path);
    EXPECT_TRUE(QFileInfo(prefs()).isSymLink());
    EXPECT_EQ(entriesRunning(readAsTheDaemon(readBytes(target)), path).size(), 1);
    ASSERT_TRUE(testmedia::WriteFile(target, daemonFile.toUtf8()));

    // Not ours: refused, nothing written. Needs root to give them away.
    const uid_t nobody = 65534;
    struct Case {
        const char *what;
        const QString owned;
    };
    for (const Case &c : {Case{"the target belongs to another user", target}, Case{"the link does", prefs()}}) {
        SCOPED_TRACE(c.what);
        if (::lchown(QFile::encodeName(c.owned).constData(), nobody, nobody) != 0) GTEST_SKIP() << "needs root";
        try {
            InstallInXScreenSaver(path);
            ADD_FAILURE() << "followed";
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString(e.what()).contains("another user")) << e.what();
        }
        EXPECT_EQ(readBytes(target), daemonFile.toUtf8());
        ASSERT_EQ(::lchown(QFile::encodeName(c.owned).constData(), ::geteuid(), ::getegid()), 0);
    }

    // A link to nothing, and something that is no file, are refused without waiting.
    QFile::remove(prefs());
    ASSERT_TRUE(QFile::link(home.path() + "/none", prefs()));
    EXPECT_THROW(InstallInXScreenSaver(path), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/none"));
    QFile::remove(prefs());
    ASSERT_EQ(::mkfifo(QFile::encodeName(prefs()).constData(), 0600), 0);
    EXPECT_THROW(InstallInXScreenSaver(path), std::runtime_error);
}
