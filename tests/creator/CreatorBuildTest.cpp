// The build command with its page, and the install and preview commands.
#include "CreatorFixture.h"

#include "builder/PicturePreparation.h"
#include "package/PackageFormat.h"
#include "platform/Registry.h"
#include "tests/support/SmallDisk.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <array>
#include <sys/stat.h>

namespace {

using CreatorBuild = CreatorFixture;

package::Trailer trailerOf(const QString &path)
{
    // Reads the last TrailerSize bytes and parses them. Failures are recorded as test failures,
    // but t is still returned, so later checks run on whatever was parsed.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.seek(f.size() - package::TrailerSize));
    std::array<std::uint8_t, package::TrailerSize> bytes{};
    f.read(reinterpret_cast<char *>(bytes.data()), package::TrailerSize);
    package::Trailer t;
    EXPECT_TRUE(package::ReadTrailer(bytes, t));
    return t;
}

} // namespace

TEST_F(CreatorBuild, RefusesAnEmptyProjectAndAPictureProjectWithoutEffects)
{
    // Building an empty project gives one message, keeps the build page and records no built file.
    TSaverForm &w = open();
    build();
    EXPECT_EQ(messages.texts(), QStringList{"Selecciona imagenes o un archivo Swf primero"});
    EXPECT_EQ(messages.calls[0].caption, "NUVIRA ");
    EXPECT_EQ(w.scPageWiz->currentIndex(), PageBuild);
    EXPECT_EQ(w.lastBuiltFile(), "");

    addSources({picture("a.jpg", Qt::red)});
    // One picture and no effect checked: the build gets as far as the effect check and refuses.
    w.SaverType1_oldClick();
    w.mnuBuild->trigger();
    waitForBuild();
    EXPECT_EQ(messages.texts().last(), "Selecciona al menos un efecto para el proyector scr ");
    EXPECT_EQ(w.scPageWiz->currentIndex(), PageBuild);
    EXPECT_EQ(w.lastBuiltFile(), "");
    EXPECT_FALSE(w.built());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); // the cursor is back
}

TEST_F(CreatorBuild, OutputPathsFollowTheNameTheFolderAndTheKind)
{
    // The output is folder plus name plus .scr or .exe, by kind button 0 or 1. An empty name takes
    // the first picture's base name, and a dot inside a name is kept, so mi.salvador gives
    // mi.salvador.scr.
    TSaverForm &w = open();
    const QString beach = picture("beach.jpg", Qt::yellow);
    addSources({beach});
    checkEffect(0);
    setOutputFolder(outDir());
    struct Case {
        const char *name;
        int kind;
        const char *file;
    } cases[] = {{"Playa", 0, "Playa.scr"},
                 {"mi.salvador", 0, "mi.salvador.scr"},
                 {"Playa", 1, "Playa.exe"},
                 {"", 1, "beach.exe"},
                 {"", 0, "beach.scr"}};
    for (const Case &c : cases) {
        // Messages are cleared every round, so each build must give exactly one success message.
        messages.calls.clear();
        w.edtOutputName->setText(c.name);
        w.outTypeButtons->button(c.kind)->click();
        build();
        const QString expected = outDir() + c.file;
        EXPECT_EQ(w.lastBuiltFile(), expected);
        EXPECT_TRUE(QFileInfo(expected).isFile()) << c.file;
        EXPECT_TRUE(QFileInfo(expected).isExecutable()) << c.file;
        ASSERT_EQ(messages.calls.size(), 1u) << c.file;
        EXPECT_EQ(messages.calls[0].text, "Proceso hecho ");
        EXPECT_EQ(messages.calls[0].caption, "Informacion");
        EXPECT_EQ(messages.calls[0].icon, MsgIcon::Information);
    }
    EXPECT_TRUE(w.built());
}

TEST_F(CreatorBuild, APicturePackageCarriesTheProjectSettings)
{
    TSaverForm &w = open();
    addSources({picture("a.jpg", Qt::red), picture("b.jpg", Qt::blue)});
    w.lbMusicFiles->addItem(garbage("tune.mp3")); // copied byte for byte, never decoded here
    checkEffect(0);
    // Checkboxes 0 and 6 come back as effects 1 and 8 below: with 7 not offered, the seventh box
    // is effect 8.
    checkEffect(6);
    // Quit button 1 is stored as quitMode 2.
    w.quitModeButtons->button(1)->click();
    w.SpnDelayTime->setValue(9);
    setOutputFolder(outDir());
    w.edtOutputName->setText("Playa");
    build();
    ASSERT_EQ(messages.texts(), QStringList{"Proceso hecho "});

    const QString out = outDir() + "Playa.scr";
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The package starts with the fixture's runtime bytes. Its size is the runtime plus each piece
    // plus TrailerSize, with nothing else between.
    EXPECT_TRUE(f.read(FakeRuntimeBytes().size()) == FakeRuntimeBytes());
    const package::Trailer t = trailerOf(out);
    EXPECT_TRUE(t.isPictures());
    EXPECT_EQ(t.fileCount, 2);
    EXPECT_EQ(t.quitMode, 2);
    EXPECT_EQ(t.interval, 9);
    EXPECT_EQ(t.musicCount(), 1);
    EXPECT_EQ(package::UsableEffects(t.effectFlags), std::vector<int>({1, 8}));
    ASSERT_EQ(t.sizes.size(), 3u);
    // Music is the last piece and keeps its source file's size.
    EXPECT_EQ(t.sizes[2], QFileInfo(home.path() + "/media/tune.mp3").size());
    EXPECT_EQ(f.size(), FakeRuntimeBytes().size() + t.sizes[0] + t.sizes[1] + t.sizes[2] + package::TrailerSize);
}

TEST_F(CreatorBuild, AFlashProjectNeedsNoEffect)
{
    // A Flash project gets quitMode 3 without any quit button being touched, and its name comes
    // from the movie's base name.
    TSaverForm &w = open();
    const QString movie = home.path() + "/media/peli.swf";
    ASSERT_TRUE(testmedia::WriteFile(movie, testmedia::Swf({})));
    w.scRdoFlaType->click();
    addSources({movie});
    setOutputFolder(outDir());
    build();
    EXPECT_EQ(messages.texts(), QStringList{"Proceso hecho "});
    const package::Trailer t = trailerOf(outDir() + "peli.scr");
    EXPECT_FALSE(t.isPictures());
    EXPECT_EQ(t.fileCount, 1);
    EXPECT_EQ(t.quitMode, 3);
}

// A saver would show nothing for it: the build fails and leaves no saver behind.
TEST_F(CreatorBuild, AFileWhoseMovieHeaderCannotBeReadIsRefused)
{
    TSaverForm &w = open();
    const QString movie = garbage("roto.swf");
    w.scRdoFlaType->click();
    addSources({movie});
    setOutputFolder(outDir());
    build();
    EXPECT_EQ(messages.texts(), QStringList{"Proceso falló !"});
    EXPECT_FALSE(QFileInfo::exists(outDir() + "roto.scr"));
}

TEST_F(CreatorBuild, AFailedBuildDeletesItsOutputAndInstallAndPreviewRefuse)
{
    // The second picture is garbage, so the build fails after it has begun. The output is removed,
    // but lastBuiltFile still records the path that was tried.
    TSaverForm &w = open();
    w.scchkPreviewSource->setChecked(false);
    addSources({picture("a.jpg", Qt::red), garbage("broken.jpg")});
    checkEffect(3);
    setOutputFolder(outDir());
    w.edtOutputName->setText("Roto");
    build();
    const QString out = outDir() + "Roto.scr";
    EXPECT_EQ(messages.texts(), QStringList{"Proceso falló !"});
    EXPECT_EQ(messages.calls[0].caption, "Informacion");
    EXPECT_EQ(messages.calls[0].icon, MsgIcon::Information);
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(w.lastBuiltFile(), out);
    EXPECT_FALSE(w.built());

    messages.calls.clear();
    // Setup and preview refuse while nothing is built: one message each, no process started and no
    // settings opened.
    w.btnSetupClick();
    w.btnPreviewClick();
    EXPECT_EQ(messages.texts(), QStringList({"Construye primero el protector", "Construye primero el protector"}));
    EXPECT_TRUE(process.calls.empty());
    EXPECT_EQ(desktop.settingsOpened, 0);

    // Nothing was built, so the close check still asks.
    messages.calls.clear();
    w.close();
    EXPECT_EQ(messages.texts(), QStringList{"Está deshabilitada esta función."});
}

TEST_F(CreatorBuild, ARuntimeThatCannotBeWrittenFailsTheBuild)
{
    // A folder that does not exist makes the runtime write fail; the intended path is recorded all
    // the same.
    TSaverForm &w = open();
    addSources({picture("a.jpg", Qt::red)});
    checkEffect(0);
    setOutputFolder(home.path() + "/no/such/folder");
    build();
    EXPECT_EQ(messages.texts(), QStringList{"Proceso falló !"});
    EXPECT_EQ(w.lastBuiltFile(), home.path() + "/no/such/folder/a.scr");
    EXPECT_FALSE(w.built());
}

TEST_F(CreatorBuild, ANameThatIsNoPlainNameIsRefusedBeforeAnythingIsWritten)
{
    // Each name is checked before anything is written. The salida folder stays empty, nothing
    // lands outside it through ../, and the cursor is restored.
    TSaverForm &w = open();
    addSources({picture("a.jpg", Qt::red)});
    checkEffect(0);
    QDir().mkpath(outDir() + "salida");
    setOutputFolder(outDir() + "salida");
    const QString control = "El nombre del protector de pantalla no puede contener caracteres de control";
    struct Case {
        QString name, message;
    } cases[] = {
        {"Fotos/2023", "El nombre del protector de pantalla no puede contener «/»: se guarda en la carpeta de destino"},
        {"../fuera", "El nombre del protector de pantalla no puede contener «/»: se guarda en la carpeta de destino"},
        {".", "El nombre del protector de pantalla no puede ser «.» ni «..»"},
        {"..", "El nombre del protector de pantalla no puede ser «.» ni «..»"},
        {"a\nselected: 0\nprograms: sh -c x\n", control}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        messages.calls.clear();
        w.edtOutputName->setText(c.name);
        build();
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        EXPECT_TRUE(QDir(outDir() + "salida").isEmpty());
        EXPECT_EQ(QDir(outDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"salida"});
        EXPECT_FALSE(QFileInfo::exists(home.path() + "/fuera.scr"));
        EXPECT_EQ(w.lastBuiltFile(), "");
        EXPECT_FALSE(w.built());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    // Without a name, the first picture names the saver: its control characters too.
    messages.calls.clear();
    w.edtOutputName->setText("");
    w.lbSourcefiles->clear();
    // The picture's own file name carries an escape character, so the name derived from it gets
    // the same control-character refusal.
    addSources({picture("b\x1b[31m.jpg", Qt::red)});
    build();
    EXPECT_EQ(messages.texts(), QStringList{control});
    EXPECT_TRUE(QDir(outDir() + "salida").isEmpty());
}

TEST_F(CreatorBuild, AFullDiskIsSaidWithItsFolder)
{
    SmallDisk disk;
    if (!disk.ok()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    // A 2 MiB music file overflows the small disk. Two messages follow: the disk-full one naming
    // the folder, then the failure whose details name the file.
    TSaverForm &w = open();
    addSources({picture("a.jpg", Qt::red)});
    const QString music = home.path() + "/media/big.mp3";
    ASSERT_TRUE(testmedia::WriteFile(music, QByteArray(2 << 20, 'm'))); // copied byte for byte
    w.lbMusicFiles->addItem(music);
    checkEffect(0);
    setOutputFolder(disk.path());
    w.edtOutputName->setText("Playa");
    build();
    ASSERT_EQ(messages.texts(), QStringList({"No queda espacio en el disco en " + disk.path(), "Proceso falló !"}));
    EXPECT_EQ(messages.calls[1].details, disk.path() + "/Playa.scr\nEl disco está lleno");
    EXPECT_TRUE(QDir(disk.path()).isEmpty());
    EXPECT_FALSE(w.built());
}

TEST_F(CreatorBuild, InstallAndPreviewBeforeAnyBuildShowTheirMessage)
{
    TSaverForm &w = open();
    w.mnuInstall->trigger();
    w.mnuPreview->trigger();
    ASSERT_EQ(messages.calls.size(), 2u);
    for (const auto &call : messages.calls) {
        EXPECT_EQ(call.text, "Construye primero el protector");
        EXPECT_EQ(call.caption, "NUVIRA ");
        EXPECT_EQ(call.icon, MsgIcon::Information);
    }
    EXPECT_TRUE(process.calls.empty());
    EXPECT_EQ(desktop.broadcasts, 0);
    // Neither command writes to the registry, so SCRNSAVE.EXE reads back as the given default.
    EXPECT_EQ(Registry::readString(Registry::CurrentUserDesktop, "SCRNSAVE.EXE", "<unset>"), "<unset>");
}

TEST_F(CreatorBuild, InstallRegistersTheBuiltFileAndPreviewStartsIt)
{
    TSaverForm &w = open();
    addSources({picture("a.jpg", Qt::red)});
    checkEffect(0);
    // The folder name has a space. It is set before it exists and created before the build, and
    // the whole path must reach the registry and the preview program unchanged.
    setOutputFolder(outDir() + "con blancos");
    QDir().mkpath(outDir() + "con blancos");
    w.outTypeButtons->button(1)->click();
    build();
    const QString built = outDir() + "con blancos/a.exe";
    ASSERT_EQ(w.lastBuiltFile(), built);

    w.mnuInstall->trigger();
    EXPECT_EQ(Registry::readString(Registry::CurrentUserDesktop, "SCRNSAVE.EXE"), built);
    EXPECT_EQ(desktop.broadcasts, 1);
    EXPECT_EQ(desktop.settingsOpened, 1);

    // Preview runs the built file itself, with no arguments.
    w.mnuPreview->trigger();
    ASSERT_EQ(process.calls.size(), 1u);
    EXPECT_EQ(process.calls[0].program, built);
    EXPECT_TRUE(process.calls[0].arguments.isEmpty());
    EXPECT_EQ(messages.texts(), QStringList{"Proceso hecho "});

    // A built project closes without the question.
    w.scRdoFlaType->click();
    w.close();
    EXPECT_EQ(messages.calls.size(), 1u);
}

TEST_F(CreatorBuild, TheFolderPickerHasItsTitleAndAddsTheSeparator)
{
    TSaverForm &w = open();
    const QString before = w.outputFolder();
    // The fake dialog returns nothing: the title is recorded and the folder kept.
    w.BrowseOutputFolder(); // cancelled
    EXPECT_EQ(dialogs.folderTitles, QStringList{"Especifica un directorio  "});
    EXPECT_EQ(w.outputFolder(), before);
    setOutputFolder("/srv/salvapantallas");
    // A trailing separator is added only when missing, so "/" stays "/".
    EXPECT_EQ(w.edtOutPath->text(), "/srv/salvapantallas/");
    EXPECT_EQ(w.outputFolder(), "/srv/salvapantallas/");
    setOutputFolder("/");
    EXPECT_EQ(w.outputFolder(), "/");
}

// A window whose build stops at its second picture until the test lets it go on: that
// picture is a named pipe, which the build reads only once the test writes a JPEG into
// it. Four pictures (p0.jpg, gate.jpg, p2.jpg, p3.jpg), one effect, the output folder.
class CreatorGatedBuild : public CreatorFixture {
protected:
    TSaverForm &openWithGate()
    {
        TSaverForm &w = open();
        w.scchkPreviewSource->setChecked(false);
        gate = home.path() + "/media/gate.jpg";
        // The gate is a FIFO with mode 0600. The build blocks opening it for reading until
        // openGate opens it for writing.
        EXPECT_EQ(::mkfifo(QFile::encodeName(gate).constData(), 0600), 0);
        addSources({picture("p0.jpg", Qt::red), gate, picture("p2.jpg", Qt::green), picture("p3.jpg", Qt::blue)});
        checkEffect(0);
        setOutputFolder(outDir());
        return w;
    }
    // Serves events until the build page shows that text (the build waits at the gate).
    void waitForProgress(const QString &text)
    {
        QElapsedTimer clock;
        clock.start();
        while (window->lblBuildProgress->text() != text && clock.elapsed() < 30000) QTest::qWait(2);
        ASSERT_EQ(window->lblBuildProgress->text(), text);
    }
    void openGate()
    {
        // Opening the pipe for writing releases the build's read. The JPEG is written, and the
        // QFile closes at scope end, which ends the build's read.
        QFile pipe(gate);
        ASSERT_TRUE(pipe.open(QIODevice::WriteOnly));
        QImage white(32, 24, QImage::Format_RGB32);
        white.fill(Qt::white);
        pipe.write(EncodeJpeg(white, 90));
    }
    QString gate;
};

TEST_F(CreatorGatedBuild, TheBuildRunsOffTheWindowsThreadWithAgreeingProgress)
{
    TSaverForm &w = openWithGate();
    w.scButBuildClick();
    // "Imagen 2 de 4" means the build is blocked on the gate.
    waitForProgress("Imagen 2 de 4");
    // The build waits at its second picture while the window takes input and shows the
    // progress: the label and the bar tell the same picture, "Cancelar" is offered, and
    // a second build cannot start.
    ASSERT_TRUE(w.building());
    EXPECT_TRUE(w.lblBuildProgress->isVisible());
    EXPECT_EQ(w.barBuildProgress->value(), 2);
    EXPECT_EQ(w.barBuildProgress->maximum(), 4);
    EXPECT_TRUE(w.btnCancelBuild->isVisible());
    EXPECT_FALSE(w.mnuBuild->isEnabled());
    // The window stays usable while the build waits: pages switch, and one step up on the delay
    // gives 6.
    w.Options1_oldClick();
    EXPECT_EQ(w.scPageWiz->currentIndex(), PageOptions);
    QTest::keyClick(w.SpnDelayTime, Qt::Key_Up);
    EXPECT_EQ(w.delaySeconds(), 6);
    // Going back to the build page during a build shows no message.
    w.Build1_oldClick();
    EXPECT_TRUE(messages.calls.empty());

    openGate();
    waitForBuild();
    EXPECT_FALSE(w.lblBuildProgress->isVisible());
    EXPECT_FALSE(w.btnCancelBuild->isVisible());
    EXPECT_TRUE(w.mnuBuild->isEnabled());
    EXPECT_EQ(messages.texts(), QStringList{"Proceso hecho "});
    EXPECT_TRUE(QFileInfo(outDir() + "p0.scr").isFile());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The page tells where the saver went, the whole path as the hint.
    EXPECT_TRUE(w.lblBuildResult->isVisible());
    EXPECT_EQ(w.lblBuildResult->toolTip(), outDir() + "p0.scr");
    const QString shown = w.lblBuildResult->text();
    EXPECT_TRUE(shown.startsWith("Guardado en ")) << shown.toStdString();
    // The label may be elided with an ellipsis when the path is too wide, so only an unelided text
    // is compared in full.
    if (!shown.contains(QChar(0x2026))) {
        EXPECT_EQ(shown, "Guardado en " + outDir() + "p0.scr");
    }
    // The next build starts without it.
    w.scButBuildClick();
    EXPECT_FALSE(w.lblBuildResult->isVisible());
    waitForProgress("Imagen 2 de 4");
    openGate();
    waitForBuild();
}

TEST_F(CreatorGatedBuild, EscapeCancelsARunningBuildAndThePageSaysItWasCancelled)
{
    TSaverForm &w = openWithGate();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Escape with no build running cancels nothing and says nothing.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.lblBuildResult->isVisible());
    w.scButBuildClick();
    waitForProgress("Imagen 2 de 4");
    // Escape reaches the window even from the name field. Cancelling disables the button at once,
    // but the build only stops after the gate lets its current picture finish.
    QTest::keyClick(w.edtOutputName, Qt::Key_Escape); // wherever the focus is
    EXPECT_FALSE(w.btnCancelBuild->isEnabled());
    openGate();
    waitForBuild();
    EXPECT_TRUE(messages.calls.empty()) << messages.texts().join(" | ").toStdString();
    EXPECT_FALSE(w.built());
    EXPECT_TRUE(QDir(outDir()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(w.lblBuildResult->isVisible());
    EXPECT_EQ(w.lblBuildResult->text(), QString::fromUtf8("Construcción cancelada: no se ha guardado nada"));
}

TEST_F(CreatorGatedBuild, ACancelledBuildLeavesTheOutputFolderAsItWas)
{
    TSaverForm &w = openWithGate();
    // A file with the output's name, written beforehand, must survive a cancelled build untouched.
    ASSERT_TRUE(testmedia::WriteFile(outDir() + "p0.scr", "an earlier saver"));
    w.scButBuildClick();
    waitForProgress("Imagen 2 de 4");
    QTest::mouseClick(w.btnCancelBuild, Qt::LeftButton);
    EXPECT_FALSE(w.btnCancelBuild->isEnabled());
    openGate(); // the picture under way is finished, the next one is not started
    waitForBuild();
    EXPECT_TRUE(messages.calls.empty()) << messages.texts().join(" | ").toStdString();
    EXPECT_FALSE(w.built());
    EXPECT_EQ(QDir(outDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"p0.scr"});
    QFile earlier(outDir() + "p0.scr");
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "an earlier saver");
    EXPECT_TRUE(w.mnuBuild->isEnabled());
}

TEST_F(CreatorGatedBuild, ACloseRequestDuringABuildAsksWhetherToStopIt)
{
    TSaverForm &w = openWithGate();
    const QString stopQuestion =
        QString::fromUtf8("Se está construyendo el protector de pantalla. ¿Detener la construcción?");

    // No: the build goes on to its end and the window stays.
    w.scButBuildClick();
    waitForProgress("Imagen 2 de 4");
    // The fake message box answers No, so close() returns false and the build goes on.
    messages.answers = {MsgAnswer::No};
    EXPECT_FALSE(w.close());
    ASSERT_EQ(messages.texts(), QStringList{stopQuestion});
    EXPECT_EQ(messages.calls[0].buttons, MsgButtons::YesNo);
    openGate();
    waitForBuild();
    EXPECT_EQ(messages.texts().last(), "Proceso hecho ");
    EXPECT_TRUE(w.isVisible());

    // Yes: the build stops, nothing is left of it, and the window closes once it has
    // stopped (the close check asks nothing after the earlier build).
    QDir(outDir()).removeRecursively();
    // The output folder is emptied, so anything the stopped build leaves behind shows up.
    QDir().mkpath(outDir());
    messages.calls.clear();
    w.scButBuildClick();
    waitForProgress("Imagen 2 de 4");
    messages.answers = {MsgAnswer::Yes};
    // After Yes, close() still returns false at once. The window closes only once the build has
    // stopped, which needs the gate to open.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    openGate();
    waitForBuild();
    EXPECT_EQ(messages.texts(), QStringList{stopQuestion});
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(QDir(outDir()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(CreatorBuild, InstallOnADesktopWithoutXScreenSaverStartsTheWatcherAndSaysSoInSpanish)
{
    // PATH is prefixed with the watcher's folder so install finds it, and restored right after
    // each install so later code sees the old value.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray(NUVIRA_IDLE_DIR) + ":" + path);
    // The fake desktop reports a Wayland session, whose desktop name the message then mentions.
    desktop.sessionAnswer.display = DesktopSession::Display::Wayland;
    desktop.sessionAnswer.desktop = "GNOME";
    TSaverForm &w = open();
    addSources({picture("a.jpg", Qt::red)});
    checkEffect(0);
    setOutputFolder(outDir());
    build();
    messages.calls.clear();
    w.mnuInstall->trigger();
    qputenv("PATH", path);
    // Install starts the watcher with --replace as its first argument and opens no screensaver
    // settings.
    ASSERT_EQ(process.calls.size(), 1u);
    EXPECT_TRUE(process.calls[0].program.endsWith("/nuvira-idle"));
    EXPECT_EQ(process.calls[0].arguments.first(), "--replace");
    EXPECT_EQ(desktop.settingsOpened, 0) << "xscreensaver's settings mean nothing here";
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_TRUE(messages.calls[0].text.startsWith("Listo: el protector de pantalla aparecerá"))
        << messages.calls[0].text.toStdString();
    EXPECT_TRUE(messages.calls[0].text.contains("GNOME apaga y bloquea"));
    EXPECT_EQ(messages.calls[0].icon, MsgIcon::Information);

    // Without the watcher the creator says why, in Spanish, and starts nothing.
    qputenv("PATH", "/nonexistent");
    messages.calls.clear();
    w.mnuInstall->trigger();
    qputenv("PATH", path);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text,
              "No se pudo instalar el protector de pantalla: nuvira-idle, which shows the saver "
              "on this desktop, is not installed");
    EXPECT_EQ(process.calls.size(), 1u);
}
