// What the Flash component's pages may read: the component's own files, the font files
// handed to Ruffle and exactly the movie each renderer shows, compared as canonical paths.
#include "flash/LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class LocalFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char *d : {"component", "movies", "movies/sub", "elsewhere", "fonts"})
            ASSERT_TRUE(QDir(root.path()).mkpath(d));
        for (const char *f : {"component/player.html", "movies/a.swf", "movies/b.swf", "movies/sub/c.swf",
                              "elsewhere/secret.txt", "fonts/Mono.ttf", "fonts/Other.ttf"})
            touch(f);
        // Links a movie's folder might hold: to a file and to a folder outside it.
        QFile::link(path("elsewhere/secret.txt"), path("movies/link.txt"));
        QFile::link(path("elsewhere"), path("movies/out"));
        QFile::link(path("movies/a.swf"), path("elsewhere/a-link.swf"));
    }
    QString path(const QString &rel) const { return root.filePath(rel); }
    void touch(const char *rel)
    {
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QUrl url(const QString &rel) const { return QUrl::fromLocalFile(path(rel)); }
    QTemporaryDir root;
};

TEST_F(LocalFilesTest, OnlyTheComponentAndTheMovieShownNowAreAllowed)
{
    LocalFiles files(path("component"), {path("fonts/Mono.ttf"), path("fonts/Missing.ttf")});
    int owner = 0;
    files.setMovie(&owner, path("movies/a.swf"));
    struct Case {
        const char *url;
        bool allowed;
    };
    const Case cases[] = {
        {"component/player.html", true},  {"movies/a.swf", true},
        {"movies/../movies/a.swf", true},                             // the same file, spelt otherwise
        {"elsewhere/a-link.swf", true},                               // a link to it is the same file
        {"movies/b.swf", false},                                      // its folder is not open
        {"movies/sub/c.swf", false},      {"movies/link.txt", false}, // nor what its links lead to
        {"movies/out/secret.txt", false}, {"component/../elsewhere/secret.txt", false},
        {"component/missing.js", false},  {"fonts/Mono.ttf", true},
        {"fonts/Other.ttf", false}, // only the font files handed over
        {"fonts/Missing.ttf", false},
    };
    for (const Case &c : cases) EXPECT_EQ(files.allows(url(c.url)), c.allowed) << c.url;
    EXPECT_TRUE(files.allows(QUrl("data:text/plain,x")));
    EXPECT_TRUE(files.allows(QUrl("blob:file:///0c9a")));
    for (const char *remote : {"https://example.org/a.swf", "http://127.0.0.1/", "ftp://host/x", "qrc:/x"})
        EXPECT_FALSE(files.allows(QUrl(remote))) << remote;
}

TEST_F(LocalFilesTest, AMovieIsAllowedOnlyUntilTheNextOneOrNone)
{
    LocalFiles files(path("component"));
    int preview = 0, other = 0;
    files.setMovie(&preview, path("movies/a.swf"));
    files.setMovie(&preview, path("movies/sub/c.swf"));
    EXPECT_FALSE(files.allows(url("movies/a.swf")));
    EXPECT_TRUE(files.allows(url("movies/sub/c.swf")));
    // Each renderer has its own movie.
    files.setMovie(&other, path("movies/b.swf"));
    EXPECT_TRUE(files.allows(url("movies/sub/c.swf")));
    EXPECT_TRUE(files.allows(url("movies/b.swf")));
    files.setMovie(&preview, {});
    EXPECT_FALSE(files.allows(url("movies/sub/c.swf")));
    EXPECT_TRUE(files.allows(url("movies/b.swf")));
    // A movie that is not there opens nothing (and drops the one before).
    files.setMovie(&other, path("movies/gone.swf"));
    EXPECT_FALSE(files.allows(url("movies/b.swf")));
    EXPECT_TRUE(files.allows(url("component/player.html")));
}

} // namespace
