/*
 * Checks the builder's path and resource helpers: how the output path is formed from the chosen
 * name or, when that is empty, from the first source's file name; which output names
 * CheckOutputName accepts and why it refuses the others; and that ExtractRuntime writes a
 * registered resource as an executable file, replacing an older one.
 */
#include "builder/BuildCommand.h"
#include "platform/Resources.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// An empty name takes the first source's name without its last extension ("a.b.c.gif" gives
// "a.b.c"). A given name keeps its own dots, so "mi.salvador" becomes "mi.salvador.scr". Kind 0
// adds ".scr" and kind 1 adds ".exe".
TEST(OutputPath, NameOrFirstSourceThenTheChosenExtension)
{
    struct Case {
        const char *name, *first;
        int kind;
        const char *expected;
    };
    for (const Case c :
         {Case{"Playa", "/f/a.jpg", 0, "/out/Playa.scr"}, Case{"mi.salvador", "/f/a.jpg", 0, "/out/mi.salvador.scr"},
          Case{"Playa", "/f/a.jpg", 1, "/out/Playa.exe"}, Case{"", "/fotos/beach.jpg", 1, "/out/beach.exe"},
          Case{"", "/fotos/beach.jpg", 0, "/out/beach.scr"}, Case{"", "/fotos/noext", 0, "/out/noext.scr"},
          Case{"", "/fotos/a.b.c.gif", 1, "/out/a.b.c.exe"}}) {
        EXPECT_EQ(OutputPath("/out/", c.name, c.first, c.kind), QString(c.expected)) << c.name << " " << c.first;
    }
    // Only the file name's dot counts as an extension, so the dot in the folder "/a.b" is left
    // alone and ".scr" is added.
    EXPECT_EQ(ReplaceExtension("/a.b/file", ".scr"), QString("/a.b/file.scr"));
}

// Spaces, quotes, shell characters, non-ASCII letters and "..." are all accepted. Any slash, a
// bare "." or "..", and any character below space or 0x7f are refused.
TEST(OutputName, OnlyANameThatStaysInTheOutputFolderIsTaken)
{
    struct Case {
        QString name;
        OutputNameProblem problem;
    } cases[] = {{"Playa", OutputNameProblem::None},
                 {"", OutputNameProblem::None}, // the first source's name then
                 {"mi.salvador", OutputNameProblem::None},
                 {"Verano España $(x) 'a' \\n", OutputNameProblem::None},
                 {"...", OutputNameProblem::None},
                 {"Fotos/2023", OutputNameProblem::Separator},
                 {"../fuera", OutputNameProblem::Separator},
                 {"/etc/passwd", OutputNameProblem::Separator},
                 {".", OutputNameProblem::DotName},
                 {"..", OutputNameProblem::DotName},
                 {"a\nselected: 0", OutputNameProblem::ControlCharacters},
                 {"tab\t", OutputNameProblem::ControlCharacters},
                 {QString("del") + QChar(0x7f), OutputNameProblem::ControlCharacters},
                 {QString("esc") + QChar(0x1b), OutputNameProblem::ControlCharacters}};
    for (const Case &c : cases) EXPECT_EQ(CheckOutputName(c.name), c.problem) << c.name.toStdString();
}

// The resource is registered in upper case and extracted in lower case, so the lookup must not
// depend on case.
TEST(ExtractRuntime, WritesTheResourceExecutableAndReplacesAnOldFile)
{
    static const unsigned char bytes[] = {0x7f, 'E', 'L', 'F', 1, 2, 3};
    Resources::add("EXEFILE", "TESTHEAD", bytes, sizeof bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("x.scr");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100, 'o'));
    }
    ASSERT_TRUE(ExtractRuntime("exefile", "testhead", path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes));
    EXPECT_TRUE(f.permissions() & QFileDevice::ExeOwner);
    EXPECT_TRUE(f.permissions() & QFileDevice::ExeOther);

    // An unknown resource and a missing folder both return false.
    EXPECT_FALSE(ExtractRuntime("exefile", "nosuch", dir.filePath("y.scr")));
    EXPECT_FALSE(ExtractRuntime("exefile", "testhead", dir.filePath("no/such/folder/z.scr")));
}
