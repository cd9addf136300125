/*
 * Builds the main window from a table of six pages, each built into its own tab with a next button
 * wired to the following page's navigation command, and then sets the starting state in
 * FormCreate. Every handler runs through guarded, which catches any exception and shows it through
 * ErrorTexts and MessageService, so an error never leaves the event loop. Navigation goes through
 * goToPage, which sets m_navigating so the tab signal does not run scPageWizClick a second time.
 * An event filter, installed on the whole application in FormCreate and removed in the destructor,
 * hands file-list events to the pages and hides right clicks from the Flash preview. closeEvent
 * stops a running build first; otherwise FormCloseQuery offers to save a changed project.
 */
#include "creator/mainUnit.h"
#include "creator/ErrorTexts.h"
#include "creator/SaverProject.h"
#include "creator/UserSettings.h"
#include "effects/ImageShow.h"
#include "media/FlashPlayer.h"
#include "platform/MessageService.h"
#include "platform/PrivateProfile.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

// The window's icon lives in the library's resources, which a static library must
// register itself.
static void initCreatorResources() { Q_INIT_RESOURCE(creator); }

TSaverForm::TSaverForm(QWidget *parent) : QMainWindow(parent)
{
    // Close and minimize, no maximize: the hints are given one by one, not the defaults.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Must run before the icon is loaded from its resource path on the next line.
    initCreatorResources();
    setWindowIcon(QIcon(QStringLiteral(":/nuvira/nuvira.png")));

    buildMenus();
    scPageWiz = new QTabWidget(this);
    scPageWiz->setObjectName(QStringLiteral("scPageWiz"));
    // Six captions in 448 pixels: tighter tabs than the style's own, no scroll arrows.
    scPageWiz->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 7px; }"));
    scPageWiz->setUsesScrollButtons(false);
    setCentralWidget(scPageWiz);
    // The client area of 448 x 338 is the pages; the menu bar comes on top of it and the
    // window keeps that size.
    scPageWiz->setFixedSize(448, 338);
    // The main window follows its layout's size, so it cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Each page, then the button to the next one at its bottom right.
    const struct {
        const char *caption;
        // A plain function pointer: the captureless lambdas in the table convert to it.
        void (*build)(TSaverForm &, QWidget *);
        const char *nextHint;
        // Null for the last page, which gets no next button.
        void (TSaverForm::*next)();
    } pages[PageCount] = {
        {"Tipo", [](TSaverForm &f, QWidget *tab) { f.buildTypePage(tab); }, "Ir a añadir Archivos...",
         &TSaverForm::SelectFiles1_oldClick},
        {"Archivos", [](TSaverForm &f, QWidget *tab) { f.buildFilesPage(tab); }, "Ir a añadir Música...",
         &TSaverForm::Souns1_oldClick},
        {"Sonidos", [](TSaverForm &f, QWidget *tab) { f.buildSoundsPage(tab); }, "Ir a Opciones del ScreenSaver...",
         &TSaverForm::Options1_oldClick},
        {"Opciones", [](TSaverForm &f, QWidget *tab) { f.buildOptionsPage(tab); }, "Ir a los Efectos...",
         &TSaverForm::Effects1_oldClick},
        {"Efectos", [](TSaverForm &f, QWidget *tab) { f.buildEffectsPage(tab); }, "Ir a Construir el ScreenSaver...",
         &TSaverForm::Build1_oldClick},
        {"Crear ScreenSaver", [](TSaverForm &f, QWidget *tab) { f.buildBuildPage(tab); }, nullptr, nullptr},
    };
    // All six tabs are added before any page is built, so the tab indices match WizardPage from
    // the start.
    QWidget *tabs[PageCount];
    for (int i = 0; i < PageCount; ++i) {
        tabs[i] = new QWidget;
        scPageWiz->addTab(tabs[i], QString::fromUtf8(pages[i].caption));
    }
    for (int i = 0; i < PageCount; ++i) {
        pages[i].build(*this, tabs[i]);
        // Runs for pages 0 to 4 only, which fits nextButtons' PageCount - 1 entries.
        if (pages[i].next)
            onSignal(addNextButton(tabs[i], i, QString::fromUtf8(pages[i].nextHint)), &QToolButton::clicked,
                     pages[i].next);
    }

    // Connected only after every tab is added and built, so the currentChanged emitted when the
    // first tab is added does not reach half-built pages.
    connect(scPageWiz, &QTabWidget::currentChanged, this, [this] {
        // A tab chosen by the user; the navigation commands run the handling themselves.
        if (!m_navigating) guarded([this] { scPageWizClick(); });
    });

    layout()->activate(); // the window takes its fixed size now, so it opens centred
    // Runs last because it reads controls such as edtOutPath and the whole project.
    FormCreate();
}

TSaverForm::~TSaverForm()
{
    // The filter was installed on the application, which would otherwise keep routing every event
    // into this window while it is being destroyed.
    qApp->removeEventFilter(this);
    if (ImageShow1) ImageShow1->Stop();
}

void TSaverForm::FormCreate()
{
    // The quit rule starts over with every window (the type follows its radio buttons).
    m_quitRule = 1;
    qApp->installEventFilter(this);
    // The default folder is set first and replaced only by a remembered folder that still exists.
    // A trailing slash is added where missing, so /home/u/out becomes /home/u/out/.
    edtOutPath->setText(DefaultOutputFolder(QCoreApplication::applicationDirPath()));
    // The folder the user chose last time, when it is still there.
    if (const QString remembered = UserSettings::folder(QStringLiteral("output")); !remembered.isEmpty())
        edtOutPath->setText(remembered.endsWith(QLatin1Char('/')) ? remembered : remembered + QLatin1Char('/'));
    // Through goToPage, so the page handling runs and the first Go-to item is marked.
    goToPage(PageType);
    // Must be set before the write below, because WriteProjectFile does nothing while the name is
    // empty.
    m_projectFile = QStringLiteral("temp.smp");
    // A refused write is reported and the window opens all the same, with the steps
    // below done.
    guarded([this] { WriteProjectFile(); });
    setWindowTitle(QStringLiteral("NUVIRA  [ 1.0. Version ]"));
    fillEffectList();
    m_previewIndex = 0;
}

void TSaverForm::showError(const ErrorMessage &message)
{
    MessageService::message(message.text, this, message.details);
}

void TSaverForm::showError(const QString &text) { MessageService::message(text, this); }

void TSaverForm::guarded(const std::function<void()> &handler)
{
    // Catches any exception and does not rethrow it, so the calling signal or event handler
    // returns normally after the message.
    try {
        handler();
    } catch (...) {
        showError(ErrorTexts::ForError(std::current_exception()));
    }
}

void TSaverForm::onToggledOn(QAbstractButton *button, const std::function<void()> &handler)
{
    connect(button, &QAbstractButton::toggled, this, [this, handler](bool on) {
        // toggled also fires when a button is unchecked. Only the switch to on runs the handler,
        // so of two exclusive radio buttons only the newly checked one acts.
        if (on) guarded(handler);
    });
}

void TSaverForm::onKeyPress(const QKeySequence &key, QWidget *widget, const std::function<void()> &handler)
{
    // The key works only while focus is in the widget or its children, and the widget, as parent,
    // owns the shortcut.
    auto *shortcut = new QShortcut(key, widget, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, handler] { guarded(handler); });
}

bool TSaverForm::fileListEvent(QEvent *event, const std::function<void(const QStringList &)> &dropped,
                               const std::function<void(const QPoint &)> &moved)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // Files are taken, anything else refused.
        auto *drop = static_cast<QDropEvent *>(event);
        // A drag without URLs is refused and consumed, so the list's own drop handling never sees
        // it.
        if (!drop->mimeData()->hasUrls()) {
            drop->ignore();
            return true;
        }
        // Accepted on enter and move as well, since a drag refused on enter is never dropped here.
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) {
            QStringList files;
            for (const QUrl &url : drop->mimeData()->urls())
                files << (url.isLocalFile() ? url.toLocalFile() : url.toString());
            // Capturing by reference is enough: guarded runs the handler at once, while files
            // still exists.
            guarded([&] { dropped(files); });
        }
        return true;
    }
    // Returns false, so the viewport still handles the move itself after the page has been told of
    // it.
    case QEvent::MouseMove: moved(static_cast<QMouseEvent *>(event)->position().toPoint()); return false;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------
// Menus and navigation

void TSaverForm::buildMenus()
{
    QMenu *saver = menuBar()->addMenu(QStringLiteral("ScreenSaver"));
    mnuBuild = saver->addAction(QStringLiteral("&Generar el ScreenSaver"));
    saver->addSeparator();
    mnuInstall = saver->addAction(QStringLiteral("&Instalarlo"));
    mnuPreview = saver->addAction(QStringLiteral("&Visualizar Protector de pantalla"));
    // The menu commands run the build page's handlers, guarded like the page buttons.
    onSignal(mnuBuild, &QAction::triggered, &TSaverForm::scButBuildClick);
    onSignal(mnuInstall, &QAction::triggered, &TSaverForm::btnSetupClick);
    onSignal(mnuPreview, &QAction::triggered, &TSaverForm::btnPreviewClick);

    QMenu *go = menuBar()->addMenu(QStringLiteral("&Ir a ..."));
    const char *items[PageCount] = {
        "Tipo de Protector de Pantalla",          "Añadir Archivos (Imagenes o Películas Flash)",
        "Agregar &Sonidos (Solo a las Imágenes)", "Opciones",
        "&Efectos ( Solo a las Imagenes )",       "&Construir el Protector de Pantalla"};
    // In WizardPage order, so item i and command i both belong to page i.
    void (TSaverForm::*commands[PageCount])() = {&TSaverForm::SaverType1_oldClick, &TSaverForm::SelectFiles1_oldClick,
                                                 &TSaverForm::Souns1_oldClick,     &TSaverForm::Options1_oldClick,
                                                 &TSaverForm::Effects1_oldClick,   &TSaverForm::Build1_oldClick};
    for (int i = 0; i < PageCount; ++i) {
        goToItems[i] = go->addAction(QString::fromUtf8(items[i]));
        goToItems[i]->setCheckable(true);
        goToItems[i]->setChecked(i == 0);
        const auto command = commands[i];
        connect(goToItems[i], &QAction::triggered, this, [this, command, i] {
            // The mark is the page handling's business, not the item's own toggle.
            goToItems[i]->setChecked(scPageWiz->currentIndex() == i);
            guarded([this, command] { (this->*command)(); });
        });
    }
}

QToolButton *TSaverForm::addNextButton(QWidget *page, int fromPage, const QString &hint)
{
    auto *button = new QToolButton(page);
    button->setAutoRaise(true);
    button->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    button->setIconSize(QSize(32, 16));
    button->setToolTip(hint);
    // x = 448 - 8 - 81 - 4 = 355, so the 81-pixel button spans 355 to 436.
    button->setGeometry(448 - 8 - 81 - 4, 272, 81, 25);
    nextButtons[fromPage] = button;
    return button;
}

void TSaverForm::goToPage(int page)
{
    m_navigating = true;
    scPageWiz->setCurrentIndex(page);
    // setCurrentIndex emits nothing when the page is already current, so calling scPageWizClick
    // here makes the handling run exactly once either way.
    m_navigating = false;
    scPageWizClick();
}

void TSaverForm::scPageWizClick()
{
    // Leaving the sounds page stops the music preview.
    if (scPageWiz->currentIndex() != PageSounds) stopMusicPreview();
    // Flash savers have no sounds, so the sounds page is refused and the options page shown
    // instead. With Flash chosen, the next button on the files page therefore lands on Options.
    if (scRdoFlaType->isChecked() && scPageWiz->currentIndex() == PageSounds) {
        showError(ErrorTexts::NoFlashSounds());
        m_navigating = true;
        scPageWiz->setCurrentIndex(PageOptions);
        m_navigating = false;
    }
    // The Go-to marks follow the page actually shown, including after the redirect above.
    for (int i = 0; i < PageCount; ++i) goToItems[i]->setChecked(scPageWiz->currentIndex() == i);
}

void TSaverForm::SaverType1_oldClick() { goToPage(PageType); }
void TSaverForm::SelectFiles1_oldClick() { goToPage(PageFiles); }
void TSaverForm::Souns1_oldClick() { goToPage(PageSounds); }
void TSaverForm::Options1_oldClick() { goToPage(PageOptions); }
void TSaverForm::Effects1_oldClick() { goToPage(PageEffects); }
void TSaverForm::Build1_oldClick() { goToPage(PageBuild); }

bool TSaverForm::eventFilter(QObject *watched, QEvent *event)
{
    // Every event of the application comes here: those of no concern pass at once.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: break;
    // Only the seven event types above go further.
    default: return QMainWindow::eventFilter(watched, event);
    }
    // The message filter: the Flash player never gets the right button, so its menu
    // never opens.
    if (watched == swfPreview) {
        const bool rightPress =
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
            static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
        // Left clicks and moves still reach the player.
        if (rightPress || event->type() == QEvent::ContextMenu) return true;
    }
    // The first page that takes the event ends the search.
    if (sourceListEvent(watched, event) || musicListEvent(watched, event) || effectListEvent(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// The project and its file

SaverProject TSaverForm::project() const
{
    SaverProject p;
    // Neither button checked gives None here, while packageSettings, through saverType, counts
    // that case as Pictures.
    p.type = scRdoPicType->isChecked()   ? SaverProject::TypeChoice::Pictures
             : scRdoFlaType->isChecked() ? SaverProject::TypeChoice::Flash
                                         : SaverProject::TypeChoice::None;
    p.sourceFiles = sourceFiles();
    p.musicFiles = musicFiles();
    p.quitChoice = quitChoice();
    p.delaySeconds = delaySeconds();
    p.outputFolder = outputFolder();
    p.outputName = outputName();
    p.outputKind = outputKind();
    return p;
}

PackageSettings TSaverForm::packageSettings() const
{
    PackageSettings s;
    s.saverType = saverType();
    s.musicFiles = musicFiles();
    s.quitRule = quitRule();
    s.delaySeconds = delaySeconds();
    s.enabledEffects = enabledEffects();
    s.mask.checked = chkMask->isChecked();
    s.mask.maskFile = maskFile();
    s.mask.baseFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        s.screen = (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize();
    return s;
}

void TSaverForm::WriteProjectFile()
{
    // Without a project file nothing is written.
    if (m_projectFile.isEmpty()) return;
    // Every key is set in memory and the file written once.
    PrivateProfile::Profile p(m_projectFile);
    WriteProject(project(), p);
    p.save();
}

bool TSaverForm::ProjectMatchesFile()
{
    // The result is kept in m_unchanged, which FormCloseQuery reads next.
    m_unchanged = ProjectMatches(project(), PrivateProfile::Profile(m_projectFile));
    return m_unchanged;
}

bool TSaverForm::FormCloseQuery()
{
    if (m_projectFile.isEmpty()) return true;
    ProjectMatchesFile();
    // Asks only when the window differs from the file and built() is false.
    if (!m_unchanged && !built()) {
        const MsgAnswer answer =
            MessageService::box(QStringLiteral("Está deshabilitada esta función."), QStringLiteral("°qet°"),
                                MsgIcon::Question, MsgButtons::YesNo, this);
        if (answer == MsgAnswer::Yes) {
            try {
                WriteProjectFile();
            } catch (const ProfileWriteError &) {
                // The refused write keeps the window open; the next close asks again.
                showError(ErrorTexts::ForError(std::current_exception()));
                // closeEvent then ignores the close.
                return false;
            }
        }
    }
    return true;
}

void TSaverForm::closeEvent(QCloseEvent *event)
{
    if (building()) {
        // Asked once; the window closes when the build has stopped.
        event->ignore();
        // A further close while waiting for the build to stop asks nothing.
        if (m_closeAfterBuild) return;
        const MsgAnswer answer = MessageService::box(
            QString::fromUtf8("Se está construyendo el protector de pantalla. ¿Detener la construcción?"), AppTitle,
            MsgIcon::Question, MsgButtons::YesNo, this);
        // With No the build goes on and m_closeAfterBuild stays false, so the next close asks
        // again.
        if (answer == MsgAnswer::Yes) {
            m_closeAfterBuild = true;
            btnCancelBuildClick();
        }
        return;
    }
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}
