/*
 * Builds the source files page and drives its list, its preview and the small pictures on its
 * lines. Each added or dropped file becomes a list line. A ThumbnailLoader makes the line pictures
 * on a worker, and they are set by path as they arrive. Selecting a line previews it through the
 * PreviewDecoder for pictures or the FlashPlayer for movies, depending on the saver type at that
 * moment, and the first line's file sets the output name field. Selection changes and plain clicks
 * are told apart by counting selection changes since the last mouse press.
 */
#include "creator/SourceFilesPage.h"
#include "creator/ErrorTexts.h"
#include "creator/PageWidgets.h"
#include "creator/PreviewDecoder.h"
#include "creator/ThumbnailLoader.h"
#include "creator/mainUnit.h"
#include "media/FlashPlayer.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

namespace {

// Where the picture preview sits on the page.
const QRect PreviewRect(272, 8, 167, 135);
// The size of the small pictures on the list's lines.
const QSize ThumbnailBox(24, 18);

const QString PictureFilter =
    QStringLiteral("Imagenes ( JPEG )   |*.jpeg;*.jpg|Imagenes ( BMP )   |*.bmp|Imagenes ( GIF )   |*.gif|"
                   "Todas l\u00b4 imagenes|*.jpeg;*.jpg;*.bmp;*.gif");
const QString FlashFilter = QStringLiteral("Flash (swf |*.swf");

} // namespace

QString OutputNameFromFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Example: "beach.jpg" gives "beach", "photo.jpeg" gives "photo.", "a.gif" gives "a", and
    // "x.gi" gives an empty name.
    return name.size() > 4 ? name.left(name.size() - 4) : QString();
}

void SourceFilesPage::buildFilesPage(QWidget *page)
{
    TSaverForm &w = form();
    const FileListControls controls = fileListControls(page, 218, QStringLiteral("Agregar Archivos"),
                                                       QStringLiteral("Quitar Elemento Seleccionado."));
    lbSourcefiles = controls.list;
    // Icons are drawn at the same logical size the thumbnails are made for.
    lbSourcefiles->setIconSize(ThumbnailBox);
    scButton1 = controls.add;
    scButton2 = controls.remove;
    SpeedButton1 = controls.up;
    SpeedButton2 = controls.down;
    m_thumbnails = new ThumbnailLoader(ThumbnailBox, &w);
    QObject::connect(m_thumbnails, &ThumbnailLoader::ready, &w,
                     [this](const QString &path, const QImage &picture) { showThumbnail(path, picture); });

    auto *bevel = new QFrame(page);
    bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bevel->setGeometry(PreviewRect.adjusted(-2, -2, 2, 2));
    imgpreview = new QLabel(page);
    imgpreview->setGeometry(PreviewRect);
    imgpreview->setScaledContents(true);
    swfPreview = new FlashPlayer(page);
    swfPreview->setGeometry(PreviewRect.x(), PreviewRect.y(), 168, 136);
    scchkPreviewSource = previewPanel(page, QRect(270, 150, 171, 28));
    m_preview = new PreviewDecoder(&w);
    QObject::connect(m_preview, &PreviewDecoder::decoded, imgpreview, [this](const QImage &fitted, qreal ratio) {
        imgpreview->setPixmap(previewPixmap(fitted, ratio));
    });
    QObject::connect(m_preview, &PreviewDecoder::failed, &w, [this](const QString &path, const std::exception_ptr &e) {
        form().showError(ErrorTexts::UnreadablePicture(path, e));
    });

    lblfullname = new QLabel(page);
    lblfullname->setGeometry(8, 204, 432, 18);

    w.onSignal(scButton1, &QToolButton::clicked, &SourceFilesPage::scButton1Click);
    w.onSignal(scButton2, &QToolButton::clicked, &SourceFilesPage::scButton2Click);
    w.onSignal(SpeedButton1, &QToolButton::clicked, &SourceFilesPage::SpeedButton1Click);
    w.onSignal(SpeedButton2, &QToolButton::clicked, &SourceFilesPage::SpeedButton2Click);
    w.onSignal(scchkPreviewSource, &QCheckBox::clicked, &SourceFilesPage::scchkPreviewSourceClick);
    // The list's click event: a change of the selected line by the user (mouse or keys;
    // the selection, not the current row, which a mouse press moves before it selects),
    // or a click on the line that already was selected.
    QObject::connect(lbSourcefiles, &QListWidget::itemSelectionChanged, &w, [this] {
        // Counted so the clicked handler can see whether the press that led to the click changed
        // the selection.
        ++m_rowChanges;
        form().guarded([this] { lbSourcefilesClick(); });
    });
    QObject::connect(lbSourcefiles, &QListWidget::clicked, &w, [this] {
        // Runs the click handling only when the selection stayed the same since the press, so a
        // click that changed the line is not handled twice.
        if (m_rowChanges == m_rowChangesAtPress) form().guarded([this] { lbSourcefilesClick(); });
    });
    w.onKey(QKeySequence::Delete, lbSourcefiles, &SourceFilesPage::scButton2Click);
}

bool SourceFilesPage::sourceListEvent(QObject *watched, QEvent *event)
{
    if (watched != lbSourcefiles->viewport()) return false;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        m_rowChangesAtPress = m_rowChanges;
    return form().fileListEvent(
        event, [this](const QStringList &files) { sourceFilesDropped(files); },
        [this](const QPoint &at) { lbSourcefilesMouseMove(at); });
}

QStringList SourceFilesPage::sourceFiles() const { return listPaths(lbSourcefiles); }

void SourceFilesPage::scButton1Click()
{
    const bool pictures = form().saverType() == SaverType::Pictures;
    // The dialog's remembered key and filter follow the saver type chosen now.
    addSourceFiles(openFilesRemembering(&form(), pictures ? QStringLiteral("dlgOpenPic") : QStringLiteral("dlgOpen"),
                                        pictures ? PictureFilter : FlashFilter, pictures));
}

void SourceFilesPage::addSourceFiles(const QStringList &files)
{
    for (const QString &path : files) addFileLine(lbSourcefiles, path);
    requestThumbnails();
    if (lbSourcefiles->count() > 0) {
        selectRow(lbSourcefiles, 0);
        lbSourcefilesClick();
        lbSourcefiles->setToolTip(itemPath(lbSourcefiles->item(0)));
        // Adding files always selects and previews the first line and rewrites the output name
        // from it, even when that line was already there.
        form().edtOutputName->setText(OutputNameFromFile(itemPath(lbSourcefiles->item(0))));
    }
}

void SourceFilesPage::sourceFilesDropped(const QStringList &files)
{
    const bool pictures = form().saverType() == SaverType::Pictures;
    // Dropped files are sorted by the filter of the current saver type; the refused ones are named
    // in one error.
    const DroppedFiles dropped = sortDroppedFiles(files, pictures ? PictureFilter : FlashFilter);
    if (!dropped.accepted.isEmpty()) addSourceFiles(dropped.accepted);
    if (!dropped.refused.isEmpty())
        form().showError(ErrorTexts::RefusedDrop(
            pictures ? ErrorTexts::FileKind::Pictures : ErrorTexts::FileKind::Movies, dropped.refused));
}

bool SourceFilesPage::thumbnailsPending() const { return m_thumbnails->busy(); }

void SourceFilesPage::requestThumbnails()
{
    // Lines without an icon take any picture the loader already returns; the others get theirs
    // later through showThumbnail.
    const qreal ratio = lbSourcefiles->devicePixelRatioF();
    for (int i = 0; i < lbSourcefiles->count(); ++i) {
        QListWidgetItem *item = lbSourcefiles->item(i);
        const QImage made = m_thumbnails->thumbnail(itemPath(item));
        if (!made.isNull() && item->icon().isNull()) item->setIcon(QIcon(QPixmap::fromImage(made)));
    }
    // Every path is handed over; the loader skips the ones it has already made or queued.
    m_thumbnails->request(sourceFiles(), ratio);
}

void SourceFilesPage::showThumbnail(const QString &path, const QImage &picture)
{
    const QIcon icon(QPixmap::fromImage(picture));
    for (int i = 0; i < lbSourcefiles->count(); ++i)
        if (itemPath(lbSourcefiles->item(i)) == path) lbSourcefiles->item(i)->setIcon(icon);
}

void SourceFilesPage::scButton2Click()
{
    const int i = selectedRow(lbSourcefiles);
    // Without a selection nothing is removed and the label is left as it is.
    if (i < 0) return;
    delete lbSourcefiles->takeItem(i);
    selectRow(lbSourcefiles, i == 0 ? 0 : i - 1);
    lbSourcefilesClick();
    const int now = selectedRow(lbSourcefiles);
    lblfullname->setText(now >= 0 ? itemPath(lbSourcefiles->item(now)) + QString(10, ' ') : QString(3, ' '));
}

void SourceFilesPage::MoveListItem(QListWidget *list, bool up)
{
    const int k = selectedRow(list);
    const int other = up ? k - 1 : k + 1;
    // Nothing moves when no line is selected or the line is already at that end: k = 0 moving up
    // gives other = -1.
    if (k < 0 || other < 0 || other >= list->count()) return;
    // The lines trade everything they show and hold.
    for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::DecorationRole), PathRole}) {
        const QVariant value = list->item(k)->data(role);
        list->item(k)->setData(role, list->item(other)->data(role));
        list->item(other)->setData(role, value);
    }
    selectRow(list, other);
}

void SourceFilesPage::SpeedButton1Click() { MoveListItem(lbSourcefiles, true); }
void SourceFilesPage::SpeedButton2Click() { MoveListItem(lbSourcefiles, false); }

void SourceFilesPage::lbSourcefilesClick()
{
    const int row = selectedRow(lbSourcefiles);
    // While the preview box is unchecked, a selection change only changes the list.
    if (row < 0 || !scchkPreviewSource->isChecked()) return;
    const QString path = itemPath(lbSourcefiles->item(row));
    if (form().saverType() == SaverType::Pictures) {
        // The movie player is shrunk to nothing so it no longer covers the picture label.
        swfPreview->resize(0, 0);
        m_preview->show(path, imgpreview->size(), imgpreview->devicePixelRatioF());
    } else {
        // A picture still being decoded is dropped so it is not delivered over the movie.
        m_preview->drop();
        swfPreview->setGeometry(PreviewRect.x(), PreviewRect.y(), 167, 136);
        swfPreview->raise();
        swfPreview->setMovie(path);
        swfPreview->Play();
    }
    lbSourcefiles->setToolTip(path);
}

bool SourceFilesPage::previewPending() const { return m_preview->pending(); }

void SourceFilesPage::scchkPreviewSourceClick()
{
    if (scchkPreviewSource->isChecked()) {
        lbSourcefilesClick();
    } else {
        // Any picture still being decoded is dropped before the label is cleared, so it cannot
        // reappear.
        m_preview->drop();
        imgpreview->clear();
        swfPreview->setMovie(QStringLiteral("noswf"));
    }
}

void SourceFilesPage::lbSourcefilesMouseMove(const QPoint &viewportPos)
{
    const QListWidgetItem *item = lbSourcefiles->itemAt(viewportPos);
    if (!item) return;
    // Unlike the removal handler, the hover text is padded with four spaces and also set as the
    // label's tooltip.
    const QString text = itemPath(item) + QString(4, ' ');
    lblfullname->setText(text);
    lblfullname->setToolTip(text);
}
