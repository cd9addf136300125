// The project file's one table of keys: what is written is what the close check reads back.
#include "creator/SaverProject.h"
#include "platform/PrivateProfile.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// Writes one project, reads it back from disk, then checks one field at a time which changes make
// ProjectMatches report a difference against the saved file.
TEST(SaverProjectFile, TheCloseCheckSeesEveryRecordedChangeAndOnlyThose)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("temp.smp");
    SaverProject base;
    base.sourceFiles = {"/f/a.jpg", "/f/b.jpg"};
    base.musicFiles = {"/m/x.mp3"};
    base.quitChoice = 2;
    base.delaySeconds = 9;
    base.outputFolder = "/out/";
    base.outputName = "Playa";
    base.outputKind = 1;
    {
        // The inner scope ends the writing profile before the same path is opened again, so the
        // read below sees only what save() put on disk.
        PrivateProfile::Profile file(path);
        WriteProject(base, file);
        file.save();
    }
    const PrivateProfile::Profile file(path);
    // Pictures are numbered from zero under dataFiles, so file1 is the second picture; music is
    // numbered the same way under musicFiles.
    EXPECT_EQ(file.readString("dataFiles", "file1", ""), "/f/b.jpg");
    EXPECT_EQ(file.readString("musicFiles", "music0", ""), "/m/x.mp3");
    EXPECT_TRUE(ProjectMatches(base, file));

    struct Case {
        const char *what;
        std::function<void(SaverProject &)> change;
        bool matches;
    };
    // The true cases show what the close check leaves out: which pictures are listed, as long as
    // their count stays the same, and the chosen type. Each false case alters one written value,
    // and the folder case shows that the comparison tells letter case apart.
    for (const Case &c :
         {Case{"another picture, same count", [](SaverProject &p) { p.sourceFiles[0] = "/g/c.jpg"; }, true},
          Case{"Flash chosen: the type is not consulted",
               [](SaverProject &p) { p.type = SaverProject::TypeChoice::Flash; }, true},
          Case{"one picture more", [](SaverProject &p) { p.sourceFiles << "/f/c.jpg"; }, false},
          Case{"no music", [](SaverProject &p) { p.musicFiles.clear(); }, false},
          Case{"closing rule", [](SaverProject &p) { p.quitChoice = -1; }, false},
          Case{"interval", [](SaverProject &p) { p.delaySeconds = 5; }, false},
          Case{"folder, by case", [](SaverProject &p) { p.outputFolder = "/OUT/"; }, false},
          Case{"name", [](SaverProject &p) { p.outputName.clear(); }, false},
          Case{"kind", [](SaverProject &p) { p.outputKind = 0; }, false}}) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh copy of base, so one case's change never carries into the
        // next.
        SaverProject changed = base;
        c.change(changed);
        EXPECT_EQ(ProjectMatches(changed, file), c.matches);
    }

    // A missing file reads as the defaults: with Pictures chosen the type reads "fla".
    EXPECT_FALSE(ProjectMatches(SaverProject{}, PrivateProfile::Profile(dir.filePath("none.smp"))));
}
