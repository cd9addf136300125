// ~/.xscreensaver edits: one entry per saver, selected in "one saver" mode, every other
// line kept as it was.
#include "builder/XScreenSaverPrefs.h"
#include "tests/support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// As the daemon writes it: one entry per line, a blank line closing the list.
const QString daemonFile = QStringLiteral(
    "# XScreenSaver Preferences File\n"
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
    EXPECT_TRUE(p.text().contains("\t\t\t\t\"NUVIRA Playa\"  /home/u/Playa.scr --root\t\t\t    \\n\\\n\npointerHysteresis"));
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
    EXPECT_EQ(p.text(), "programs: \\\n  maze --root \\n\\\n- GL: foo --root \\n\n" "mode:\trandom\nselected:\t2\n");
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
    EXPECT_TRUE(d.endsWith("mode:\t\trandom\nprograms: \\\n\t\tmaze --root \\n\\\n\t\tqix --root \\n\n")) << d.toStdString();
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
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString file = home.path() + "/.xscreensaver";

    const QStringList made = InstallInXScreenSaver("/s/a.scr");
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(made.first(), file + ": created from the daemon's defaults");
    XScreenSaverPrefs p(readText(file));
    ASSERT_TRUE(p.indexOf("/s/a.scr").has_value());
    EXPECT_EQ(p.value("selected"), QString::number(*p.indexOf("/s/a.scr")));

    EXPECT_TRUE(InstallInXScreenSaver("/s/a.scr").isEmpty()); // nothing to change
    EXPECT_FALSE(UninstallFromXScreenSaver("/s/a.scr").isEmpty());
    EXPECT_FALSE(XScreenSaverPrefs(readText(file)).indexOf("/s/a.scr").has_value());
    // Written under a temporary name and renamed: nothing else is left in the folder.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{".xscreensaver"});

    // A file that cannot be read is reported, not replaced.
    QFile::setPermissions(file, {});
    if (!QFile(file).open(QIODevice::ReadOnly)) { // root reads it anyway
        EXPECT_THROW(InstallInXScreenSaver("/s/a.scr"), std::runtime_error);
    }
    qputenv("HOME", saved);
}
