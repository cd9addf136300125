#include "creator/mainUnit.h"
#include "creator/SaverProject.h"
#include "creator/ErrorTexts.h"
#include "creator/PreviewImages.h"
#include "creator/ThumbnailLoader.h"
#include "creator/UserSettings.h"
#include "platform/Application.h"

#include "builder/BuildCommand.h"
#include "builder/BuildSaver.h"
#include "builder/Install.h"
#include "builder/PicturePreparation.h"
#include "effects/ImageShow.h"
#include "media/FlashPlayer.h"
#include "media/MediaPlayer.h"
#include "package/PackageFormat.h"
#include "platform/Desktop.h"
#include "platform/FileDialogs.h"
#include "platform/MessageService.h"
#include "platform/PrivateProfile.h"
#include "platform/Process.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMenuBar>
#include <QMouseEvent>
#include <QDropEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <memory>
#include <exception>

namespace {

const QString PictureFilter = QStringLiteral(
    "Imagenes ( JPEG )   |*.jpeg;*.jpg|Imagenes ( BMP )   |*.bmp|Imagenes ( GIF )   |*.gif|"
    "Todas l\u00b4 imagenes|*.jpeg;*.jpg;*.bmp;*.gif");
const QString FlashFilter = QStringLiteral("Flash (swf |*.swf");
const QString MusicFilter = QStringLiteral(
    "Toda la musica (midi,mp3,wav)|*.midi;*.mid;*.mp3;*.wav|Musica (midi)|*.midi;*.mid|"
    "Musica (mp3)|*.mp3|Musica (wav)|*.wav");

const QString NoFlashSounds = QStringLiteral("En Flash no se puede poner sonidos .");
const QString BuildFirst = QStringLiteral("Construye primero el protector");
const QString AppTitle = QStringLiteral("NUVIRA ");

QString outputNameMessage(OutputNameProblem problem)
{
    switch (problem) {
    case OutputNameProblem::ControlCharacters:
        return QStringLiteral("El nombre del protector de pantalla no puede contener caracteres de control");
    case OutputNameProblem::Separator:
        return QStringLiteral("El nombre del protector de pantalla no puede contener «/»: se guarda en la carpeta de destino");
    case OutputNameProblem::DotName:
        return QStringLiteral("El nombre del protector de pantalla no puede ser «.» ni «..»");
    case OutputNameProblem::None: break;
    }
    return {};
}

// Where the picture preview sits on the source files page.
const QRect PreviewRect(272, 8, 167, 135);

// The spin edit of the interval: no bounds, and a text that is no integer (an empty
// box, a lone sign, a decimal number, a number beyond the 32-bit range) reads as 0.
class DelaySpinEdit : public QSpinBox {
public:
    explicit DelaySpinEdit(QWidget *parent) : QSpinBox(parent)
    {
        setRange(INT_MIN, INT_MAX);
        setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    }

protected:
    // Digits, a sign and a decimal separator are typed freely; anything else is refused.
    QValidator::State validate(QString &text, int &) const override
    {
        static const QRegularExpression allowed(QStringLiteral("^\\s*[+-]?\\d*([.,]\\d*)?\\s*$"));
        return allowed.match(text).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
    }
    int valueFromText(const QString &text) const override
    {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        return ok ? v : 0;
    }
};

// A caption panel: a sunken frame with a text, like the wizard's header panels.
QLabel *captionPanel(QWidget *parent, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setGeometry(geometry);
    return label;
}

QToolButton *pictureButton(QWidget *parent, QStyle::StandardPixmap icon, const QString &hint,
                           const QRect &geometry)
{
    auto *button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setGeometry(geometry);
    return button;
}

// A "Vista Preeliminar" panel with its check box.
QCheckBox *previewPanel(QWidget *parent, const QRect &geometry)
{
    auto *panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(geometry);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 0, 6, 0);
    auto *check = new QCheckBox(panel);
    check->setChecked(true);
    auto *caption = new QLabel(QStringLiteral("Vista Preeliminar"), panel);
    caption->setBuddy(check);
    layout->addWidget(check);
    layout->addWidget(caption, 1);
    return check;
}

// The selected line of a single-selection list, or -1. Read from the selection, not
// from the current line: a drag across the list selects a line before it makes it
// current, and the click event comes in between.
int selectedRow(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.size() == 1 ? list->row(selected.first()) : -1;
}

// Selects a line the way the program does: no click event of the list is raised.
void selectRow(QListWidget *list, int row)
{
    const QSignalBlocker block(list);
    if (row < 0 || row >= list->count()) {
        list->setCurrentRow(-1);
        list->clearSelection();
        return;
    }
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

// The full path of a file list's line; a line that carries none is its path itself.
constexpr int PathRole = Qt::UserRole + 1;
QString itemPath(const QListWidgetItem *item)
{
    const QVariant path = item->data(PathRole);
    return path.isValid() ? path.toString() : item->text();
}

QStringList listPaths(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << itemPath(list->item(i));
    return out;
}

// A preview keeps the picture at the size it is shown, in device pixels, never a
// full-size copy of what may be a photograph of a hundred megapixels.
QPixmap previewPixmap(const QImage &fitted, qreal ratio)
{
    QPixmap pixmap = QPixmap::fromImage(fitted);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// The size of the small pictures on the source list's lines.
const QSize ThumbnailBox(24, 18);

// A picture for a preview box, decoded only as large as the box needs. A file that
// cannot be read is told in a short line naming it, with the decoder's text as details;
// an unsupported kind keeps its own message.
QImage previewPicture(const QString &path, QSize box)
{
    try {
        return LoadSourcePicture(path, box);
    } catch (const UnsupportedPicture &) {
        throw;
    } catch (const PictureError &e) {
        throw ReportedError(QStringLiteral("No se puede leer la imagen %1").arg(QFileInfo(path).fileName()),
                            SpanishDetails(QString::fromUtf8(e.what())));
    }
}

} // namespace

// The window's icon lives in the library's resources, which a static library must
// register itself.
static void initCreatorResources() { Q_INIT_RESOURCE(creator); }

bool IsSystemFolder(const QString &folder)
{
    // Where a Debian system keeps its programs, libraries and configuration (/usr and
    // /usr/local hold installed programs). /var, /srv and /home are left out: work folders
    // (a checkout under /var/lib/ci) live there.
    static const QStringList system{QStringLiteral("/bin"),   QStringLiteral("/boot"),  QStringLiteral("/dev"),
                                    QStringLiteral("/etc"),   QStringLiteral("/lib"),   QStringLiteral("/lib32"),
                                    QStringLiteral("/lib64"), QStringLiteral("/libx32"), QStringLiteral("/opt"),
                                    QStringLiteral("/proc"),  QStringLiteral("/sbin"),  QStringLiteral("/sys"),
                                    QStringLiteral("/usr")};
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
    if (path == QLatin1String("/")) return true;
    return std::any_of(system.begin(), system.end(), [&](const QString &top) {
        return path == top || path.startsWith(top + QLatin1Char('/'));
    });
}

QString DefaultOutputFolder(const QString &programFolder)
{
    const auto writableFolder = [](const QString &folder) {
        const QFileInfo info(folder);
        return !folder.isEmpty() && info.isDir() && info.isWritable();
    };
    // The creator's own folder (a build of its source) unless it is a system one: an
    // installed creator, even run by root who may write there, starts in the pictures.
    QString folder = programFolder;
    if (!writableFolder(folder) || IsSystemFolder(folder))
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!writableFolder(folder)) folder = QDir::homePath();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString OutputNameFromFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.size() > 4 ? name.left(name.size() - 4) : QString();
}

template <class F> void TSaverForm::guarded(F &&handler)
{
    RunGuarded(std::forward<F>(handler), this);
}

template <class Sender, class Signal>
void TSaverForm::onSignal(Sender *sender, Signal signal, void (TSaverForm::*handler)())
{
    connect(sender, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
}

TSaverForm::TSaverForm(QWidget *parent) : QMainWindow(parent)
{
    // Close and minimize, no maximize: the hints are given one by one, not the defaults.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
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
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    const char *captions[PageCount] = {"Tipo", "Archivos", "Sonidos", "Opciones", "Efectos", "Crear ScreenSaver"};
    QWidget *pages[PageCount];
    for (int i = 0; i < PageCount; ++i) {
        pages[i] = new QWidget;
        scPageWiz->addTab(pages[i], QString::fromUtf8(captions[i]));
    }
    buildTypePage(pages[PageType]);
    buildFilesPage(pages[PageFiles]);
    buildSoundsPage(pages[PageSounds]);
    buildOptionsPage(pages[PageOptions]);
    buildEffectsPage(pages[PageEffects]);
    buildBuildPage(pages[PageBuild]);

    connect(scPageWiz, &QTabWidget::currentChanged, this, [this] {
        scPageWizChange();
        // A tab chosen by the user; the navigation commands run the handling themselves.
        if (!m_navigating) guarded([this] { scPageWizClick(); });
    });

    layout()->activate(); // the window takes its fixed size now, so it opens centred
    FormCreate();
}

TSaverForm::~TSaverForm()
{
    if (m_previewThread) {
        m_previewThread->wait();
        delete m_previewThread;
    }
    if (m_buildThread) {
        m_cancelBuild = true;
        m_buildThread->wait();
        delete m_buildThread;
    }
    qApp->removeEventFilter(this);
    if (ImageShow1) ImageShow1->Stop();
}

void TSaverForm::FormCreate()
{
    // The quit rule starts over with every window (the type follows its radio buttons).
    m_quitRule = 1;
    qApp->installEventFilter(this);
    edtOutPath->setText(DefaultOutputFolder(QCoreApplication::applicationDirPath()));
    // The folder the user chose last time, when it is still there.
    if (const QString remembered = UserSettings::folder(QStringLiteral("output")); !remembered.isEmpty())
        edtOutPath->setText(remembered.endsWith(QLatin1Char('/')) ? remembered : remembered + QLatin1Char('/'));
    addKeys();
    goToPage(PageType);
    m_projectFile = QStringLiteral("temp.smp");
    // A refused write is reported and the window opens all the same, with the steps
    // below done.
    guarded([this] { WriteProjectFile(); });
    setWindowTitle(QStringLiteral("NUVIRA  [ 1.0. Version ]"));
    fillEffectList();
    m_previewIndex = 0;
}

// ---------------------------------------------------------------------------------------
// Window layout

void TSaverForm::buildMenus()
{
    QMenu *saver = menuBar()->addMenu(QStringLiteral("ScreenSaver"));
    mnuBuild = saver->addAction(QStringLiteral("&Generar el ScreenSaver"));
    saver->addSeparator();
    mnuInstall = saver->addAction(QStringLiteral("&Instalarlo"));
    mnuPreview = saver->addAction(QStringLiteral("&Visualizar Protector de pantalla"));
    onSignal(mnuBuild, &QAction::triggered, &TSaverForm::scButBuildClick);
    onSignal(mnuInstall, &QAction::triggered, &TSaverForm::btnSetupClick);
    onSignal(mnuPreview, &QAction::triggered, &TSaverForm::btnPreviewClick);

    QMenu *go = menuBar()->addMenu(QStringLiteral("&Ir a ..."));
    const char *items[PageCount] = {"Tipo de Protector de Pantalla",
                                    "Añadir Archivos (Imagenes o Películas Flash)",
                                    "Agregar &Sonidos (Solo a las Imágenes)",
                                    "Opciones",
                                    "&Efectos ( Solo a las Imagenes )",
                                    "&Construir el Protector de Pantalla"};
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
    button->setGeometry(448 - 8 - 81 - 4, 272, 81, 25);
    nextButtons[fromPage] = button;
    return button;
}

void TSaverForm::buildTypePage(QWidget *page)
{
    auto *header = captionPanel(page, QStringLiteral("Tipo de ScreenSaver"), QRect(8, 8, 428, 36));
    QFont f = header->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    header->setFont(f);
    header->setIndent(10);

    auto *panel = new QFrame(page);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(8, 52, 428, 110);
    scRdoPicType = new QRadioButton(QStringLiteral("Mostrar Imagenes *.jpg, *.bmp, *.gif"), panel);
    scRdoPicType->setGeometry(24, 22, 380, 24);
    scRdoFlaType = new QRadioButton(QStringLiteral("Animacion Flash  *.Swf"), panel);
    scRdoFlaType->setGeometry(24, 62, 380, 24);
    scRdoPicType->setChecked(true);
    connect(scRdoPicType, &QRadioButton::toggled, this, [this](bool on) {
        if (on) guarded([this] { scRdoPicTypeClick(); });
    });
    connect(scRdoFlaType, &QRadioButton::toggled, this, [this](bool on) {
        if (on) guarded([this] { scRdoFlaTypeClick(); });
    });

    onSignal(addNextButton(page, PageType, QStringLiteral("Ir a añadir Archivos...")),
             &QToolButton::clicked, &TSaverForm::SelectFiles1_oldClick);
}

void TSaverForm::buildFilesPage(QWidget *page)
{
    lbSourcefiles = new QListWidget(page);
    lbSourcefiles->setGeometry(8, 8, 218, 190);
    lbSourcefiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lbSourcefiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lbSourcefiles->viewport()->setMouseTracking(true);
    lbSourcefiles->viewport()->setAcceptDrops(true);
    lbSourcefiles->setIconSize(ThumbnailBox);
    m_thumbnails = new ThumbnailLoader(ThumbnailBox, this);
    connect(m_thumbnails, &ThumbnailLoader::ready, this, &TSaverForm::showThumbnail);

    scButton1 = pictureButton(page, QStyle::SP_FileDialogNewFolder, QStringLiteral("Agregar Archivos"),
                              QRect(232, 8, 32, 30));
    scButton2 = pictureButton(page, QStyle::SP_TrashIcon, QStringLiteral("Quitar Elemento Seleccionado."),
                              QRect(232, 44, 32, 30));
    SpeedButton1 = pictureButton(page, QStyle::SP_ArrowUp, QStringLiteral("Mover Hacia Arriba"), QRect(232, 96, 32, 30));
    SpeedButton2 = pictureButton(page, QStyle::SP_ArrowDown, QStringLiteral("Mover Hacia Abajo"), QRect(232, 132, 32, 30));
    SpeedButton1->setAutoRaise(true);
    SpeedButton2->setAutoRaise(true);

    auto *bevel = new QFrame(page);
    bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bevel->setGeometry(PreviewRect.adjusted(-2, -2, 2, 2));
    imgpreview = new QLabel(page);
    imgpreview->setGeometry(PreviewRect);
    imgpreview->setScaledContents(true);
    swfPreview = new FlashPlayer(page);
    swfPreview->setGeometry(PreviewRect.x(), PreviewRect.y(), 168, 136);
    scchkPreviewSource = previewPanel(page, QRect(270, 150, 171, 28));

    lblfullname = new QLabel(page);
    lblfullname->setGeometry(8, 204, 432, 18);

    onSignal(scButton1, &QToolButton::clicked, &TSaverForm::scButton1Click);
    onSignal(scButton2, &QToolButton::clicked, &TSaverForm::scButton2Click);
    onSignal(SpeedButton1, &QToolButton::clicked, &TSaverForm::SpeedButton1Click);
    onSignal(SpeedButton2, &QToolButton::clicked, &TSaverForm::SpeedButton2Click);
    onSignal(scchkPreviewSource, &QCheckBox::clicked, &TSaverForm::scchkPreviewSourceClick);
    // The list's click event: a change of the selected line by the user (mouse or keys;
    // the selection, not the current row, which a mouse press moves before it selects),
    // or a click on the line that already was selected.
    connect(lbSourcefiles, &QListWidget::itemSelectionChanged, this, [this] {
        ++m_sourceRowChanges;
        guarded([this] { lbSourcefilesClick(); });
    });
    connect(lbSourcefiles, &QListWidget::clicked, this, [this] {
        if (m_sourceRowChanges == m_sourceRowChangesAtPress) guarded([this] { lbSourcefilesClick(); });
    });

    onSignal(addNextButton(page, PageFiles, QStringLiteral("Ir a añadir Música...")),
             &QToolButton::clicked, &TSaverForm::Souns1_oldClick);
}

void TSaverForm::buildSoundsPage(QWidget *page)
{
    lbMusicFiles = new QListWidget(page);
    lbMusicFiles->setGeometry(8, 8, 262, 190);
    lbMusicFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lbMusicFiles->viewport()->setMouseTracking(true);
    lbMusicFiles->viewport()->setAcceptDrops(true);

    scButton5 = pictureButton(page, QStyle::SP_FileDialogNewFolder, QStringLiteral("Agrega nuevo sonido"),
                              QRect(276, 8, 32, 30));
    scButton6 = pictureButton(page, QStyle::SP_TrashIcon, QStringLiteral("Quitar sonido seleccionado."),
                              QRect(276, 44, 32, 30));
    SpeedButton4 = pictureButton(page, QStyle::SP_ArrowUp, QStringLiteral("Mover Hacia Arriba"), QRect(276, 96, 32, 30));
    SpeedButton5 = pictureButton(page, QStyle::SP_ArrowDown, QStringLiteral("Mover Hacia Abajo"), QRect(276, 132, 32, 30));
    SpeedButton4->setAutoRaise(true);
    SpeedButton5->setAutoRaise(true);
    SpeedButton6 = pictureButton(page, QStyle::SP_MediaPlay, QString(), QRect(320, 8, 116, 30));
    SpeedButton6->setText(QStringLiteral("  &Play  "));
    SpeedButton7 = pictureButton(page, QStyle::SP_MediaStop, QString(), QRect(320, 44, 116, 30));
    SpeedButton7->setText(QStringLiteral("  &Parar "));
    for (QToolButton *b : {SpeedButton6, SpeedButton7}) {
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    SpeedButton6->setCheckable(true); // down while the music plays
    m_playWatch = new QTimer(this);
    m_playWatch->setInterval(250);
    connect(m_playWatch, &QTimer::timeout, this, &TSaverForm::updatePlayButton);

    lblfullnamemusic = new QLabel(page);
    lblfullnamemusic->setGeometry(8, 204, 432, 18);
    mpPreMusic = new MediaPlayer(this);

    onSignal(scButton5, &QToolButton::clicked, &TSaverForm::scButton5Click);
    onSignal(scButton6, &QToolButton::clicked, &TSaverForm::scButton6Click);
    onSignal(SpeedButton4, &QToolButton::clicked, &TSaverForm::SpeedButton4Click);
    onSignal(SpeedButton5, &QToolButton::clicked, &TSaverForm::SpeedButton5Click);
    onSignal(SpeedButton6, &QToolButton::clicked, &TSaverForm::SpeedButton6Click);
    onSignal(SpeedButton7, &QToolButton::clicked, &TSaverForm::SpeedButton7Click);

    onSignal(addNextButton(page, PageSounds, QStringLiteral("Ir a Opciones del ScreenSaver...")),
             &QToolButton::clicked, &TSaverForm::Options1_oldClick);
}

void TSaverForm::buildOptionsPage(QWidget *page)
{
    grpInterval = new QGroupBox(page);
    grpInterval->setGeometry(8, 6, 428, 48);
    auto *intervalLabel = new QLabel(QStringLiteral("Intervalo entre las imagenes :"), grpInterval);
    intervalLabel->setGeometry(12, 14, 190, 22);
    SpnDelayTime = new DelaySpinEdit(grpInterval);
    SpnDelayTime->setGeometry(206, 12, 80, 26);
    SpnDelayTime->setValue(5);
    intervalLabel->setBuddy(SpnDelayTime);
    auto *seconds = new QLabel(QStringLiteral("Seg."), grpInterval);
    seconds->setGeometry(294, 14, 40, 22);

    RdoGpQuitMode = new QGroupBox(QStringLiteral("Cerrar ScreenSaver Cuando:"), page);
    RdoGpQuitMode->setGeometry(8, 60, 300, 164);
    quitModeButtons = new QButtonGroup(this);
    const char *rules[] = {"Se mueva el ratón", "Se haga click", "Se presione una tecla",
                           "Cualquiera de las 3 anteriores", "Se presionen las Teclas( Alt + F4 )"};
    for (int i = 0; i < 5; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(rules[i]), RdoGpQuitMode);
        b->setGeometry(14, 24 + 27 * i, 276, 24);
        quitModeButtons->addButton(b, i);
    }
    connect(quitModeButtons, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) guarded([this] { RdoGpQuitModeClick(); });
    });

    // The mask option: its group is never shown, so no picture gets a mask.
    TeGroupBox1 = new QGroupBox(page);
    TeGroupBox1->setGeometry(314, 60, 122, 120);
    chkMask = new QCheckBox(QStringLiteral("Mascara"), TeGroupBox1);
    chkMask->setGeometry(8, 8, 100, 22);
    chkMask->setChecked(true);
    pnlmask1 = new QFrame(TeGroupBox1);
    pnlmask1->setGeometry(8, 34, 64, 64);
    imgmask1 = new QToolButton(pnlmask1);
    imgmask1->setGeometry(4, 4, 56, 56);
    TeGroupBox1->hide();
    onSignal(imgmask1, &QToolButton::clicked, &TSaverForm::imgmask1Click);
    onSignal(chkMask, &QCheckBox::toggled, &TSaverForm::chkMaskClick);

    onSignal(addNextButton(page, PageOptions, QStringLiteral("Ir a los Efectos...")),
             &QToolButton::clicked, &TSaverForm::Effects1_oldClick);
}

void TSaverForm::buildEffectsPage(QWidget *page)
{
    lbx_effects = new QListWidget(page);
    lbx_effects->setGeometry(8, 8, 236, 214);
    lbx_effects->setSelectionMode(QAbstractItemView::SingleSelection);

    pnl_effectpre = new QFrame(page);
    pnl_effectpre->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnl_effectpre->setLineWidth(2);
    pnl_effectpre->setGeometry(252, 8, 185, 161);
    auto *fill = new QVBoxLayout(pnl_effectpre);
    fill->setContentsMargins(0, 0, 0, 0);
    ImageShow1 = new TImageShow(pnl_effectpre);
    fill->addWidget(ImageShow1);
    Image1 = new QLabel(pnl_effectpre);
    Image1->setScaledContents(true);
    Image1->hide();
    scchkPreviewEffect = previewPanel(page, QRect(252, 176, 185, 28));

    connect(lbx_effects, &QListWidget::itemSelectionChanged, this, [this] {
        ++m_effectRowChanges;
        guarded([this] { lbx_effectsClick(); });
    });
    connect(lbx_effects, &QListWidget::clicked, this, [this] {
        if (m_effectRowChanges == m_effectRowChangesAtPress) guarded([this] { lbx_effectsClick(); });
    });
    onSignal(lbx_effects, &QListWidget::itemDoubleClicked, &TSaverForm::lbx_effectsDblClick);
    // Both preview boxes run the source page's handler, which looks at its own box.
    onSignal(scchkPreviewEffect, &QCheckBox::clicked, &TSaverForm::scchkPreviewSourceClick);

    onSignal(addNextButton(page, PageEffects, QStringLiteral("Ir a Construir el ScreenSaver...")),
             &QToolButton::clicked, &TSaverForm::Build1_oldClick);
}

void TSaverForm::buildBuildPage(QWidget *page)
{
    captionPanel(page, QStringLiteral("  Destino del ScreenSaver:"), QRect(8, 8, 428, 24));
    edtOutPath = new QLineEdit(page);
    edtOutPath->setReadOnly(true);
    edtOutPath->setGeometry(8, 36, 392, 26);
    SpeedButton8 = new QToolButton(page);
    SpeedButton8->setText(QStringLiteral("..."));
    SpeedButton8->setGeometry(406, 36, 30, 26);
    connect(edtOutPath, &QLineEdit::textChanged, this, [this] { edtOutPathChange(); });
    onSignal(SpeedButton8, &QToolButton::clicked, &TSaverForm::BrowseOutputFolder);

    captionPanel(page, QStringLiteral("  Nombre del ScreenSaver ( Scr ):"), QRect(8, 72, 428, 24));
    edtOutputName = new QLineEdit(page);
    edtOutputName->setGeometry(8, 100, 428, 26);

    RdoGpOutType = new QGroupBox(QStringLiteral(" Tipo de Archivo - ScreenSaver o Ejecutable "), page);
    RdoGpOutType->setGeometry(8, 134, 428, 54);
    outTypeButtons = new QButtonGroup(this);
    auto *scr = new QRadioButton(QStringLiteral("*.Scr"), RdoGpOutType);
    scr->setGeometry(14, 22, 190, 24);
    auto *exe = new QRadioButton(QStringLiteral("*.Exe"), RdoGpOutType);
    exe->setGeometry(222, 22, 190, 24);
    outTypeButtons->addButton(scr, 0);
    outTypeButtons->addButton(exe, 1);
    scr->setChecked(true);

    lblBuildProgress = new QLabel(page);
    lblBuildProgress->setGeometry(8, 198, 428, 18);
    barBuildProgress = new QProgressBar(page);
    barBuildProgress->setGeometry(8, 218, 340, 18);
    btnCancelBuild = new QPushButton(QStringLiteral("Cancelar"), page);
    btnCancelBuild->setGeometry(356, 214, 80, 26);
    lblBuildResult = new QLabel(page);
    lblBuildResult->setGeometry(8, 244, 428, 18);
    lblBuildResult->setTextFormat(Qt::PlainText);
    lblBuildProgress->hide();
    barBuildProgress->hide();
    btnCancelBuild->hide();
    lblBuildResult->hide();
    onSignal(btnCancelBuild, &QPushButton::clicked, &TSaverForm::btnCancelBuildClick);
}

void TSaverForm::fillEffectList()
{
    lbx_effects->clear();
    int position = 0;
    for (int n : package::OfferedEffects()) {
        auto *item = new QListWidgetItem(QStringLiteral("Efecto %1").arg(++position), lbx_effects);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, n);
    }
}

// ---------------------------------------------------------------------------------------
// SaverProject

QStringList TSaverForm::sourceFiles() const { return listPaths(lbSourcefiles); }
QStringList TSaverForm::musicFiles() const { return listPaths(lbMusicFiles); }
int TSaverForm::quitChoice() const { return quitModeButtons->checkedId(); }
int TSaverForm::delaySeconds() const { return SpnDelayTime->value(); }
QString TSaverForm::outputName() const { return edtOutputName->text(); }
int TSaverForm::outputKind() const { return outTypeButtons->checkedId(); }

QList<int> TSaverForm::enabledEffects() const
{
    QList<int> out;
    for (int i = 0; i < lbx_effects->count(); ++i)
        if (lbx_effects->item(i)->checkState() == Qt::Checked) out << lbx_effects->item(i)->data(Qt::UserRole).toInt();
    return out;
}

PackageSettings TSaverForm::packageSettings() const
{
    PackageSettings s;
    s.saverType = saverType();
    s.musicFiles = musicFiles();
    s.quitRule = m_quitRule;
    s.delaySeconds = delaySeconds();
    s.enabledEffects = enabledEffects();
    s.mask.checked = chkMask->isChecked();
    s.mask.maskFile = m_maskFile;
    s.mask.baseFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        s.screen = (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize();
    return s;
}

// ---------------------------------------------------------------------------------------
// The project file

SaverProject TSaverForm::project() const
{
    SaverProject p;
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

void TSaverForm::WriteProjectFile()
{
    if (m_projectFile.isEmpty()) return;
    // Every key is set in memory and the file written once.
    PrivateProfile::Profile p(m_projectFile);
    WriteProject(project(), p);
    p.save();
}

bool TSaverForm::ProjectMatchesFile()
{
    m_unchanged = ProjectMatches(project(), PrivateProfile::Profile(m_projectFile));
    return m_unchanged;
}

bool TSaverForm::FormCloseQuery()
{
    if (m_projectFile.isEmpty()) return true;
    ProjectMatchesFile();
    if (!m_unchanged && !m_built) {
        const MsgAnswer answer = MessageService::box(QStringLiteral("Está deshabilitada esta función."),
                                                     QStringLiteral("°qet°"), MsgIcon::Question,
                                                     MsgButtons::YesNo, this);
        if (answer == MsgAnswer::Yes) {
            try {
                WriteProjectFile();
            } catch (const ProfileWriteError &e) {
                // The refused write keeps the window open; the next close asks again.
                MessageService::message(QString::fromUtf8(e.what()), this);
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
        if (m_closeAfterBuild) return;
        const MsgAnswer answer = MessageService::box(
            QString::fromUtf8("Se está construyendo el protector de pantalla. ¿Detener la construcción?"), AppTitle,
            MsgIcon::Question, MsgButtons::YesNo, this);
        if (answer == MsgAnswer::Yes) {
            m_closeAfterBuild = true;
            btnCancelBuildClick();
        }
        return;
    }
    if (FormCloseQuery()) event->accept();
    else event->ignore();
}

// ---------------------------------------------------------------------------------------
// Navigation, the type switch and the message filter

void TSaverForm::goToPage(int page)
{
    m_navigating = true;
    scPageWiz->setCurrentIndex(page);
    m_navigating = false;
    scPageWizClick();
}

void TSaverForm::stopMusicPreview()
{
    if (mpPreMusic->Mode() == MediaMode::Playing) mpPreMusic->Close();
    updatePlayButton();
}

void TSaverForm::scPageWizClick()
{
    if (scPageWiz->currentIndex() != PageSounds) stopMusicPreview();
    if (scRdoFlaType->isChecked() && scPageWiz->currentIndex() == PageSounds) {
        MessageService::message(NoFlashSounds, this);
        m_navigating = true;
        scPageWiz->setCurrentIndex(PageOptions);
        m_navigating = false;
    }
    for (int i = 0; i < PageCount; ++i) goToItems[i]->setChecked(scPageWiz->currentIndex() == i);
}

void TSaverForm::scRdoPicTypeClick()
{
    quitModeButtons->button(0)->setChecked(true);
    scButton5->setEnabled(true);
    grpInterval->setVisible(true);
}

void TSaverForm::scRdoFlaTypeClick()
{
    quitModeButtons->button(2)->setChecked(true);
    scButton5->setEnabled(false);
    grpInterval->setVisible(false);
}

void TSaverForm::SaverType1_oldClick() { goToPage(PageType); }
void TSaverForm::SelectFiles1_oldClick() { goToPage(PageFiles); }
void TSaverForm::Souns1_oldClick() { goToPage(PageSounds); }
void TSaverForm::Options1_oldClick() { goToPage(PageOptions); }
void TSaverForm::Effects1_oldClick() { goToPage(PageEffects); }
void TSaverForm::Build1_oldClick() { goToPage(PageBuild); }

bool TSaverForm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The Flash player never gets the right button, so its menu never opens.
        if (mouse->button() == Qt::RightButton && watched == swfPreview) return true;
        if (watched == lbSourcefiles->viewport()) m_sourceRowChangesAtPress = m_sourceRowChanges;
        if (watched == lbx_effects->viewport()) m_effectRowChangesAtPress = m_effectRowChanges;
        break;
    }
    case QEvent::ContextMenu:
        if (watched == swfPreview) return true;
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (watched == lbSourcefiles->viewport() || watched == lbMusicFiles->viewport()) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (!drop->mimeData()->hasUrls()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            if (event->type() == QEvent::Drop) {
                QStringList files;
                for (const QUrl &url : drop->mimeData()->urls())
                    files << (url.isLocalFile() ? url.toLocalFile() : url.toString());
                QListWidget *list = watched == lbMusicFiles->viewport() ? lbMusicFiles : lbSourcefiles;
                guarded([this, list, files] { filesDropped(list, files); });
            }
            return true;
        }
        break;
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (watched == lbSourcefiles->viewport()) lbSourcefilesMouseMove(mouse->position().toPoint());
        else if (watched == lbMusicFiles->viewport()) lbMusicFilesMouseMove(mouse->position().toPoint());
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Source files page

void TSaverForm::scButton1Click()
{
    const QStringList chosen = saverType() == SaverType::Pictures
                                   ? openFilesRemembering(QStringLiteral("dlgOpenPic"), PictureFilter, true)
                                   : openFilesRemembering(QStringLiteral("dlgOpen"), FlashFilter, false);
    addSourceFiles(chosen);
}

QStringList TSaverForm::openFilesRemembering(const QString &dialogName, const QString &filter, bool picturePreview)
{
    const QStringList chosen =
        FileDialogs::current().openFiles(this, dialogName, filter, picturePreview, UserSettings::folder(dialogName));
    if (!chosen.isEmpty()) UserSettings::rememberFolder(dialogName, QFileInfo(chosen.first()).absolutePath());
    return chosen;
}

void TSaverForm::addFileLine(QListWidget *list, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    auto *item = new QListWidgetItem(name.isEmpty() ? path : name, list);
    item->setData(PathRole, path);
    item->setToolTip(path);
}

void TSaverForm::addSourceFiles(const QStringList &files)
{
    for (const QString &path : files) addFileLine(lbSourcefiles, path);
    requestThumbnails();
    if (lbSourcefiles->count() > 0) {
        selectRow(lbSourcefiles, 0);
        lbSourcefilesClick();
        lbSourcefiles->setToolTip(itemPath(lbSourcefiles->item(0)));
        edtOutputName->setText(OutputNameFromFile(itemPath(lbSourcefiles->item(0))));
    }
}

bool TSaverForm::thumbnailsPending() const { return m_thumbnails->busy(); }

void TSaverForm::requestThumbnails()
{
    const qreal ratio = lbSourcefiles->devicePixelRatioF();
    for (int i = 0; i < lbSourcefiles->count(); ++i) {
        QListWidgetItem *item = lbSourcefiles->item(i);
        const QImage made = m_thumbnails->thumbnail(itemPath(item));
        if (!made.isNull() && item->icon().isNull()) item->setIcon(QIcon(QPixmap::fromImage(made)));
    }
    m_thumbnails->request(sourceFiles(), ratio);
}

void TSaverForm::showThumbnail(const QString &path, const QImage &picture)
{
    const QIcon icon(QPixmap::fromImage(picture));
    for (int i = 0; i < lbSourcefiles->count(); ++i)
        if (itemPath(lbSourcefiles->item(i)) == path) lbSourcefiles->item(i)->setIcon(icon);
}

void TSaverForm::addKeys()
{
    const std::pair<QListWidget *, void (TSaverForm::*)()> removals[] = {
        {lbSourcefiles, &TSaverForm::scButton2Click}, {lbMusicFiles, &TSaverForm::scButton6Click}};
    for (const auto &[list, handler] : removals) {
        auto *key = new QShortcut(QKeySequence::Delete, list, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        onSignal(key, &QShortcut::activated, handler);
    }
    // Only while a build runs, so Escape keeps its meaning everywhere else.
    m_escapeCancelsBuild = new QShortcut(Qt::Key_Escape, this);
    m_escapeCancelsBuild->setEnabled(false);
    connect(m_escapeCancelsBuild, &QShortcut::activated, this, [this] {
        if (building() && btnCancelBuild->isEnabled()) guarded([this] { btnCancelBuildClick(); });
    });
}

void TSaverForm::scButton2Click()
{
    const int i = selectedRow(lbSourcefiles);
    if (i < 0) return;
    delete lbSourcefiles->takeItem(i);
    selectRow(lbSourcefiles, i == 0 ? 0 : i - 1);
    lbSourcefilesClick();
    const int now = selectedRow(lbSourcefiles);
    lblfullname->setText(now >= 0 ? itemPath(lbSourcefiles->item(now)) + QString(10, ' ') : QString(3, ' '));
}

void TSaverForm::MoveListItem(QListWidget *list, bool up)
{
    const int k = selectedRow(list);
    const int other = up ? k - 1 : k + 1;
    if (k < 0 || other < 0 || other >= list->count()) return;
    // The lines trade everything they show and hold.
    for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::DecorationRole), PathRole}) {
        const QVariant value = list->item(k)->data(role);
        list->item(k)->setData(role, list->item(other)->data(role));
        list->item(other)->setData(role, value);
    }
    selectRow(list, other);
}

void TSaverForm::SpeedButton1Click() { MoveListItem(lbSourcefiles, true); }
void TSaverForm::SpeedButton2Click() { MoveListItem(lbSourcefiles, false); }

void TSaverForm::lbSourcefilesClick()
{
    const int row = selectedRow(lbSourcefiles);
    if (row < 0 || !scchkPreviewSource->isChecked()) return;
    const QString path = itemPath(lbSourcefiles->item(row));
    if (saverType() == SaverType::Pictures) {
        swfPreview->resize(0, 0);
        showPicturePreview(path);
    } else {
        dropPicturePreview();
        swfPreview->setGeometry(PreviewRect.x(), PreviewRect.y(), 167, 136);
        swfPreview->raise();
        swfPreview->setMovie(path);
        swfPreview->Play();
    }
    lbSourcefiles->setToolTip(path);
}

void TSaverForm::showPicturePreview(const QString &path)
{
    m_previewWanted = path;
    ++m_previewGeneration;
    if (!m_previewThread) startPreviewDecode();
}

void TSaverForm::dropPicturePreview()
{
    m_previewWanted.clear();
    ++m_previewGeneration;
}

void TSaverForm::startPreviewDecode()
{
    const QString path = m_previewWanted;
    const int generation = m_previewGeneration;
    const QSize box = imgpreview->size();
    const qreal ratio = imgpreview->devicePixelRatioF();
    struct Result {
        QImage picture;
        std::exception_ptr error;
    };
    auto result = std::make_shared<Result>();
    m_previewThread = QThread::create([path, box, ratio, result] {
        try {
            result->picture = FitOnBlack(previewPicture(path, DevicePixels(box, ratio)), box, ratio);
        } catch (...) {
            result->error = std::current_exception();
        }
    });
    connect(m_previewThread, &QThread::finished, this, [this, generation, ratio, result] {
        m_previewThread->wait();
        delete m_previewThread;
        m_previewThread = nullptr;
        if (generation != m_previewGeneration) {
            // Another line was chosen meanwhile (or the preview turned off): only the
            // latest wish is decoded.
            if (!m_previewWanted.isEmpty()) startPreviewDecode();
            return;
        }
        m_previewWanted.clear();
        if (result->error)
            Application::reportError(result->error, this);
        else
            imgpreview->setPixmap(previewPixmap(result->picture, ratio));
    });
    m_previewThread->start();
}

void TSaverForm::scchkPreviewSourceClick()
{
    if (scchkPreviewSource->isChecked()) {
        lbSourcefilesClick();
    } else {
        dropPicturePreview();
        imgpreview->clear();
        swfPreview->setMovie(QStringLiteral("noswf"));
    }
}

void TSaverForm::lbSourcefilesMouseMove(const QPoint &viewportPos)
{
    const QListWidgetItem *item = lbSourcefiles->itemAt(viewportPos);
    if (!item) return;
    const QString text = itemPath(item) + QString(4, ' ');
    lblfullname->setText(text);
    lblfullname->setToolTip(text);
}

// ---------------------------------------------------------------------------------------
// Sounds page

void TSaverForm::scButton5Click()
{
    addMusicFiles(openFilesRemembering(QStringLiteral("dlgOpen"), MusicFilter, false));
}

void TSaverForm::addMusicFiles(const QStringList &files)
{
    for (const QString &path : files) addFileLine(lbMusicFiles, path);
    if (lbMusicFiles->count() > 0) selectRow(lbMusicFiles, 0);
}

void TSaverForm::filesDropped(QListWidget *list, const QStringList &files)
{
    const bool music = list == lbMusicFiles;
    if (music && saverType() == SaverType::Flash) {
        MessageService::message(NoFlashSounds, this);
        return;
    }
    const QString filter = music ? MusicFilter : saverType() == SaverType::Pictures ? PictureFilter : FlashFilter;
    QStringList accepted, refused;
    for (const QString &path : files)
        (QFileInfo(path).isFile() && FileDialogs::matchesFilter(filter, path) ? accepted : refused) << path;
    if (!accepted.isEmpty()) {
        if (music)
            addMusicFiles(accepted);
        else
            addSourceFiles(accepted);
    }
    if (refused.isEmpty()) return;
    const QString text = music ? QStringLiteral("Solo se pueden añadir sonidos MIDI, MP3 o WAV.")
                         : saverType() == SaverType::Pictures
                             ? QStringLiteral("file not support")
                             : QStringLiteral("Solo se pueden añadir películas Flash (*.swf).");
    MessageService::message(text, this, refused.join(QLatin1Char('\n')));
}

void TSaverForm::scButton6Click()
{
    const int i = selectedRow(lbMusicFiles);
    if (i >= 0) {
        delete lbMusicFiles->takeItem(i);
        selectRow(lbMusicFiles, i == 0 ? 0 : i - 1);
    }
    const int now = selectedRow(lbMusicFiles);
    lblfullnamemusic->setText(now >= 0 ? itemPath(lbMusicFiles->item(now)) + QString(10, ' ') : QString(3, ' '));
}

void TSaverForm::SpeedButton4Click() { MoveListItem(lbMusicFiles, true); }
void TSaverForm::SpeedButton5Click() { MoveListItem(lbMusicFiles, false); }

void TSaverForm::SpeedButton6Click()
{
    const int row = selectedRow(lbMusicFiles);
    if (row < 0) {
        updatePlayButton();
        return;
    }
    const QString path = itemPath(lbMusicFiles->item(row));
    // A second click on the file that plays stops it.
    if (mpPreMusic->Mode() == MediaMode::Playing && mpPreMusic->fileName() == path) {
        stopMusicPreview();
        return;
    }
    mpPreMusic->setFileName(path);
    try {
        mpPreMusic->Open();
        mpPreMusic->Play();
    } catch (const MediaError &e) {
        updatePlayButton();
        throw ReportedError(QStringLiteral("No se puede reproducir el sonido %1").arg(QFileInfo(path).fileName()),
                            SpanishDetails(QString::fromUtf8(e.what())));
    }
    updatePlayButton();
}

void TSaverForm::SpeedButton7Click() { stopMusicPreview(); }

void TSaverForm::updatePlayButton()
{
    const bool playing = mpPreMusic->Mode() == MediaMode::Playing;
    SpeedButton6->setChecked(playing);
    SpeedButton6->setToolTip(playing ? QStringLiteral("Sonando %1: pulse otra vez para parar")
                                           .arg(QFileInfo(mpPreMusic->fileName()).fileName())
                                     : QString());
    if (playing) m_playWatch->start();
    else m_playWatch->stop();
}

void TSaverForm::lbMusicFilesMouseMove(const QPoint &viewportPos)
{
    const QListWidgetItem *item = lbMusicFiles->itemAt(viewportPos);
    if (!item) return;
    lblfullnamemusic->setText(itemPath(item) + QString(10, ' '));
    lblfullnamemusic->setToolTip(itemPath(item));
}

// ---------------------------------------------------------------------------------------
// Options and effects pages

void TSaverForm::RdoGpQuitModeClick() { m_quitRule = quitModeButtons->checkedId() + 1; }

void TSaverForm::imgmask1Click()
{
    m_maskFile = QStringLiteral("mask1.jpg");
    pnlmask1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlmask1->setLineWidth(2);
    chkMask->setChecked(true);
}

void TSaverForm::chkMaskClick()
{
    if (chkMask->isChecked()) {
        m_maskFile = QStringLiteral("mask1.jpg");
        pnlmask1->setFrameStyle(QFrame::Panel | QFrame::Raised);
        pnlmask1->setLineWidth(2);
    } else {
        m_maskFile.clear();
        pnlmask1->setFrameStyle(QFrame::NoFrame);
    }
}

void TSaverForm::lbx_effectsDblClick()
{
    const int row = selectedRow(lbx_effects);
    if (row < 0) return;
    QListWidgetItem *item = lbx_effects->item(row);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TSaverForm::lbx_effectsClick()
{
    const int count = lbSourcefiles->count();
    if (!scchkPreviewEffect->isChecked() || saverType() != SaverType::Pictures || count == 0) return;
    if (m_previewIndex >= count) m_previewIndex = 0;
    Image1->clear();
    const QSize panel = pnl_effectpre->contentsRect().size();
    const qreal ratio = pnl_effectpre->devicePixelRatioF();
    int used = m_previewIndex;
    // Kept in proportion on black. The picture box holds it at the screen's device
    // pixels; the picture show control composes its frames in logical pixels, so it gets
    // the bitmap at its logical size.
    const QImage picture = readableEffectPicture(DevicePixels(panel, ratio), &used);
    if (picture.isNull()) return; // none can be read, as the user has been told
    const QImage fitted = FitOnBlack(picture, panel, ratio);
    Image1->setPixmap(previewPixmap(fitted, ratio));
    const QImage bitmap = ratio == 1.0 ? fitted : FitOnBlack(picture, panel, 1.0);

    const int row = selectedRow(lbx_effects);
    if (row >= 0) {
        ImageShow1->SetStretch(true);
        ImageShow1->SetPicture(bitmap);
        ImageShow1->SetStyle(lbx_effects->item(row)->data(Qt::UserRole).toInt());
        ImageShow1->Execute();
        m_previewIndex = quint8(used);
        ++m_previewIndex; // 8 bits: wraps from 255 to 0
        if (m_previewIndex == count) m_previewIndex = 0;
    }
}

QImage TSaverForm::readableEffectPicture(QSize box, int *index)
{
    const int count = lbSourcefiles->count();
    QStringList skipped;
    std::exception_ptr firstError;
    // The walk stays within the 256 pictures an 8-bit index reaches.
    const int reach = std::min(count, 256);
    for (int k = 0; k < reach; ++k) {
        const int i = (m_previewIndex + k) % reach;
        const QString path = itemPath(lbSourcefiles->item(i));
        try {
            const QImage picture = previewPicture(path, box);
            for (const QString &file : skipped) {
                if (m_unreadableTold.contains(file)) continue;
                m_unreadableTold.insert(file);
                MessageService::message(QStringLiteral("Se salta la imagen %1, que no se puede leer; la vista previa "
                                                       "muestra %2")
                                            .arg(QFileInfo(file).fileName(), QFileInfo(path).fileName()),
                                        this, file);
            }
            *index = i;
            return picture;
        } catch (const PictureError &) {
            if (!firstError) firstError = std::current_exception();
            skipped << path;
        } catch (const ReportedError &) {
            if (!firstError) firstError = std::current_exception();
            skipped << path;
        }
    }
    // Nothing can be read: the first failure is told, once for all of them.
    bool toldBefore = true;
    for (const QString &file : skipped) {
        if (!m_unreadableTold.contains(file)) toldBefore = false;
        m_unreadableTold.insert(file);
    }
    if (!toldBefore) std::rethrow_exception(firstError);
    return {};
}

// ---------------------------------------------------------------------------------------
// Build, install, preview

// The output folder is the field's text itself; nothing else follows it.
void TSaverForm::edtOutPathChange() {}

QString TSaverForm::outputFolder() const { return edtOutPath->text(); }

SaverType TSaverForm::saverType() const
{
    return scRdoFlaType->isChecked() ? SaverType::Flash : SaverType::Pictures;
}

void TSaverForm::BrowseOutputFolder()
{
    QString folder = FileDialogs::current().pickFolder(this, QStringLiteral("Especifica un directorio  "), outputFolder());
    if (folder.isEmpty()) return;
    if (!folder.endsWith('/')) folder += '/';
    edtOutPath->setText(folder);
    UserSettings::rememberFolder(QStringLiteral("output"), folder);
}

void TSaverForm::showBuildProgress(int k, int n)
{
    // The label names the picture being prepared; the bar shows the same number.
    lblBuildProgress->setText(QStringLiteral("Imagen %1 de %2").arg(k + 1).arg(n));
    barBuildProgress->setRange(0, n);
    barBuildProgress->setValue(k + 1);
    lblBuildProgress->show();
    barBuildProgress->show();
    btnCancelBuild->show();
}

void TSaverForm::scButBuildClick()
{
    if (building()) return;
    // The application-start cursor: working, and the window still takes input.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (scPageWiz->currentIndex() != PageBuild) goToPage(PageBuild);
    stopMusicPreview();
    BuildRequest request;
    request.sources = sourceFiles();
    request.settings = packageSettings();
    if (!request.sources.isEmpty()) {
        request.output = OutputPath(outputFolder(), outputName(), request.sources.first(), outputKind());
        // The saver goes into the output folder under a name that is only a name, and
        // nothing is written when it is not.
        OutputNameProblem problem = CheckOutputName(outputName());
        if (problem == OutputNameProblem::None && HasControlCharacters(request.output))
            problem = OutputNameProblem::ControlCharacters;
        if (problem != OutputNameProblem::None) {
            MessageService::message(outputNameMessage(problem), this);
            QApplication::restoreOverrideCursor();
            return;
        }
    }

    // The worker gets copies of everything; it reports progress through queued calls and
    // reads the cancel flag between pictures.
    m_cancelBuild = false;
    for (QAction *a : {mnuBuild, mnuInstall, mnuPreview}) a->setEnabled(false);
    btnCancelBuild->setEnabled(true);
    lblBuildResult->hide();
    m_escapeCancelsBuild->setEnabled(true);
    auto outcome = std::make_shared<BuildOutcome>();
    m_buildThread = QThread::create([this, request, outcome] {
        *outcome = BuildSaver(
            request,
            [this](int k, int n) {
                QMetaObject::invokeMethod(
                    this, [this, k, n] { showBuildProgress(k, n); }, Qt::QueuedConnection);
            },
            &m_cancelBuild);
    });
    connect(m_buildThread, &QThread::finished, this, [this, request, outcome] {
        m_buildThread->wait();
        delete m_buildThread;
        m_buildThread = nullptr;
        QApplication::restoreOverrideCursor();
        m_escapeCancelsBuild->setEnabled(false);
        for (QAction *a : {mnuBuild, mnuInstall, mnuPreview}) a->setEnabled(true);
        lblBuildProgress->hide();
        barBuildProgress->hide();
        btnCancelBuild->hide();
        guarded([&] { buildFinished(request, *outcome); });
        if (m_closeAfterBuild) {
            m_closeAfterBuild = false;
            close();
        }
    });
    m_buildThread->start();
}

void TSaverForm::btnCancelBuildClick()
{
    m_cancelBuild = true;
    btnCancelBuild->setEnabled(false);
}

void TSaverForm::buildFinished(const BuildRequest &request, const BuildOutcome &outcome)
{
    using Failure = BuildOutcome::Failure;
    switch (outcome.failure) {
    case Failure::NoSources:
        MessageService::message(QStringLiteral("Selecciona imagenes o un archivo Swf primero"), this);
        return;
    case Failure::NoEffects:
        MessageService::message(QStringLiteral("Selecciona al menos un efecto para el proyector scr "), this);
        return;
    case Failure::None:
        showBuildResult(QStringLiteral("Guardado en %1").arg(request.output), request.output);
        MessageService::box(QStringLiteral("Proceso hecho "), QStringLiteral("Informacion"), MsgIcon::Information,
                            MsgButtons::Ok, this);
        m_built = true;
        break;
    case Failure::Cancelled: // the user asked for it; the output folder is as it was
        showBuildResult(QStringLiteral("Construcción cancelada: no se ha guardado nada"), QString());
        break;
    case Failure::BadOutputPath:
        MessageService::message(outputNameMessage(OutputNameProblem::ControlCharacters), this);
        return;
    default: {
        // The cause first where the user can act on it; then the build's own verdict,
        // with the file at fault and the library's words as its details. A runtime that
        // could not be written fails as loudly as a failed writer.
        if (outcome.failure == Failure::BeyondLimits) MessageService::message(outcome.detail, this);
        if (outcome.failure == Failure::DiskFull)
            MessageService::message(QStringLiteral("No queda espacio en el disco en %1").arg(outcome.detail), this);
        if (outcome.failure == Failure::UnsupportedPicture)
            MessageService::message(QStringLiteral("file not support"), this, outcome.file);
        QStringList details;
        const QString cause =
            outcome.failure == Failure::DiskFull ? QStringLiteral("El disco está lleno") : SpanishDetails(outcome.detail);
        for (const QString &part : {outcome.file, cause})
            if (!part.isEmpty()) details << part;
        MessageService::box(QStringLiteral("Proceso falló !"), QStringLiteral("Informacion"), MsgIcon::Information,
                            MsgButtons::Ok, this, details.join(QLatin1Char('\n')));
        break;
    }
    }
    m_lastBuiltFile = request.output;
}

void TSaverForm::showBuildResult(const QString &text, const QString &hint)
{
    lblBuildResult->setText(lblBuildResult->fontMetrics().elidedText(text, Qt::ElideMiddle, lblBuildResult->width()));
    lblBuildResult->setToolTip(hint);
    lblBuildResult->show();
}

void TSaverForm::btnSetupClick()
{
    if (!QFileInfo(m_lastBuiltFile).isFile()) {
        MessageService::box(BuildFirst, AppTitle, MsgIcon::Information, MsgButtons::Ok, this);
        return;
    }
    const DesktopSession session = Desktop::current().session();
    QStringList changes;
    try {
        changes = InstallSaver(m_lastBuiltFile);
    } catch (const std::runtime_error &e) {
        MessageService::box(QString::fromUtf8("No se pudo instalar el protector de pantalla: ") + QString::fromStdString(e.what()),
                            AppTitle, MsgIcon::Critical, MsgButtons::Ok, this);
        return;
    }
    if (ChooseSaverHost(session) == SaverHost::XScreenSaver) {
        Desktop::current().openScreensaverSettings();
        return;
    }
    MessageService::box(IdleInstallMessage(session, changes), AppTitle, MsgIcon::Information, MsgButtons::Ok, this);
}

QString IdleInstallMessage(const DesktopSession &session, const QStringList &changes)
{
    QString text = QString::fromUtf8(
        "Listo: el protector de pantalla aparecerá cuando el equipo lleve un rato sin usarse, y se cierra al "
        "volver a usarlo. Lo pone en marcha nuvira-idle, que ya está funcionando y se iniciará al entrar en la "
        "sesión (~/.config/autostart/nuvira-idle.desktop).");
    for (const QString &c : changes) {
        const QString marker = QStringLiteral("add to ~/.config/sway/config: ");
        if (const qsizetype at = c.indexOf(marker); at >= 0)
            text += QString::fromUtf8("\n\nsway no lee esas entradas: añade esta línea a ~/.config/sway/config:\n") +
                    c.mid(at + marker.size());
    }
    if (session.desktop.contains(QLatin1String("GNOME"), Qt::CaseInsensitive))
        text += QString::fromUtf8("\n\nGNOME apaga y bloquea la pantalla cuando pasa su propio tiempo de inactividad "
                                  "(Configuración > Energía > Pantalla en negro): el protector se muestra un minuto antes.");
    return text;
}

void TSaverForm::btnPreviewClick()
{
    if (!QFileInfo(m_lastBuiltFile).isFile()) {
        MessageService::box(BuildFirst, AppTitle, MsgIcon::Information, MsgButtons::Ok, this);
        return;
    }
    Process::current().startDetached(m_lastBuiltFile, {});
}
