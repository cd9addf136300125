// The creator as a desktop program: Qt's own texts in Spanish, files dragged onto the
// lists, the output folder it starts with, previews decoded at their size.
#include "CreatorFixture.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QUrl>

namespace {

using CreatorDesktop = CreatorFixture;

// Drags the files over a list's viewport and drops them; returns whether the drag was
// accepted on entering.
bool dragAndDrop(QWidget *viewport, const QList<QUrl> &urls, const QString &text = {})
{
    QMimeData mime;
    if (!urls.isEmpty()) mime.setUrls(urls);
    if (!text.isEmpty()) mime.setText(text);
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    return true;
}

QList<QUrl> urls(const QStringList &files)
{
    QList<QUrl> out;
    for (const QString &f : files) out << QUrl::fromLocalFile(f);
    return out;
}

QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

} // namespace

TEST_F(CreatorDesktop, QtsOwnButtonsAndFileDialogSpeakSpanish)
{
    QMessageBox question(QMessageBox::Question, "t", "x", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(question.button(QMessageBox::Yes)->text(), QString::fromUtf8("&Sí"));
    EXPECT_EQ(question.button(QMessageBox::No)->text(), "&No");
    QMessageBox info(QMessageBox::Information, "t", "x", QMessageBox::Ok);
    EXPECT_EQ(info.button(QMessageBox::Ok)->text(), "Aceptar");

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const auto *lookIn = dialog.findChild<QLabel *>("lookInLabel");
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text(), "Ver en:");
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), "&Abrir");
    EXPECT_EQ(dialog.labelText(QFileDialog::Reject), "Cancelar");
    EXPECT_EQ(QLocale().language(), QLocale::Spanish);
}

TEST_F(CreatorDesktop, PicturesDroppedOnTheListAreAddedAsTheAddCommandAddsThem)
{
    TSaverForm &w = open();
    const QString b = picture("b.jpg", Qt::red), a = picture("A.JPG", Qt::green), c = picture("c.gif", Qt::blue);
    const QString song = home.path() + "/media/song.mp3", folder = home.path() + "/media";
    ASSERT_TRUE(testmedia::WriteFile(song, testmedia::Wav(100)));

    EXPECT_TRUE(dragAndDrop(w.lbSourcefiles->viewport(), urls({b, song, a, folder, c})));
    // The pictures in the order dropped, the first selected and previewed, the output
    // named after it; the others refused with the picture layer's refusal.
    EXPECT_EQ(w.sourceFiles(), QStringList({b, a, c}));
    EXPECT_EQ(texts(w.lbSourcefiles), QStringList({"b.jpg", "A.JPG", "c.gif"}));
    EXPECT_EQ(w.lbSourcefiles->currentRow(), 0);
    waitForPreview();
    EXPECT_FALSE(w.imgpreview->pixmap().isNull());
    EXPECT_EQ(w.outputName(), "b");
    ASSERT_EQ(messages.calls.size(), 1u) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(messages.calls[0].text, "file not support");
    EXPECT_EQ(messages.calls[0].details, song + "\n" + folder);

    // More files go to the end; the selection and the name follow the first file again.
    w.edtOutputName->setText("typed");
    w.lbSourcefiles->setCurrentRow(1);
    EXPECT_TRUE(dragAndDrop(w.lbSourcefiles->viewport(), urls({picture("d.bmp", Qt::white)})));
    EXPECT_EQ(w.sourceFiles().size(), 4);
    EXPECT_EQ(w.lbSourcefiles->currentRow(), 0);
    EXPECT_EQ(w.outputName(), "b");
    EXPECT_EQ(messages.calls.size(), 1u);

    // Text without files is not taken; a file that is not local is refused.
    EXPECT_FALSE(dragAndDrop(w.lbSourcefiles->viewport(), {}, "just text"));
    EXPECT_TRUE(dragAndDrop(w.lbSourcefiles->viewport(), {QUrl("https://example.org/x.jpg")}));
    EXPECT_EQ(w.sourceFiles().size(), 4);
    EXPECT_EQ(messages.texts().last(), "file not support");
}

TEST_F(CreatorDesktop, MusicAndMoviesAreDroppedWithTheirOwnFilters)
{
    TSaverForm &w = open();
    const QString tone = home.path() + "/media/tone.wav", midi = home.path() + "/media/t.MID";
    ASSERT_TRUE(testmedia::WriteFile(tone, testmedia::Wav(100)));
    ASSERT_TRUE(testmedia::WriteFile(midi, "MThd"));
    const QString photo = picture("p.jpg", Qt::red);
    EXPECT_TRUE(dragAndDrop(w.lbMusicFiles->viewport(), urls({tone, photo, midi})));
    EXPECT_EQ(w.musicFiles(), QStringList({tone, midi}));
    EXPECT_EQ(texts(w.lbMusicFiles), QStringList({"tone.wav", "t.MID"}));
    EXPECT_EQ(w.lbMusicFiles->currentRow(), 0);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text, QString::fromUtf8("Solo se pueden añadir sonidos MIDI, MP3 o WAV."));
    EXPECT_EQ(messages.calls[0].details, photo);

    // A Flash saver takes movies only, and no music at all.
    w.scRdoFlaType->setChecked(true);
    const QString movie = home.path() + "/media/m.swf";
    ASSERT_TRUE(testmedia::WriteFile(movie, testmedia::Swf({})));
    EXPECT_TRUE(dragAndDrop(w.lbSourcefiles->viewport(), urls({photo, movie})));
    EXPECT_EQ(w.sourceFiles(), QStringList({movie}));
    EXPECT_EQ(w.outputName(), "m");
    EXPECT_EQ(messages.texts().last(), QString::fromUtf8("Solo se pueden añadir películas Flash (*.swf)."));
    EXPECT_TRUE(dragAndDrop(w.lbMusicFiles->viewport(), urls({tone})));
    EXPECT_EQ(w.musicFiles().size(), 2);
    EXPECT_EQ(messages.texts().last(), "En Flash no se puede poner sonidos .");
}

TEST(DefaultOutputFolder, TheProgramsFolderWhenWritableElsePicturesElseHome)
{
    QTemporaryDir dir;
    const QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QString home = dir.path() + "/home", program = dir.path() + "/bin";
    QDir().mkpath(home + "/.config");
    QDir().mkpath(program);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
    ASSERT_TRUE(testmedia::WriteFile(home + "/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Imágenes\"\n"));

    EXPECT_EQ(DefaultOutputFolder(program), program + "/");
    // A folder that cannot be written: one that is gone, or (for anyone but root, whom
    // permissions do not stop) one without write permission.
    const QString gone = dir.path() + "/gone";
    EXPECT_EQ(DefaultOutputFolder(gone), home + "/"); // no pictures folder yet
    QDir().mkpath(home + QString::fromUtf8("/Imágenes"));
    EXPECT_EQ(DefaultOutputFolder(gone), home + QString::fromUtf8("/Imágenes/"));
    if (geteuid() != 0) {
        QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(DefaultOutputFolder(program), home + QString::fromUtf8("/Imágenes/"));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // An installed creator never starts in a system folder, even when root may write there.
    for (const char *installed : {"/usr/bin", "/usr/local/bin", "/opt/nuvira/bin", "/"})
        EXPECT_EQ(DefaultOutputFolder(QString::fromLatin1(installed)), home + QString::fromUtf8("/Imágenes/"))
            << installed;
    QDir(home + QString::fromUtf8("/Imágenes")).removeRecursively();
    EXPECT_EQ(DefaultOutputFolder("/usr/bin"), home + "/");
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST(DefaultOutputFolder, SystemFoldersAreTheSystemsHierarchiesOnly)
{
    QTemporaryDir dir;
    const QString linkToUsr = dir.path() + "/usr-link";
    ASSERT_TRUE(QFile::link("/usr/bin", linkToUsr));
    const struct {
        QString folder;
        bool system;
    } cases[] = {
        {"/", true},
        {"/usr", true},
        {"/usr/bin/", true},
        {"/usr/local/bin", true},
        {"/bin", true},
        {"/etc/xdg", true},
        {"/opt/app", true},
        {"/var/lib/ci/nuvira/build/creator", false},
        {"/usr/../usr/bin", true},
        {linkToUsr, true},
        {"/usrx", false},
        {"/home/ana/bin", false},
        {"/root", false},
        {"/tmp", false},
        {dir.path(), false},
    };
    for (const auto &c : cases) EXPECT_EQ(IsSystemFolder(c.folder), c.system) << qPrintable(c.folder);
}

TEST_F(CreatorDesktop, APhotographIsPreviewedOffTheWindowsThreadAtTheSizeShown)
{
    TSaverForm &w = open();
    addSources({picture("big.jpg", Qt::red, 1600, 1200)});
    // Decoded on a worker at 1/8 (which still covers the 167 x 135 box), kept at the box's size.
    waitForPreview();
    EXPECT_EQ(w.imgpreview->pixmap().size(), w.imgpreview->size());
}
