// The creator's window: start-up state, navigation, the type switch, the project file
// and its close check, the file lists and the effect list with its preview.
#include "CreatorFixture.h"

#include "creator/ErrorTexts.h"

#include "effects/ImageShow.h"
#include "media/FlashPlayer.h"
#include "media/MediaPlayer.h"
#include "package/PackageFormat.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtMath>

namespace {

// Returns the index of the one checked page item in the menu, -1 when none is checked and -2 when
// more than one is. A single mark therefore yields a valid page index, while a double mark can
// never pass as one. For example, with items 0 and 3 checked, the loop returns -2 on reaching item
// 3.
int checkedGoToItem(const TSaverForm &w)
{
    // Starting at -1 means a menu where nothing is checked falls through the loop and reports -1.
    int found = -1;
    for (int i = 0; i < PageCount; ++i)
        if (w.goToItems[i]->isChecked()) {
            // Returning at the second checked item, instead of keeping the last, means two marks
            // can never look like one valid page.
            if (found >= 0) return -2; // more than one mark
            found = i;
        }
    return found;
}

// Reads the pixel at the middle of the label's current pixmap. For the 167 x 135 source preview
// that is pixel (83, 67). Reading the middle rather than a corner avoids the black borders that
// the previews add around a picture of another shape.
QColor centreColour(const QLabel *label)
{
    const QImage image = label->pixmap().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Each channel may differ by less than 40, which absorbs JPEG loss and scaling blur. For example,
// (230, 20, 10) counts as near red because 25, 20 and 10 are all below 40, while (200, 0, 0) does
// not because 55 is too far off.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// Counts the right-button presses that reach a widget.
class PressCounter : public QObject {
public:
    // Running tallies of presses. right counts presses of the right button, and left counts
    // presses of any other button.
    int right = 0, left = 0;
    // Returning false lets every event go on to the watched widget, so counting never changes what
    // the widget itself receives.
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Only presses are counted, not releases, so one full click adds exactly one to a tally.
        if (e->type() == QEvent::MouseButtonPress) {
            const auto *m = static_cast<QMouseEvent *>(e);
            (m->button() == Qt::RightButton ? right : left)++;
        }
        return false;
    }
};

// The line a list shows as selected, -1 for none.
int selectedRow(const TSaverForm &w)
{
    // Reads the selection model's highlighted rows rather than currentRow, so the check sees what
    // the list actually shows. Anything other than exactly one highlighted row yields -1, so an
    // empty selection or a multi-selection fails the comparison.
    const auto rows = w.lbSourcefiles->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows[0].row() : -1;
}

using CreatorWindow = CreatorFixture;

} // namespace

// Checks that start-up sets its fixed start values and writes them over a project file left by an
// earlier run.
TEST_F(CreatorWindow, StartsOnTheTypePageWithTheStartValuesAndWritesThemToTheProjectFile)
{
    // What an earlier run left is overwritten.
    QDir().mkpath(home.path() + "/config/nuvira");
    // Stale values are planted first: Flash type, 8 files and a 30-second delay. Start-up must
    // replace them with pic, 0 and 5, as checked at the end of the test.
    PrivateProfile::writeString(projectPath(), "saverType", "type", "fla");
    PrivateProfile::writeInteger(projectPath(), "dataFiles", "filenum", 8);
    PrivateProfile::writeInteger(projectPath(), "myOptions", "DelayTime", 30);

    // Creating the window is what writes the project file, so these values are already on disk
    // when open() returns.
    TSaverForm &w = open();
    // The client area of 448 x 338 lies below the menu bar; the frame offers no maximize.
    EXPECT_EQ(w.centralWidget()->geometry(), QRect(0, w.menuBar()->height(), 448, 338));
    // The whole window is therefore 338 plus the menu bar's height tall, with nothing else in the
    // frame.
    EXPECT_EQ(w.size(), QSize(448, 338 + w.menuBar()->height()));
    EXPECT_GT(w.menuBar()->height(), 0);
    // Equal minimum and maximum sizes fix the window's size, so it cannot be resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The application name set in main ends in a space, which is why two spaces appear before the
    // bracket.
    EXPECT_EQ(w.windowTitle(), "NUVIRA  [ 1.0. Version ]");
    EXPECT_FALSE(w.windowIcon().pixmap(32, 32).isNull());
    // Six wizard pages. The page constants such as PageType and PageBuild index these tabs.
    EXPECT_EQ(w.scPageWiz->count(), 6);
    const QStringList tabs{"Tipo", "Archivos", "Sonidos", "Opciones", "Efectos", "Crear ScreenSaver"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(w.scPageWiz->tabText(i), tabs[i]);
    // The wizard opens on the first page, and the menu mark at index 0 agrees with it.
    EXPECT_EQ(w.scPageWiz->currentIndex(), PageType);
    EXPECT_EQ(checkedGoToItem(w), 0);
    EXPECT_TRUE(w.scRdoPicType->isChecked());
    EXPECT_FALSE(w.scRdoFlaType->isChecked());
    EXPECT_EQ(w.saverType(), SaverType::Pictures);
    // At start-up no quit item is chosen (-1), yet the rule already reads 1, the same rule that
    // picture type's choice 0 gives. After any choice, the rule is the choice plus one.
    EXPECT_EQ(w.quitChoice(), -1);
    EXPECT_EQ(w.quitRule(), 1);
    EXPECT_EQ(w.delaySeconds(), 5);
    // The test program's folder is expected as the default, with a trailing slash. This is the
    // case where DefaultOutputFolder keeps a writable, non-system folder.
    EXPECT_EQ(w.edtOutPath->text(), QCoreApplication::applicationDirPath() + "/");
    EXPECT_EQ(w.outputFolder(), w.edtOutPath->text());
    EXPECT_EQ(w.outputName(), "");
    EXPECT_EQ(w.outputKind(), 0);
    // The effect list is filled in the constructor with all 103 lines, none of them checked.
    EXPECT_EQ(w.lbx_effects->count(), 103);
    EXPECT_TRUE(w.enabledEffects().isEmpty());
    EXPECT_EQ(w.projectFile(), "temp.smp");
    EXPECT_FALSE(w.built());
    EXPECT_EQ(w.lastBuiltFile(), "");
    // The effect preview walk starts at the first source picture.
    EXPECT_EQ(w.previewIndex(), 0);
    EXPECT_TRUE(messages.calls.empty());

    // These read the file back through PrivateProfile, the same reader the window uses.
    EXPECT_EQ(readProject("saverType", "type"), "pic");
    // "0" replaces the 8 planted above: the start-up write covers the count key as well.
    EXPECT_EQ(readProject("dataFiles", "filenum"), "0");
    EXPECT_EQ(readProject("musicFiles", "musicnum"), "0");
    // The quit mode stored is the unchosen -1, not the rule 1.
    EXPECT_EQ(readProject("myOptions", "quitMode"), "-1");
    EXPECT_EQ(readProject("myOptions", "DelayTime"), "5");
    EXPECT_EQ(readProject("myBuild", "OutPath"), w.edtOutPath->text());
    EXPECT_EQ(readProject("myBuild", "OutFileName"), "");
    EXPECT_EQ(readProject("myBuild", "OutType"), "0");
}

// Checks the texts, sizes and captions that the window gives its buttons, menus, groups and
// previews.
TEST_F(CreatorWindow, HintsAndMenusCarryTheirCaptions)
{
    TSaverForm &w = open();
    // There are five next buttons, for pages 0 to 4; the build page has none.
    const QStringList hints{"Ir a añadir Archivos...", "Ir a añadir Música...", "Ir a Opciones del ScreenSaver...",
                            "Ir a los Efectos...", "Ir a Construir el ScreenSaver..."};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w.nextButtons[i]->toolTip(), hints[i]);
        // Every next button has the same fixed size of 81 x 25.
        EXPECT_EQ(w.nextButtons[i]->size(), QSize(81, 25));
        // A next button must either have no caption at all or show only its icon.
        EXPECT_TRUE(w.nextButtons[i]->text().isEmpty() ||
                    w.nextButtons[i]->toolButtonStyle() == Qt::ToolButtonIconOnly);
    }
    // The & in these captions marks the keyboard mnemonic letter, so the captions keep it.
    EXPECT_EQ(w.mnuBuild->text(), "&Generar el ScreenSaver");
    EXPECT_EQ(w.mnuInstall->text(), "&Instalarlo");
    EXPECT_EQ(w.mnuPreview->text(), "&Visualizar Protector de pantalla");
    // There is one menu item per page, six in all, in the same order as the tabs.
    const QStringList items{"Tipo de Protector de Pantalla",          "Añadir Archivos (Imagenes o Películas Flash)",
                            "Agregar &Sonidos (Solo a las Imágenes)", "Opciones",
                            "&Efectos ( Solo a las Imagenes )",       "&Construir el Protector de Pantalla"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(w.goToItems[i]->text(), items[i]);
    EXPECT_EQ(w.scButton1->toolTip(), "Agregar Archivos");
    EXPECT_EQ(w.scButton2->toolTip(), "Quitar Elemento Seleccionado.");
    EXPECT_EQ(w.scButton5->toolTip(), "Agrega nuevo sonido");
    EXPECT_EQ(w.scButton6->toolTip(), "Quitar sonido seleccionado.");
    // The leading and trailing spaces are part of the captions and are compared exactly.
    EXPECT_EQ(w.SpeedButton6->text(), "  &Play  ");
    EXPECT_EQ(w.SpeedButton7->text(), "  &Parar ");
    EXPECT_EQ(w.RdoGpQuitMode->title(), "Cerrar ScreenSaver Cuando:");
    EXPECT_EQ(w.RdoGpOutType->title(), " Tipo de Archivo - ScreenSaver o Ejecutable ");
    // The two source previews differ by one pixel in each direction. Later tests show the Flash
    // preview at 0 x 0 for pictures and at 167 x 136 once a movie is shown.
    EXPECT_EQ(w.imgpreview->size(), QSize(167, 135));
    EXPECT_EQ(w.swfPreview->size(), QSize(168, 136));
    EXPECT_EQ(w.pnl_effectpre->size(), QSize(185, 161));
}

// Checks that the three ways of changing page (menu item, next button and the tab itself) all move
// the single menu mark with them.
TEST_F(CreatorWindow, MenuAndNextButtonsMoveTheMark)
{
    TSaverForm &w = open();
    // Triggering the menu item both switches the page and moves the mark onto it.
    w.goToItems[PageEffects]->trigger();
    EXPECT_EQ(w.scPageWiz->currentIndex(), PageEffects);
    EXPECT_EQ(checkedGoToItem(w), PageEffects);
    // Next button i leads to page i + 1, so the Effects page's button opens the build page.
    QTest::mouseClick(w.nextButtons[PageEffects], Qt::LeftButton);
    EXPECT_EQ(w.scPageWiz->currentIndex(), PageBuild);
    EXPECT_EQ(checkedGoToItem(w), PageBuild);
    // Setting the index directly takes the tab-change path, which must also update the mark.
    w.scPageWiz->setCurrentIndex(PageFiles); // a tab chosen by the user
    EXPECT_EQ(checkedGoToItem(w), PageFiles);
    QTest::mouseClick(w.nextButtons[PageFiles], Qt::LeftButton);
    EXPECT_EQ(w.scPageWiz->currentIndex(), PageSounds);
    EXPECT_TRUE(messages.calls.empty());
}

// Checks that switching the saver type sets that type's quit choice and rule, and leaves both file
// lists as they are.
TEST_F(CreatorWindow, TypeSwitchesSetTheirQuitRuleAndKeepTheLists)
{
    TSaverForm &w = open();
    addSources({picture("a.jpg", Qt::red)});
    // The music line is added straight to the list, with no dialog and no real file, since only
    // the count is checked.
    w.lbMusicFiles->addItem(home.path() + "/media/tune.wav");

    // The click is placed 8 pixels from the left edge, on the radio's indicator, half-way down.
    QTest::mouseClick(w.scRdoFlaType, Qt::LeftButton, {}, QPoint(8, w.scRdoFlaType->height() / 2));
    EXPECT_EQ(w.saverType(), SaverType::Flash);
    // Flash sets choice 2 and therefore rule 3. It also disables adding music and hides the
    // interval group.
    EXPECT_EQ(w.quitChoice(), 2);
    EXPECT_EQ(w.quitRule(), 3);
    EXPECT_FALSE(w.scButton5->isEnabled());
    EXPECT_TRUE(w.grpInterval->isHidden());
    // Neither list is emptied by the switch, even though Flash takes no music.
    EXPECT_EQ(w.sourceFiles().size(), 1);
    EXPECT_EQ(w.musicFiles().size(), 1);

    // A rule the user chose is replaced by the type's default at the next switch.
    w.quitModeButtons->button(3)->click();
    EXPECT_EQ(w.quitRule(), 4);
    // Clicking an already checked radio button changes nothing, so the user's choice 3 stays
    // instead of returning to Flash's 2.
    QTest::mouseClick(w.scRdoFlaType, Qt::LeftButton, {},
                      QPoint(8, w.scRdoFlaType->height() / 2)); // already checked: nothing happens
    EXPECT_EQ(w.quitChoice(), 3);
    // Going back to pictures resets the choice to 0 and the rule to 1, and brings the music button
    // and the interval group back.
    QTest::mouseClick(w.scRdoPicType, Qt::LeftButton, {}, QPoint(8, w.scRdoPicType->height() / 2));
    EXPECT_EQ(w.saverType(), SaverType::Pictures);
    EXPECT_EQ(w.quitChoice(), 0);
    EXPECT_EQ(w.quitRule(), 1);
    EXPECT_TRUE(w.scButton5->isEnabled());
    EXPECT_FALSE(w.grpInterval->isHidden());
    EXPECT_EQ(w.sourceFiles().size(), 1);
    EXPECT_EQ(w.musicFiles().size(), 1);

    // Every item of the group sets its own rule.
    for (int i = 4; i >= 0; --i) {
        w.quitModeButtons->button(i)->click();
        EXPECT_EQ(w.quitRule(), i + 1);
    }
}

// Checks that a Flash saver refuses the sounds page, whichever way it is reached, and lands on
// Options instead.
TEST_F(CreatorWindow, FlashRefusesTheSoundsPageAndMarksOptions)
{
    TSaverForm &w = open();
    w.scRdoFlaType->click();
    // Reaching Sounds from the menu shows one message and moves both the page and the mark on to
    // Options.
    w.goToItems[PageSounds]->trigger();
    EXPECT_EQ(messages.texts(), QStringList{"En Flash no se puede poner sonidos ."});
    // The message uses the application name as its caption and offers only an OK button.
    EXPECT_EQ(messages.calls[0].caption, "NUVIRA ");
    EXPECT_EQ(messages.calls[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(w.scPageWiz->currentIndex(), PageOptions);
    EXPECT_EQ(checkedGoToItem(w), PageOptions);

    // This goes to the files page first, so that its next button leads to Sounds again and
    // triggers a second refusal.
    w.SelectFiles1_oldClick();
    QTest::mouseClick(w.nextButtons[PageFiles], Qt::LeftButton);
    EXPECT_EQ(messages.calls.size(), 2u);
    EXPECT_EQ(w.scPageWiz->currentIndex(), PageOptions);
    EXPECT_EQ(checkedGoToItem(w), PageOptions);

    // Even a direct tab change is refused: a third message, and the page ends on Options.
    w.scPageWiz->setCurrentIndex(PageSounds); // the tab itself
    EXPECT_EQ(messages.calls.size(), 3u);
    EXPECT_EQ(w.scPageWiz->currentIndex(), PageOptions);
}

// Checks that right-button presses are stopped before they reach the Flash preview, while the
// source list still receives them.
TEST_F(CreatorWindow, RightButtonNeverReachesTheFlashPreview)
{
    TSaverForm &w = open();
    PressCounter flash, list;
    // Both filters only count presses and never consume them, so they show which presses reached
    // each widget.
    w.swfPreview->installEventFilter(&flash);
    w.lbSourcefiles->viewport()->installEventFilter(&list);
    w.scRdoFlaType->click();
    // The Flash preview is given a real size so that the presses at (10, 10) fall inside it.
    w.swfPreview->resize(167, 136);
    QTest::mousePress(w.swfPreview, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(w.swfPreview, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mousePress(w.swfPreview, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(w.swfPreview, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mousePress(w.lbSourcefiles->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    // The left press reaches the preview but the right one does not, while the list's right press
    // does. So only the Flash preview is shielded from the right button.
    EXPECT_EQ(flash.right, 0);
    EXPECT_EQ(flash.left, 1);
    EXPECT_EQ(list.right, 1);
}

// --- the project file and the close check ---------------------------------------------

TEST_F(CreatorWindow, ClosingStraightAfterStartUpAsksNothing)
{
    // Checks that closing at once after start-up asks nothing, because the project file still
    // matches the window.
    TSaverForm &w = open();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(messages.calls.empty());
    // unchanged() reports that the window and its project file still agree.
    EXPECT_TRUE(w.unchanged());
}

// Checks that closing after a change asks one question, and that answering Yes writes the current
// settings.
TEST_F(CreatorWindow, ClosingAfterChoosingFlashAsksAndYesWritesTheSettings)
{
    TSaverForm &w = open();
    w.scRdoFlaType->click();
    w.edtOutputName->setText("Playa");
    // The scripted message service answers the next question with Yes.
    messages.answers.push_back(MsgAnswer::Yes);
    EXPECT_TRUE(w.close());
    ASSERT_EQ(messages.calls.size(), 1u);
    // The question's text and caption are compared as the exact strings the window passes. The
    // caption differs from the application name used by the other messages.
    EXPECT_EQ(messages.calls[0].text, "Está deshabilitada esta función.");
    EXPECT_EQ(messages.calls[0].caption, "°qet°");
    EXPECT_EQ(messages.calls[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages.calls[0].buttons, MsgButtons::YesNo);
    // The Flash choice makes the window differ from the file written at start-up.
    EXPECT_FALSE(w.unchanged());
    // Yes writes the Flash type, its quit choice 2 and the typed output name.
    EXPECT_EQ(readProject("saverType", "type"), "fla");
    EXPECT_EQ(readProject("myOptions", "quitMode"), "2");
    EXPECT_EQ(readProject("myBuild", "OutFileName"), "Playa");
}

// Checks that answering No lets the window close without writing anything.
TEST_F(CreatorWindow, AnsweringNoClosesWithoutWriting)
{
    TSaverForm &w = open();
    w.scRdoFlaType->click();
    // Only the quit choice now differs (0 against -1 in the file), and that is enough to trigger
    // the question.
    w.scRdoPicType->click(); // back to pictures: the rule is now 0, the file says -1
    messages.answers.push_back(MsgAnswer::No);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(messages.calls.size(), 1u);
    // The file still holds the start-up values, since No writes nothing.
    EXPECT_EQ(readProject("saverType", "type"), "pic");
    EXPECT_EQ(readProject("myOptions", "quitMode"), "-1");
}

// Checks that the close check compares how many files there are, not which files.
TEST_F(CreatorWindow, CloseCheckComparesCountsNotPaths)
{
    TSaverForm &w = open();
    w.lbSourcefiles->addItem("/one.jpg");
    // Writes a project with one file entry.
    w.WriteProjectFile();
    w.lbSourcefiles->item(0)->setText("/another.jpg");
    // The file is renamed but the count is still 1, so the window still matches the project file.
    EXPECT_TRUE(w.ProjectMatchesFile());
    // A file without the type key counts as Flash, which differs from pictures.
    QFile::remove(projectPath());
    EXPECT_FALSE(w.ProjectMatchesFile());
}

TEST_F(CreatorWindow, AShorterListLeavesTheKeysBeyondItsCount)
{
    TSaverForm &w = open();
    for (int i = 0; i < 8; ++i) w.lbSourcefiles->addItem(QString("/fotos/%1.jpg").arg(i));
    w.WriteProjectFile();
    // takeItem hands the line back to the caller, and delete frees it. Removing from the front
    // three times leaves /fotos/3.jpg to /fotos/7.jpg.
    for (int i = 0; i < 3; ++i) delete w.lbSourcefiles->takeItem(0);
    w.WriteProjectFile();
    // The second write sets the count to 5 and rewrites file0 to file4. file5 to file7 keep the
    // values of the first write (5, 6 and 7), because nothing removes keys beyond the count.
    EXPECT_EQ(readProject("dataFiles", "filenum"), "5");
    EXPECT_EQ(readProject("dataFiles", "file0"), "/fotos/3.jpg");
    EXPECT_EQ(readProject("dataFiles", "file4"), "/fotos/7.jpg");
    EXPECT_EQ(readProject("dataFiles", "file5"), "/fotos/5.jpg");
    EXPECT_EQ(readProject("dataFiles", "file7"), "/fotos/7.jpg");
}

TEST_F(CreatorWindow, AStartUpWriteThatFailsIsReportedAndTheWindowStillOpens)
{
    // A plain file is created where the configuration folder should be, so the project folder
    // cannot be created beneath it.
    QFile blocker(home.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/blocker"));
    TSaverForm &w = open();
    // There is exactly one message naming temp.smp, and the window is still fully built: all 103
    // effects and the title are in place.
    EXPECT_EQ(messages.texts(), QStringList{"No se puede escribir temp.smp"});
    EXPECT_EQ(w.lbx_effects->count(), 103);
    EXPECT_EQ(w.windowTitle(), "NUVIRA  [ 1.0. Version ]");
}

// Checks that when the closing write fails, the window stays open until the user answers No.
TEST_F(CreatorWindow, AClosingWriteThatFailsKeepsTheWindowOpenUntilNo)
{
    TSaverForm &w = open();
    w.scRdoFlaType->click();
    QFile blocker(home.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/blocker"));

    // Assigning a new list replaces any answers still queued.
    messages.answers = {MsgAnswer::Yes};
    // Yes followed by a failed write cancels the close: close() returns false and the window stays
    // visible.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    // Two messages: the question, then the write failure.
    EXPECT_EQ(messages.texts(), QStringList({"Está deshabilitada esta función.", "No se puede escribir temp.smp"}));

    // No closes without writing. Its question is the third message.
    messages.answers = {MsgAnswer::No};
    EXPECT_TRUE(w.close());
    EXPECT_EQ(messages.calls.size(), 3u);
}

// --- the source files page ---------------------------------------------------------------

TEST(OutputName, DropsFolderAndLastFourCharacters)
{
    // OutputNameFromFile drops the folder and then removes exactly four characters, whatever the
    // extension. So "beach.jpeg" becomes "beach.", ".bmp" becomes "", and "mi.salvador.swf"
    // becomes "mi.salvador".
    const std::pair<const char *, const char *> cases[] = {
        {"/fotos/beach.jpg", "beach"}, {"/fotos/beach.jpeg", "beach."},
        {"/fotos/a.gif", "a"},         {"/fotos/ab.jpg", "ab"},
        {"/fotos/.bmp", ""},           {"/f/mi.salvador.swf", "mi.salvador"}};
    for (const auto &[path, name] : cases) EXPECT_EQ(OutputNameFromFile(path), name) << path;
}

// Checks that adding sources appends them in dialog order, selects the first line and names the
// output after it.
TEST_F(CreatorWindow, AddingAppendsInDialogOrderSelectsTheFirstAndNamesTheOutput)
{
    TSaverForm &w = open();
    const QString a = picture("a.jpg", Qt::red), b = picture("b.jpg", Qt::green);
    addSources({a, b});
    // The scripted dialog records each call, with the dialog name, the filter and whether it shows
    // a picture preview.
    ASSERT_EQ(dialogs.openCalls.size(), 1u);
    EXPECT_EQ(dialogs.openCalls[0].dialogName, "dlgOpenPic");
    EXPECT_TRUE(dialogs.openCalls[0].picturePreview);
    // The filter is a list of description|pattern pairs separated by |, ending with one entry that
    // combines all four picture patterns.
    EXPECT_EQ(dialogs.openCalls[0].filter,
              "Imagenes ( JPEG )   |*.jpeg;*.jpg|Imagenes ( BMP )   |*.bmp|Imagenes ( GIF )   |*.gif|"
              "Todas l´ imagenes|*.jpeg;*.jpg;*.bmp;*.gif");
    EXPECT_EQ(w.sourceFiles(), QStringList({a, b}));
    EXPECT_EQ(w.lbSourcefiles->currentRow(), 0);
    // The output name comes from the first line: "a.jpg" minus four characters.
    EXPECT_EQ(w.outputName(), "a");
    // The list's tooltip shows the full path of the current line.
    EXPECT_EQ(w.lbSourcefiles->toolTip(), a);
    waitForPreview();
    // The decoded preview shows the red picture, read in the middle to avoid the black borders.
    EXPECT_TRUE(near(centreColour(w.imgpreview), Qt::red));
    // With pictures, the Flash preview is collapsed to 0 x 0.
    EXPECT_EQ(w.swfPreview->size(), QSize(0, 0));

    // Duplicates are added again; a cancelled dialog still reselects the first line and
    // resets the name the user typed.
    addSources({b});
    // The same file added twice takes two lines.
    EXPECT_EQ(w.sourceFiles(), QStringList({a, b, b}));
    w.lbSourcefiles->setCurrentRow(2);
    w.edtOutputName->setText("Mi nombre");
    // An empty answer stands for a cancelled dialog.
    addSources({});
    EXPECT_EQ(w.sourceFiles().size(), 3);
    // Even after a cancel, row 0 is selected again and the typed name is replaced by "a".
    EXPECT_EQ(w.lbSourcefiles->currentRow(), 0);
    EXPECT_EQ(w.outputName(), "a");
}

// Checks that a Flash saver uses the plain open dialog and shows the chosen movie in the Flash
// preview.
TEST_F(CreatorWindow, FlashMoviesComeFromThePlainDialogAndPreviewInTheFlashControl)
{
    TSaverForm &w = open();
    w.scRdoFlaType->click();
    // The movie file is never created; only the path is given to the preview.
    addSources({home.path() + "/media/movie.swf"});
    ASSERT_EQ(dialogs.openCalls.size(), 1u);
    EXPECT_EQ(dialogs.openCalls[0].dialogName, "dlgOpen");
    EXPECT_EQ(dialogs.openCalls[0].filter, "Flash (swf |*.swf");
    // The Flash preview gets its 167 x 136 size once a movie is loaded.
    EXPECT_EQ(w.swfPreview->size(), QSize(167, 136));
    EXPECT_EQ(w.swfPreview->movie(), home.path() + "/media/movie.swf");
    EXPECT_EQ(w.outputName(), "movie");
    // The movie does not exist, yet no message is shown.
    EXPECT_TRUE(messages.calls.empty()); // a movie the control cannot play reports nothing
}

// Checks which line is selected after a removal, what the path label shows, and that the output
// name is kept.
TEST_F(CreatorWindow, RemovingSelectsTheNeighbourAndSetsTheLabel)
{
    TSaverForm &w = open();
    const QString a = picture("a.jpg", Qt::red), b = picture("b.jpg", Qt::green), c = picture("c.jpg", Qt::blue);
    addSources({a, b, c});
    // Removing the last line, c, selects the line before it, b, at row 1 and previews it in green.
    w.lbSourcefiles->setCurrentRow(2);
    QTest::mouseClick(w.scButton2, Qt::LeftButton);
    EXPECT_EQ(w.sourceFiles(), QStringList({a, b}));
    EXPECT_EQ(w.lbSourcefiles->currentRow(), 1);
    // The path label shows the full path followed by ten spaces.
    EXPECT_EQ(w.lblfullname->text(), b + QString(10, ' '));
    waitForPreview();
    EXPECT_TRUE(near(centreColour(w.imgpreview), Qt::green));

    // Removing row 0 keeps row 0 selected, which is now b.
    w.lbSourcefiles->setCurrentRow(0);
    w.scButton2Click();
    EXPECT_EQ(w.sourceFiles(), QStringList({b}));
    EXPECT_EQ(w.lbSourcefiles->currentRow(), 0);
    // The name stays "a" although a.jpg is no longer in the list.
    EXPECT_EQ(w.outputName(), "a"); // a removal leaves the name alone

    // Removing the only line leaves no selection, and the label becomes three spaces.
    w.scButton2Click();
    EXPECT_TRUE(w.sourceFiles().isEmpty());
    EXPECT_EQ(w.lbSourcefiles->currentRow(), -1);
    EXPECT_EQ(w.lblfullname->text(), "   ");
    // With nothing selected, the remove button changes nothing, the label included.
    w.scButton2Click(); // nothing selected: nothing happens
    EXPECT_EQ(w.lblfullname->text(), "   ");
}

// Checks that the up and down buttons swap the current line with its neighbour and keep that file
// selected.
TEST_F(CreatorWindow, MovingSwapsWithTheNeighbourAndKeepsTheFileSelected)
{
    TSaverForm &w = open();
    // These lines are added directly and name files that do not exist.
    for (const char *p : {"/f/1.jpg", "/f/2.jpg", "/f/3.jpg"}) w.lbSourcefiles->addItem(p);
    // With the preview off, no attempt is made to read them, so no message appears.
    w.scchkPreviewSource->setChecked(false); // the paths name no pictures
    w.lbSourcefiles->setCurrentRow(0);
    // SpeedButton1 moves a line up. At row 0 there is no line above, so the list stays as it is.
    w.SpeedButton1Click(); // first line up: nothing
    EXPECT_EQ(w.sourceFiles(), QStringList({"/f/1.jpg", "/f/2.jpg", "/f/3.jpg"}));
    // SpeedButton2 moves a line down: rows 0 and 1 swap, and the selection follows /f/1.jpg to row
    // 1.
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(w.sourceFiles(), QStringList({"/f/2.jpg", "/f/1.jpg", "/f/3.jpg"}));
    EXPECT_EQ(w.lbSourcefiles->currentRow(), 1);
    // The first call moves the line from row 1 to row 2. The second finds it already last and does
    // nothing.
    w.SpeedButton2Click();
    w.SpeedButton2Click(); // last line down: nothing
    EXPECT_EQ(w.sourceFiles(), QStringList({"/f/2.jpg", "/f/3.jpg", "/f/1.jpg"}));
    EXPECT_EQ(w.lbSourcefiles->currentRow(), 2);
    EXPECT_TRUE(messages.calls.empty());

    // The music list moves with the same routine.
    w.lbMusicFiles->addItems({"/m/a.mid", "/m/b.mp3"});
    // SpeedButton4 moves the music line at row 1 up to row 0, and the selection follows it.
    w.lbMusicFiles->setCurrentRow(1);
    QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
    EXPECT_EQ(w.musicFiles(), QStringList({"/m/b.mp3", "/m/a.mid"}));
    EXPECT_EQ(w.lbMusicFiles->currentRow(), 0);
}

// Checks that turning the preview off clears both previews and silences them, and that turning it
// back on reports an unreadable picture.
TEST_F(CreatorWindow, PreviewOffLeavesThePreviewsAloneAndAnUnreadablePictureIsReported)
{
    TSaverForm &w = open();
    const QString a = picture("a.jpg", Qt::red), bad = garbage("bad.jpg");
    addSources({a});
    // Unchecking the box clears the picture and loads the "noswf" movie name into the Flash
    // preview.
    QTest::mouseClick(w.scchkPreviewSource, Qt::LeftButton, {}, QPoint(8, w.scchkPreviewSource->height() / 2));
    EXPECT_FALSE(w.scchkPreviewSource->isChecked());
    EXPECT_TRUE(w.imgpreview->pixmap().isNull());
    EXPECT_EQ(w.swfPreview->movie(), "noswf");

    // While the preview is off, selecting the unreadable file reads nothing and shows no message.
    addSources({bad});
    w.lbSourcefiles->setCurrentRow(1);
    EXPECT_TRUE(w.imgpreview->pixmap().isNull());
    EXPECT_TRUE(messages.calls.empty());

    // The effects page's box runs the same handler, which looks at this page's box.
    w.scchkPreviewSource->setChecked(true);
    // The effects-page checkbox runs the source preview handler. Since the source box is checked
    // again, that handler now reads bad.jpg.
    QTest::mouseClick(w.scchkPreviewEffect, Qt::LeftButton, {}, QPoint(8, w.scchkPreviewEffect->height() / 2));
    waitForPreview();
    // Exactly one message is expected, even though the handler runs after a box click.
    ASSERT_EQ(messages.calls.size(), 1u);
    // A short Spanish line naming the file; the decoder's own text as the details.
    EXPECT_EQ(messages.calls[0].text, "No se puede leer la imagen bad.jpg");
    // The details hold the decoder's error in Spanish, together with the file's path.
    EXPECT_TRUE(messages.calls[0].details.contains("No es un archivo JPEG")) << messages.calls[0].details.toStdString();
    EXPECT_TRUE(messages.calls[0].details.contains(bad));
    EXPECT_EQ(w.sourceFiles().size(), 2); // the file stays in the list
}

// Checks that moving the pointer over a list line shows that line's path in the page's label.
TEST_F(CreatorWindow, ThePointerOverAListShowsThePathUnderIt)
{
    TSaverForm &w = open();
    w.lbSourcefiles->addItems({"/f/uno.jpg", "/f/dos.jpg"});
    w.lbMusicFiles->addItems({"/m/tema.mp3"});
    // Switching to the files page puts the list on screen, as the pointer test needs.
    w.SelectFiles1_oldClick(); // the list must be on the screen for the pointer to reach it
    // A short wait lets the layout settle before the line rectangles are read.
    QTest::qWait(50);
    const QRect second = w.lbSourcefiles->visualItemRect(w.lbSourcefiles->item(1));
    QTest::mouseMove(w.lbSourcefiles->viewport(), second.center());
    // The source label and its tooltip both show the path followed by four spaces.
    EXPECT_EQ(w.lblfullname->text(), "/f/dos.jpg    ");
    EXPECT_EQ(w.lblfullname->toolTip(), "/f/dos.jpg    ");
    // The point (5, 180) lies below the two lines, so it hits no line and the label keeps its
    // text.
    w.lbSourcefilesMouseMove(QPoint(5, 180)); // below the last line: nothing changes
    EXPECT_EQ(w.lblfullname->text(), "/f/dos.jpg    ");
    // On the music list, the label gets ten spaces after the path but the tooltip shows the bare
    // path.
    w.lbMusicFilesMouseMove(w.lbMusicFiles->visualItemRect(w.lbMusicFiles->item(0)).center());
    EXPECT_EQ(w.lblfullnamemusic->text(), "/m/tema.mp3" + QString(10, ' '));
    EXPECT_EQ(w.lblfullnamemusic->toolTip(), "/m/tema.mp3");
}

// --- the sounds page -----------------------------------------------------------------------

TEST_F(CreatorWindow, MusicIsAddedWithItsFilterAndRemoved)
{
    // Checks that music is added through the music dialog with its own filter, and that removing
    // music updates the music label.
    TSaverForm &w = open();
    // The script hands two paths to the next open dialog.
    dialogs.openAnswers.push_back({"/m/a.mid", "/m/b.wav"});
    QTest::mouseClick(w.scButton5, Qt::LeftButton);
    ASSERT_EQ(dialogs.openCalls.size(), 1u);
    EXPECT_EQ(dialogs.openCalls[0].dialogName, "dlgOpen");
    // The first filter entry combines all four music patterns; then come midi, mp3 and wav
    // separately.
    EXPECT_EQ(dialogs.openCalls[0].filter, "Toda la musica (midi,mp3,wav)|*.midi;*.mid;*.mp3;*.wav|Musica (midi)|"
                                           "*.midi;*.mid|Musica (mp3)|*.mp3|Musica (wav)|*.wav");
    EXPECT_EQ(w.musicFiles(), QStringList({"/m/a.mid", "/m/b.wav"}));
    EXPECT_EQ(w.lbMusicFiles->currentRow(), 0);
    w.lbMusicFiles->setCurrentRow(1);
    // This call comes after the script's only answer has been used. Whatever the current row was,
    // the first line is selected again.
    w.scButton5Click(); // cancelled: the first line is selected again
    EXPECT_EQ(w.lbMusicFiles->currentRow(), 0);

    // The remove button takes out the selected row 0 (a.mid), and the label moves to b.wav with
    // ten spaces.
    QTest::mouseClick(w.scButton6, Qt::LeftButton);
    EXPECT_EQ(w.musicFiles(), QStringList({"/m/b.wav"}));
    EXPECT_EQ(w.lblfullnamemusic->text(), "/m/b.wav" + QString(10, ' '));
    // Removing the last music line leaves three spaces in the label.
    w.scButton6Click();
    EXPECT_EQ(w.lblfullnamemusic->text(), "   ");
    // Play with nothing selected, stop with nothing playing: nothing at all.
    w.SpeedButton6Click();
    w.SpeedButton7Click();
    EXPECT_TRUE(messages.calls.empty());
}

namespace {
// A WAV long enough to be still playing when looked at.
QString longWav(const QString &path)
{
    // EXPECT rather than ASSERT: a failed write is recorded, and the path is still returned to the
    // caller.
    EXPECT_TRUE(testmedia::WriteFile(path, testmedia::Wav(20000)));
    return path;
}
} // namespace

// Checks that the music preview plays only while its page is shown, and that Stop and a build
// close the player.
TEST_F(CreatorWindow, TheMusicPreviewPlaysOnItsPageAndStopsWhenThePageIsLeft)
{
    TSaverForm &w = open();
    w.lbMusicFiles->addItem(longWav(home.path() + "/media/quiet.wav"));
    // This opens the sounds page, where playing is allowed.
    w.Souns1_oldClick();
    w.lbMusicFiles->setCurrentRow(0);
    QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
    // If the play fails, the message texts are attached to the failure to show why.
    ASSERT_EQ(w.mpPreMusic->Mode(), MediaMode::Playing) << messages.texts().join("|").toStdString();
    // Removing the playing line from the list leaves the sound playing.
    w.scButton6Click(); // removing the file that plays does not stop it
    EXPECT_EQ(w.mpPreMusic->Mode(), MediaMode::Playing);
    // Setting the index to the page already shown does not count as leaving the page.
    w.scPageWiz->setCurrentIndex(PageSounds); // staying on the page
    EXPECT_EQ(w.mpPreMusic->Mode(), MediaMode::Playing);
    // Moving to Options stops the playback. The check is only "not playing", with no particular
    // mode required.
    w.Options1_oldClick();
    EXPECT_NE(w.mpPreMusic->Mode(), MediaMode::Playing);

    // Stop, and a build, close the player too.
    w.lbMusicFiles->addItem(home.path() + "/media/quiet.wav");
    w.Souns1_oldClick();
    w.lbMusicFiles->setCurrentRow(0);
    w.SpeedButton6Click();
    ASSERT_EQ(w.mpPreMusic->Mode(), MediaMode::Playing);
    // Stop closes the player completely, so its mode becomes NotOpen rather than paused.
    QTest::mouseClick(w.SpeedButton7, Qt::LeftButton);
    EXPECT_EQ(w.mpPreMusic->Mode(), MediaMode::NotOpen);
    w.SpeedButton6Click();
    ASSERT_EQ(w.mpPreMusic->Mode(), MediaMode::Playing);
    // The build closes the player before it starts. With no source files, it then ends on the
    // message checked below.
    w.mnuBuild->trigger();
    EXPECT_EQ(w.mpPreMusic->Mode(), MediaMode::NotOpen);
    // The build runs on a worker, so its message exists only once the build has ended.
    waitForBuild();
    EXPECT_TRUE(messages.texts().contains("Selecciona imagenes o un archivo Swf primero"));
}

// Checks that a sound file the player cannot open is reported and leaves the player closed.
TEST_F(CreatorWindow, AMusicFileThePlayerCannotOpenIsReported)
{
    TSaverForm &w = open();
    // Text saved under an .mp3 name gives the player something it cannot play.
    w.lbMusicFiles->addItem(garbage("noise.mp3"));
    w.lbMusicFiles->setCurrentRow(0);
    QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].caption, "NUVIRA ");
    // The text names only the file; the details must carry the player's reason.
    EXPECT_EQ(messages.calls[0].text, "No se puede reproducir el sonido noise.mp3");
    EXPECT_FALSE(messages.calls[0].details.isEmpty());
    // A failed open leaves the player at NotOpen.
    EXPECT_EQ(w.mpPreMusic->Mode(), MediaMode::NotOpen);
}

// --- the options and effects pages -------------------------------------------------------

TEST_F(CreatorWindow, TheIntervalHasNoBoundsAndAnEmptyBoxReadsZero)
{
    // Checks how the interval box reads its value: it has no bounds, and text that is not a whole
    // number reads as 0.
    TSaverForm &w = open();
    // Clearing the text gives 0.
    w.SpnDelayTime->findChild<QLineEdit *>()->clear();
    EXPECT_EQ(w.delaySeconds(), 0);
    // Stepping down from 0 gives -1, so the box has no lower bound at 0.
    w.SpnDelayTime->stepDown();
    EXPECT_EQ(w.delaySeconds(), -1);
    // 100000 is kept as set.
    w.SpnDelayTime->setValue(100000);
    EXPECT_EQ(w.delaySeconds(), 100000);
    w.SpnDelayTime->findChild<QLineEdit *>()->setText("");
    // The letter is refused as it is typed, so "4x2" becomes 42.
    QTest::keyClicks(w.SpnDelayTime->findChild<QLineEdit *>(), "4x2");
    EXPECT_EQ(w.delaySeconds(), 42); // the letter is refused
    // The point and the 5 are accepted into the text. "42.5" is then no whole number, so the value
    // read is 0.
    QTest::keyClicks(w.SpnDelayTime->findChild<QLineEdit *>(), ".5");
    EXPECT_EQ(w.SpnDelayTime->findChild<QLineEdit *>()->text(), "42.5");
    EXPECT_EQ(w.delaySeconds(), 0); // no integer
}

TEST_F(CreatorWindow, TheEffectListOffersOneHundredAndThreeNumbers)
{
    // Checks that the effect list offers 103 lines, each storing an effect number that differs
    // from its caption.
    TSaverForm &w = open();
    ASSERT_EQ(w.lbx_effects->count(), 103);
    // Pairs of caption number and stored number. Items 1 to 6 store their own number, but item 7
    // stores 8 and item 103 stores 118, so later items run ahead of their captions.
    const std::pair<int, int> stored[] = {{1, 1},   {6, 6},   {7, 8},   {8, 10},   {14, 18},
                                          {20, 28}, {25, 35}, {37, 52}, {103, 118}};
    for (const auto &[item, number] : stored) {
        // The caption counts the line's position, while Qt::UserRole holds the number the build
        // uses.
        EXPECT_EQ(w.lbx_effects->item(item - 1)->text(), QString("Efecto %1").arg(item));
        EXPECT_EQ(w.lbx_effects->item(item - 1)->data(Qt::UserRole).toInt(), number);
    }
    // Every stored number lies between 1 and 118 and is not one the package format excludes.
    for (int i = 0; i < 103; ++i) {
        const int n = w.lbx_effects->item(i)->data(Qt::UserRole).toInt();
        EXPECT_FALSE(package::IsExcludedEffect(n)) << n;
        EXPECT_TRUE(n >= 1 && n <= 118) << n;
    }
    // The build takes the stored numbers, never the captions.
    checkEffect(0);
    checkEffect(6);
    EXPECT_EQ(w.enabledEffects(), QList<int>({1, 8}));
}

TEST_F(CreatorWindow, DoubleClickTogglesTheCheckOfTheSelectedItem)
{
    // Checks that a double click toggles the check of the selected effect, both through the
    // handler and as a real double click.
    TSaverForm &w = open();
    w.lbx_effects->setCurrentRow(4);
    // Calling the handler directly toggles the current row, 4, to checked.
    w.lbx_effectsDblClick();
    EXPECT_EQ(w.lbx_effects->item(4)->checkState(), Qt::Checked);
    const QRect r = w.lbx_effects->visualItemRect(w.lbx_effects->item(4));
    // A real double click: press and release, then the double-click press and release.
    const QPoint onCaption(r.right() - 10, r.center().y());
    QTest::mouseClick(w.lbx_effects->viewport(), Qt::LeftButton, {}, onCaption);
    QTest::mouseDClick(w.lbx_effects->viewport(), Qt::LeftButton, {}, onCaption);
    QTest::mouseRelease(w.lbx_effects->viewport(), Qt::LeftButton, {}, onCaption);
    // The real double click toggles once, back to unchecked.
    EXPECT_EQ(w.lbx_effects->item(4)->checkState(), Qt::Unchecked);
}

// Checks that each effect click previews the next source picture in list order, wrapping round
// after the last.
TEST_F(CreatorWindow, EffectPreviewWalksThePicturesInListOrder)
{
    TSaverForm &w = open();
    addSources({picture("1.jpg", Qt::red), picture("2.jpg", Qt::green), picture("3.jpg", Qt::blue)});
    // With three pictures the walk wraps, so the fourth preview shows the first picture again.
    const QColor expected[] = {Qt::red, Qt::green, Qt::blue, Qt::red};
    for (int i = 0; i < 4; ++i) {
        // Clicks on the lines, "Efecto 7" first; the last click is on the line already
        // selected, which previews again.
        const int row = i == 0 ? 6 : i == 3 ? 2 : i;
        const QRect r = w.lbx_effects->visualItemRect(w.lbx_effects->item(row));
        QTest::mouseClick(w.lbx_effects->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 10, r.center().y()));
        // Each preview shows the picture at the current index and then advances it, so the index
        // after click i is (i + 1) % 3: 1, 2, 0, 1.
        EXPECT_TRUE(near(centreColour(w.Image1), expected[i])) << "preview " << i;
        EXPECT_EQ(w.previewIndex(), (i + 1) % 3);
    }
    // The picture show control stretches its picture. Its style is the stored number of row 2,
    // which is 3.
    EXPECT_TRUE(w.ImageShow1->Stretch());
    EXPECT_EQ(w.ImageShow1->Style(), 3); // the last item clicked, "Efecto 3"
    // The picture is sized to the panel's inner area.
    EXPECT_EQ(w.ImageShow1->Picture().size(), w.pnl_effectpre->contentsRect().size());
    EXPECT_TRUE(messages.calls.empty());

    // After the list shrinks below the index, the next preview starts again at the first.
    w.lbx_effects->setCurrentRow(9);
    w.lbx_effects->setCurrentRow(10);
    EXPECT_EQ(w.previewIndex(), 0);
    w.lbx_effects->setCurrentRow(11);
    EXPECT_EQ(w.previewIndex(), 1);
    w.lbSourcefiles->setCurrentRow(0);
    w.scButton2Click();
    // Two removals from row 0 leave only the blue picture, while the index is still 1.
    w.scButton2Click(); // one picture (blue) left, index 1
    w.lbx_effects->setCurrentRow(12);
    // Index 1 is beyond the one remaining picture, so the walk starts at 0, shows blue and wraps
    // back to 0.
    EXPECT_TRUE(near(centreColour(w.Image1), Qt::blue));
    EXPECT_EQ(w.previewIndex(), 0);
}

// Checks that the effect preview shows nothing and keeps its index for a Flash saver, without
// source files, or with its box off.
TEST_F(CreatorWindow, EffectPreviewStaysStillForFlashWithoutFilesOrWithThePreviewOff)
{
    TSaverForm &w = open();
    // With no source file, selecting an effect leaves the picture empty.
    w.lbx_effects->setCurrentRow(1); // no source file
    EXPECT_TRUE(w.Image1->pixmap().isNull());
    addSources({picture("1.jpg", Qt::red)});
    // With the effects box off, the preview stays empty even though a picture is listed.
    w.scchkPreviewEffect->setChecked(false);
    w.lbx_effects->setCurrentRow(2);
    EXPECT_TRUE(w.Image1->pixmap().isNull());
    w.scchkPreviewEffect->setChecked(true);
    // With the Flash type, the preview stays empty too.
    w.scRdoFlaType->click();
    w.lbx_effects->setCurrentRow(3);
    EXPECT_TRUE(w.Image1->pixmap().isNull());
    // None of the three cases moves the walk's index.
    EXPECT_EQ(w.previewIndex(), 0);
}

// Checks that the effect preview skips an unreadable picture, shows the next one and reports the
// skip only once.
TEST_F(CreatorWindow, AnUnreadablePictureIsSkippedByTheEffectPreviewAndToldOnce)
{
    TSaverForm &w = open();
    // The source preview is off, so only the effect preview reads bad.jpg.
    w.scchkPreviewSource->setChecked(false);
    const QString bad = garbage("bad.jpg");
    addSources({bad, picture("ok.jpg", Qt::red), picture("next.jpg", Qt::green)});
    // Index 0 is bad.jpg, so it is skipped and ok.jpg is shown. The index moves to 2, past the
    // picture actually shown.
    w.lbx_effects->setCurrentRow(0);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text,
              "Se salta la imagen bad.jpg, que no se puede leer; la vista previa muestra ok.jpg");
    EXPECT_EQ(messages.calls[0].details, bad);
    EXPECT_TRUE(near(centreColour(w.Image1), Qt::red));
    EXPECT_EQ(w.previewIndex(), 2);
    // The walk goes on past the end and skips the same file again, silently.
    const QColor expected[] = {Qt::green, Qt::red, Qt::green};
    for (int i = 0; i < 3; ++i) {
        w.lbx_effects->setCurrentRow(1 + i);
        EXPECT_TRUE(near(centreColour(w.Image1), expected[i])) << "preview " << i;
    }
    // After all four previews there is still only the first message.
    EXPECT_EQ(messages.calls.size(), 1u);
}

// Checks that when no picture can be read, the effect preview reports once, shows nothing and
// keeps its index.
TEST_F(CreatorWindow, WhenNoPictureCanBeReadTheEffectPreviewSaysSoOnceAndKeepsTheIndex)
{
    TSaverForm &w = open();
    w.scchkPreviewSource->setChecked(false);
    addSources({garbage("bad.jpg"), garbage("worse.jpg")});
    w.lbx_effects->setCurrentRow(0);
    ASSERT_EQ(messages.calls.size(), 1u);
    // The message names only the first file tried.
    EXPECT_EQ(messages.calls[0].text, "No se puede leer la imagen bad.jpg");
    EXPECT_EQ(w.previewIndex(), 0);
    w.lbx_effects->setCurrentRow(1);
    w.lbx_effects->setCurrentRow(2);
    EXPECT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(w.previewIndex(), 0);
    // Later selections add no message, leave the index at 0 and show no picture.
    EXPECT_TRUE(w.Image1->pixmap().isNull());
}

// Checks that the hidden mask option names its file and activates the mask only after its picture
// is clicked.
TEST_F(CreatorWindow, TheHiddenMaskOptionNamesItsFileOnlyWhenClicked)
{
    TSaverForm &w = open();
    // The group is hidden and its box is checked, yet the mask is inactive because no file is
    // named yet.
    EXPECT_TRUE(w.TeGroupBox1->isHidden());
    EXPECT_TRUE(w.chkMask->isChecked());
    EXPECT_FALSE(w.packageSettings().mask.active());
    // Clicking the picture names mask1.jpg, and the package settings now carry an active mask.
    w.imgmask1Click();
    EXPECT_EQ(w.maskFile(), "mask1.jpg");
    EXPECT_TRUE(w.packageSettings().mask.active());
    // Unchecking the box clears the name and deactivates the mask again.
    w.chkMask->setChecked(false);
    EXPECT_EQ(w.maskFile(), "");
    EXPECT_FALSE(w.packageSettings().mask.active());
}

// Checks that, once its effect has run, the picture show control ends up showing the picture over
// the panel's inner area.
TEST_F(CreatorWindow, TheEffectPreviewEndsShowingThePicture)
{
    TSaverForm &w = open();
    w.scchkPreviewSource->setChecked(false);
    addSources({picture("1.jpg", Qt::red)});
    w.lbx_effects->setCurrentRow(0);
    // The test waits up to ten seconds for the effect to finish, then a little longer so the last
    // frame is painted.
    QTRY_VERIFY_WITH_TIMEOUT(!w.ImageShow1->Busy(), 10000);
    QTest::qWait(100);
    // grab() renders the control as it is drawn, so the check sees the end of the effect rather
    // than the stored bitmap.
    const QImage shown = w.ImageShow1->grab().toImage();
    EXPECT_EQ(w.ImageShow1->size(), w.pnl_effectpre->contentsRect().size());
    EXPECT_TRUE(near(shown.pixelColor(shown.width() / 2, shown.height() / 2), Qt::red))
        << shown.pixelColor(shown.width() / 2, shown.height() / 2).name().toStdString();
}

// --- what users of photo tools expect --------------------------------------------------------

TEST_F(CreatorWindow, ADragAcrossTheListPreviewsAndRemovesTheLineWhereItEnds)
{
    // Checks that a drag across the list previews the line where the drag ends and leaves that
    // line selected for removal.
    TSaverForm &w = open();
    addSources({picture("1.jpg", Qt::red), picture("2.jpg", Qt::green), picture("3.jpg", Qt::blue)});
    w.SelectFiles1_oldClick();
    waitForPreview();
    QWidget *viewport = w.lbSourcefiles->viewport();
    const auto centre = [&](int row) { return w.lbSourcefiles->visualItemRect(w.lbSourcefiles->item(row)).center(); };
    // The press lands on row 2. Its preview is waited for so that it cannot finish after the later
    // ones.
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre(2));
    waitForPreview();
    for (const int row : {1, 0}) {
        // The moves are sent as events whose buttons include the left button, so the list sees a
        // drag over rows 1 and 0.
        QMouseEvent move(QEvent::MouseMove, centre(row), viewport->mapToGlobal(centre(row)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(0));
    waitForPreview();
    // The drag ends on row 0: it is the single selected line, previewed in red, with its path as
    // the tooltip.
    ASSERT_EQ(selectedRow(w), 0);
    EXPECT_TRUE(near(centreColour(w.imgpreview), Qt::red)) << centreColour(w.imgpreview).name().toStdString();
    EXPECT_EQ(w.lbSourcefiles->toolTip(), w.sourceFiles()[0]);
    // Removing then takes out 1.jpg, the line where the drag ended.
    QTest::mouseClick(w.scButton2, Qt::LeftButton);
    EXPECT_EQ(w.sourceFiles(), QStringList({home.path() + "/media/2.jpg", home.path() + "/media/3.jpg"}));
}

// Checks what a source line shows: the file name, the path as its hint and a small picture in
// proportion, with no picture for an unreadable file.
TEST_F(CreatorWindow, ListLinesShowTheFileNameWithThePathAsHintAndASmallPicture)
{
    TSaverForm &w = open();
    // 30 x 60 is taller than wide and 80 x 20 is wider than tall, so each small picture is limited
    // by a different side.
    const QString a = picture("alto.jpg", Qt::red, 30, 60), b = picture("ancho.jpg", Qt::green, 80, 20);
    const QString bad = garbage("roto.jpg");
    addSources({a, b, bad});
    const QStringList names{"alto.jpg", "ancho.jpg", "roto.jpg"}, paths{a, b, bad};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.lbSourcefiles->item(i)->text(), names[i]);
        EXPECT_EQ(w.lbSourcefiles->item(i)->toolTip(), paths[i]);
    }
    // The lines show names, but sourceFiles() still returns the full paths.
    EXPECT_EQ(w.sourceFiles(), paths); // the project and the build keep the full paths
    EXPECT_EQ(w.lbSourcefiles->toolTip(), a);

    // The small pictures come from a worker, in proportion; a file that cannot be read
    // keeps its name alone and reports nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!w.thumbnailsPending(), 10000);
    const QSize box = w.lbSourcefiles->iconSize();
    const QSize tall = w.lbSourcefiles->item(0)->icon().pixmap(box).deviceIndependentSize().toSize();
    const QSize wide = w.lbSourcefiles->item(1)->icon().pixmap(box).deviceIndependentSize().toSize();
    // The tall picture fills the box's height and is narrower than it is high; the wide one fills
    // the width.
    EXPECT_EQ(tall.height(), box.height());
    EXPECT_LT(tall.width(), tall.height());
    EXPECT_EQ(wide.width(), box.width());
    EXPECT_LT(wide.height(), wide.width());
    // roto.jpg gets no picture and causes no message.
    EXPECT_TRUE(w.lbSourcefiles->item(2)->icon().isNull());
    EXPECT_TRUE(messages.calls.empty()) << messages.texts().join("|").toStdString();

    // A move carries the name, the hint and the picture with the file.
    w.lbSourcefiles->setCurrentRow(1);
    // Moving row 1 up carries its name, hint and small picture to row 0.
    w.SpeedButton1Click();
    EXPECT_EQ(w.sourceFiles(), QStringList({b, a, bad}));
    EXPECT_EQ(w.lbSourcefiles->item(0)->text(), "ancho.jpg");
    EXPECT_EQ(w.lbSourcefiles->item(0)->toolTip(), b);
    EXPECT_EQ(w.lbSourcefiles->item(0)->icon().pixmap(box).deviceIndependentSize().toSize(), wide);
    EXPECT_EQ(w.lbSourcefiles->item(1)->text(), "alto.jpg");

    // Music lines show names too.
    dialogs.openAnswers.push_back({"/m/a.mid", "/m/b.wav"});
    w.scButton5Click();
    EXPECT_EQ(w.lbMusicFiles->item(1)->text(), "b.wav");
    EXPECT_EQ(w.lbMusicFiles->item(1)->toolTip(), "/m/b.wav");
    EXPECT_EQ(w.musicFiles(), QStringList({"/m/a.mid", "/m/b.wav"}));
}

namespace {
// The width and height of the red area through the middle of a preview.
QSizeF redArea(const QImage &shown)
{
    // near() allows for JPEG blur at the picture's edges.
    const auto red = [&](int x, int y) { return near(shown.pixelColor(x, y), Qt::red); };
    int w = 0, h = 0;
    // Counts red pixels along the middle row and the middle column. For a 60 x 120 picture in the
    // 167 x 135 box, scaled to about 67 x 135, this gives roughly 67 and 135.
    for (int x = 0; x < shown.width(); ++x) w += red(x, shown.height() / 2);
    for (int y = 0; y < shown.height(); ++y) h += red(shown.width() / 2, y);
    return QSizeF(w, h);
}
} // namespace

// Checks that all three previews keep the picture's proportions and centre it on black.
TEST_F(CreatorWindow, BothPreviewsKeepThePicturesProportionsCentredOnBlack)
{
    const struct {
        const char *name;
        QSize size;
    } cases[] = {{"retrato.jpg", {60, 120}}, {"paisaje.jpg", {240, 60}}, {"cuadrada.jpg", {100, 100}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each shape, reset at the end of the loop.
        TSaverForm &w = open();
        addSources({picture(c.name, Qt::red, c.size.width(), c.size.height())});
        waitForPreview();
        w.lbx_effects->setCurrentRow(0);
        // The three images compared: the source preview, the effect label and the picture show
        // control's bitmap.
        const QImage shown[] = {w.imgpreview->pixmap().toImage(), w.Image1->pixmap().toImage(),
                                w.ImageShow1->Picture()};
        for (const QImage &image : shown) {
            ASSERT_FALSE(image.isNull());
            const QSizeF area = redArea(image);
            const double aspect = double(c.size.width()) / c.size.height();
            // The red area's width over its height must be within 8% of the picture's own ratio.
            // For 240 x 60 that means 4 ± 0.32.
            EXPECT_NEAR(area.width() / area.height(), aspect, 0.08 * aspect) << area.width() << " x " << area.height();
            // Black around it on the sides the picture does not reach, evenly.
            const QColor corner = image.pixelColor(1, 1),
                         other = image.pixelColor(image.width() - 2, image.height() - 2);
            EXPECT_TRUE(near(corner, Qt::black)) << corner.name().toStdString();
            EXPECT_TRUE(near(other, Qt::black)) << other.name().toStdString();
            EXPECT_TRUE(near(image.pixelColor(image.width() / 2, image.height() / 2), Qt::red));
        }
        // Resetting destroys the window before the next iteration opens a new one.
        window.reset();
    }
}

// Also run at QT_SCALE_FACTOR=2 (see CMakeLists.txt).
TEST_F(CreatorWindow, PreviewsAreDrawnAtTheScreensDevicePixels)
{
    // Checks that the previews and small pictures are drawn at the screen's device pixels rather
    // than at logical size.
    TSaverForm &w = open();
    addSources({picture("foto.jpg", Qt::red, 1200, 800)});
    waitForPreview();
    w.lbx_effects->setCurrentRow(0);
    const qreal ratio = w.devicePixelRatioF();
    // A logical size becomes device pixels rounded up. At a ratio of 2, the 167 x 135 preview
    // becomes 334 x 270; at a ratio of 1 it is unchanged.
    const auto devicePixels = [ratio](QSize s) { return QSize(qCeil(s.width() * ratio), qCeil(s.height() * ratio)); };
    EXPECT_EQ(w.imgpreview->pixmap().size(), devicePixels(w.imgpreview->size()));
    EXPECT_EQ(w.imgpreview->pixmap().devicePixelRatio(), ratio);
    const QSize panel = w.pnl_effectpre->contentsRect().size();
    EXPECT_EQ(w.Image1->pixmap().size(), devicePixels(panel));
    EXPECT_EQ(w.Image1->pixmap().devicePixelRatio(), ratio);
    // The picture show control takes the same bitmap, and stays the panel's size.
    EXPECT_EQ(w.ImageShow1->Picture().size(), devicePixels(panel));
    EXPECT_EQ(w.ImageShow1->Picture().devicePixelRatio(), ratio);
    EXPECT_EQ(w.ImageShow1->size(), panel);
    QTRY_VERIFY_WITH_TIMEOUT(!w.thumbnailsPending(), 10000);
    // The small picture is asked for at the window's ratio, and its width must be the icon width
    // scaled and rounded up.
    const QPixmap small = w.lbSourcefiles->item(0)->icon().pixmap(w.lbSourcefiles->iconSize(), ratio);
    EXPECT_EQ(small.devicePixelRatio(), ratio);
    EXPECT_EQ(small.width(), qCeil(w.lbSourcefiles->iconSize().width() * ratio));
}

// Checks that the Delete key removes the selected file of whichever list has focus, just as the
// remove buttons do.
TEST_F(CreatorWindow, DeleteRemovesTheSelectedFileOfEitherList)
{
    TSaverForm &w = open();
    const QString a = picture("a.jpg", Qt::red), b = picture("b.jpg", Qt::green), c = picture("c.jpg", Qt::blue);
    addSources({a, b, c});
    w.SelectFiles1_oldClick();
    // The window must be active for the key press to reach the focused list.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.lbSourcefiles->setFocus();
    w.lbSourcefiles->setCurrentRow(2);
    // Delete on row 2 removes c and selects and previews b at row 1.
    QTest::keyClick(w.lbSourcefiles, Qt::Key_Delete);
    EXPECT_EQ(w.sourceFiles(), QStringList({a, b}));
    EXPECT_EQ(selectedRow(w), 1); // as "Quitar" leaves it: the neighbour selected and previewed
    EXPECT_EQ(w.lblfullname->text(), b + QString(10, ' '));
    waitForPreview();
    EXPECT_TRUE(near(centreColour(w.imgpreview), Qt::green));

    dialogs.openAnswers.push_back({"/m/a.mid", "/m/b.wav"});
    w.scButton5Click();
    w.Souns1_oldClick();
    w.lbMusicFiles->setFocus();
    // Delete in the music list removes its current line, a.mid, and leaves the source list alone.
    QTest::keyClick(w.lbMusicFiles, Qt::Key_Delete);
    EXPECT_EQ(w.musicFiles(), QStringList({"/m/b.wav"}));
    EXPECT_EQ(w.sourceFiles().size(), 2); // the other list is left alone
    EXPECT_TRUE(messages.calls.empty());
}

// Checks that the play button stays pressed while the music plays, and that a second click, Stop,
// or the music's end lets it up.
TEST_F(CreatorWindow, PlayStaysDownWhileTheMusicPlaysAndASecondClickStopsIt)
{
    TSaverForm &w = open();
    const QString song = longWav(home.path() + "/media/quiet.wav");
    const QString shortOne = home.path() + "/media/short.wav";
    ASSERT_TRUE(testmedia::WriteFile(shortOne, testmedia::Wav(300)));
    // The music is added directly, without a dialog, and the longer file comes first.
    w.addMusicFiles({song, shortOne});
    w.Souns1_oldClick();
    EXPECT_FALSE(w.SpeedButton6->isChecked());
    // Play takes the first line, quiet.wav, as the tooltip check shows.
    QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
    ASSERT_EQ(w.mpPreMusic->Mode(), MediaMode::Playing) << messages.texts().join("|").toStdString();
    EXPECT_TRUE(w.SpeedButton6->isChecked());
    // The tooltip names the playing file while the caption stays the same.
    EXPECT_TRUE(w.SpeedButton6->toolTip().contains("quiet.wav"));
    EXPECT_EQ(w.SpeedButton6->text(), "  &Play  ");
    // A second click on the pressed button closes the player.
    QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
    EXPECT_EQ(w.mpPreMusic->Mode(), MediaMode::NotOpen);
    EXPECT_FALSE(w.SpeedButton6->isChecked());

    // "Parar" and leaving the page let it up too; a file that ends lets it up by itself.
    QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
    EXPECT_TRUE(w.SpeedButton6->isChecked());
    QTest::mouseClick(w.SpeedButton7, Qt::LeftButton);
    EXPECT_FALSE(w.SpeedButton6->isChecked());
    // The short file ends by itself within five seconds, and the button comes up without a click.
    w.lbMusicFiles->setCurrentRow(1);
    QTest::mouseClick(w.SpeedButton6, Qt::LeftButton);
    EXPECT_TRUE(w.SpeedButton6->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(!w.SpeedButton6->isChecked(), 5000);
    EXPECT_TRUE(messages.calls.empty());
}

// Checks that the file dialogs and the output folder start where the user left them, across
// sessions.
TEST_F(CreatorWindow, FileDialogsAndTheOutputFolderStartWhereTheUserLeftThem)
{
    const QString photos = home.path() + "/media", sounds = home.path() + "/sonidos";
    QDir().mkpath(sounds);
    const QString tune = sounds + "/tema.wav";
    ASSERT_TRUE(testmedia::WriteFile(tune, testmedia::Wav(100)));
    {
        TSaverForm &w = open();
        // This is the default folder, the one the folder dialog starts in.
        const QString defaultOutput = w.outputFolder();
        addSources({picture("a.jpg", Qt::red)});
        dialogs.openAnswers.push_back({tune});
        w.scButton5Click();
        setOutputFolder(outDir());
        ASSERT_EQ(dialogs.openCalls.size(), 2u);
        // Neither open dialog has a remembered folder yet.
        EXPECT_EQ(dialogs.openCalls[0].startFolder, ""); // nothing remembered yet
        EXPECT_EQ(dialogs.openCalls[1].startFolder, "");
        EXPECT_EQ(dialogs.folderStarts, QStringList{defaultOutput});
        // The third dialog starts in the folder of a.jpg, which the first add remembered. The
        // cancel does not change it.
        addSources({}); // a cancelled dialog remembers nothing new
        EXPECT_EQ(dialogs.openCalls[2].startFolder, photos);
        // Resetting ends the first session.
        window.reset();
    }
    // The next session: each dialog where it was left, the output where it was chosen.
    TSaverForm &w = open();
    // The new window restores the output folder chosen in the first session.
    EXPECT_EQ(w.outputFolder(), outDir());
    addSources({});
    w.scButton5Click();
    w.BrowseOutputFolder();
    // Call 3 starts at the pictures' folder and call 4 at the sound's folder.
    EXPECT_EQ(dialogs.openCalls[3].startFolder, photos);
    EXPECT_EQ(dialogs.openCalls[4].startFolder, sounds);
    EXPECT_EQ(dialogs.folderStarts.last(), outDir());
    // Remembered in the user's configuration, not in the project file.
    EXPECT_TRUE(QFile::exists(home.path() + "/config/nuvira/creator.ini"));
    // The project file has no non-empty output folder under "folders".
    EXPECT_FALSE(PrivateProfile::Profile(projectPath()).readString("folders", "output", "").size() > 0);
    window.reset();

    // A remembered folder that has gone is forgotten: the default again.
    QDir(outDir()).removeRecursively();
    QDir(sounds).removeRecursively();
    TSaverForm &again = open();
    EXPECT_EQ(again.outputFolder(), QCoreApplication::applicationDirPath() + "/");
    again.scButton5Click();
    EXPECT_EQ(dialogs.openCalls.back().startFolder, "");
}

TEST(SpanishDetails, OurOwnAndTheSystemsEnglishTextsArePutIntoSpanish)
{
    // English error texts paired with the Spanish that SpanishDetails must give. Paths and numbers
    // pass through unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"/f/a.jpg: JPEG: the data ends before the picture does (cut short or corrupt)",
         "/f/a.jpg: JPEG: los datos terminan antes que la imagen (archivo cortado o dañado)"},
        {"/f/b.jpg: JPEG: Not a JPEG file: starts with 0x74 0x68",
         "/f/b.jpg: JPEG: No es un archivo JPEG: empieza por 0x74 0x68"},
        {"cannot open /f/c.jpg: No such file or directory",
         "no se puede abrir /f/c.jpg: No existe el archivo o el directorio"},
        {"cannot open /f/d.jpg: Permission denied", "no se puede abrir /f/d.jpg: Permiso denegado"},
        {"/f/e.jpg: cannot read /f/e.jpg: Is a directory", "/f/e.jpg: no se puede leer /f/e.jpg: Es un directorio"},
        {"cannot write /media/cd/a.scr: Read-only file system",
         "no se puede escribir /media/cd/a.scr: Sistema de archivos de solo lectura"},
        {"/f/big.jpg: picture too large: 40000 x 30000 needs 4600 MB to decode, more than the 1024 MB allowed",
         "/f/big.jpg: imagen demasiado grande: 40000 x 30000 necesita 4600 MB para decodificarse, más de los 1024 MB "
         "permitidos"},
        // A folder named like the words is no clause: it stays.
        {"/f/cannot open/x.jpg: too many scans", "/f/cannot open/x.jpg: demasiados barridos"},
        {"something nobody translated", "something nobody translated"},
    };
    // Words inside a path, such as "cannot open" as a folder name, are not translated, and a text
    // not in the table comes back unchanged.
    for (const auto &[english, spanish] : cases)
        EXPECT_EQ(SpanishDetails(english), QString::fromUtf8(spanish)) << english;
}

// Checks that a picture removed after it was added is reported in Spanish, even when the system's
// own texts are English.
TEST_F(CreatorWindow, APictureGoneSinceItWasAddedIsReportedInSpanishWhateverTheLocale)
{
    TSaverForm &w = open();
    const QString gone = picture("ida.jpg", Qt::red);
    // The preview is off while adding, so the file is first read only after it has been deleted.
    w.scchkPreviewSource->setChecked(false);
    addSources({gone});
    QFile::remove(gone);
    const QByteArray savedLanguage = qgetenv("LANGUAGE");
    // The system texts are forced into English for the read below.
    qputenv("LANGUAGE", "C"); // the system's own texts in English, as under an unset LANG
    w.scchkPreviewSource->setChecked(true);
    // After checking the box, its click handler is called as well, so that the preview runs.
    w.scchkPreviewSourceClick();
    waitForPreview();
    // The variable is restored before any ASSERT, since a failing ASSERT returns at once and would
    // skip the restore.
    qputenv("LANGUAGE", savedLanguage);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text, "No se puede leer la imagen ida.jpg");
    // Our words in Spanish; the cause as Qt's Spanish translation or our own table words it.
    const QString details = messages.calls[0].details;
    // The details must start with the Spanish clause and the path, and contain no English words
    // from the system.
    EXPECT_TRUE(details.startsWith("no se puede abrir " + gone + ": ")) << details.toStdString();
    EXPECT_FALSE(details.contains("No such file")) << details.toStdString();
    EXPECT_FALSE(details.contains("cannot")) << details.toStdString();
}
