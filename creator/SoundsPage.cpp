/*
 * Builds the music page's list and buttons and routes their clicks, the Delete key, drops and
 * mouse moves to the handlers here. Added or dropped files become list lines in order. The Play
 * button plays the selected line through one MediaPlayer. A 250 ms timer runs only while music
 * plays and keeps the button's checked state and tooltip in step with the player, so the button
 * rises again when a piece ends on its own. Removing a line moves the selection to its upper
 * neighbour.
 */
#include "creator/SoundsPage.h"
#include "creator/ErrorTexts.h"
#include "creator/PageWidgets.h"
#include "creator/mainUnit.h"
#include "media/MediaPlayer.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

namespace {

const QString MusicFilter =
    QStringLiteral("Toda la musica (midi,mp3,wav)|*.midi;*.mid;*.mp3;*.wav|Musica (midi)|*.midi;*.mid|"
                   "Musica (mp3)|*.mp3|Musica (wav)|*.wav");

} // namespace

void SoundsPage::buildSoundsPage(QWidget *page)
{
    TSaverForm &w = form();
    const FileListControls controls = fileListControls(page, 262, QStringLiteral("Agrega nuevo sonido"),
                                                       QStringLiteral("Quitar sonido seleccionado."));
    lbMusicFiles = controls.list;
    scButton5 = controls.add;
    scButton6 = controls.remove;
    SpeedButton4 = controls.up;
    SpeedButton5 = controls.down;
    SpeedButton6 = pictureButton(page, QStyle::SP_MediaPlay, QString(), QRect(320, 8, 116, 30));
    SpeedButton6->setText(QStringLiteral("  &Play  "));
    SpeedButton7 = pictureButton(page, QStyle::SP_MediaStop, QString(), QRect(320, 44, 116, 30));
    SpeedButton7->setText(QStringLiteral("  &Parar "));
    for (QToolButton *b : {SpeedButton6, SpeedButton7}) {
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    SpeedButton6->setCheckable(true); // down while the music plays
    m_playWatch = new QTimer(&w);
    m_playWatch->setInterval(250);
    // Each tick rechecks the player; updatePlayButton stops the timer once the player no longer
    // plays.
    QObject::connect(m_playWatch, &QTimer::timeout, &w, [this] { updatePlayButton(); });

    lblfullnamemusic = new QLabel(page);
    lblfullnamemusic->setGeometry(8, 204, 432, 18);
    mpPreMusic = new MediaPlayer(&w);

    w.onSignal(scButton5, &QToolButton::clicked, &SoundsPage::scButton5Click);
    w.onSignal(scButton6, &QToolButton::clicked, &SoundsPage::scButton6Click);
    w.onSignal(SpeedButton4, &QToolButton::clicked, &SoundsPage::SpeedButton4Click);
    w.onSignal(SpeedButton5, &QToolButton::clicked, &SoundsPage::SpeedButton5Click);
    w.onSignal(SpeedButton6, &QToolButton::clicked, &SoundsPage::SpeedButton6Click);
    w.onSignal(SpeedButton7, &QToolButton::clicked, &SoundsPage::SpeedButton7Click);
    // Delete over the list removes the selected line like the remove button.
    w.onKey(QKeySequence::Delete, lbMusicFiles, &SoundsPage::scButton6Click);
}

bool SoundsPage::musicListEvent(QObject *watched, QEvent *event)
{
    // Only events of the list's viewport are offered; fileListEvent gets the drop and mouse-move
    // handlers.
    return watched == lbMusicFiles->viewport() &&
           form().fileListEvent(
               event, [this](const QStringList &files) { musicFilesDropped(files); },
               [this](const QPoint &at) { lbMusicFilesMouseMove(at); });
}

QStringList SoundsPage::musicFiles() const { return listPaths(lbMusicFiles); }

void SoundsPage::scButton5Click()
{
    addMusicFiles(openFilesRemembering(&form(), QStringLiteral("dlgOpen"), MusicFilter, false));
}

void SoundsPage::addMusicFiles(const QStringList &files)
{
    for (const QString &path : files) addFileLine(lbMusicFiles, path);
    // After any addition the first line is selected, not the last one added.
    if (lbMusicFiles->count() > 0) selectRow(lbMusicFiles, 0);
}

void SoundsPage::musicFilesDropped(const QStringList &files)
{
    // A Flash saver takes no music: the whole drop is refused with an error.
    if (form().saverType() == SaverType::Flash) {
        form().showError(ErrorTexts::NoFlashSounds());
        return;
    }
    const DroppedFiles dropped = sortDroppedFiles(files, MusicFilter);
    if (!dropped.accepted.isEmpty()) addMusicFiles(dropped.accepted);
    // Accepted and refused files are handled separately, so a mixed drop adds the accepted ones
    // and names the rest.
    if (!dropped.refused.isEmpty())
        form().showError(ErrorTexts::RefusedDrop(ErrorTexts::FileKind::Music, dropped.refused));
}

void SoundsPage::scButton6Click()
{
    const int i = selectedRow(lbMusicFiles);
    if (i >= 0) {
        delete lbMusicFiles->takeItem(i);
        // The line above takes the selection; removing row 0 selects the new row 0, and removing
        // row 3 selects row 2.
        selectRow(lbMusicFiles, i == 0 ? 0 : i - 1);
    }
    const int now = selectedRow(lbMusicFiles);
    // The name label shows the newly selected path, or blanks when the list is empty.
    lblfullnamemusic->setText(now >= 0 ? itemPath(lbMusicFiles->item(now)) + QString(10, ' ') : QString(3, ' '));
}

void SoundsPage::SpeedButton4Click() { TSaverForm::MoveListItem(lbMusicFiles, true); }
void SoundsPage::SpeedButton5Click() { TSaverForm::MoveListItem(lbMusicFiles, false); }

void SoundsPage::SpeedButton6Click()
{
    const int row = selectedRow(lbMusicFiles);
    // Without a selection nothing plays; the click has already toggled the checkable button, so
    // its state is set back from the player.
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
    // Open and Play report failure by throwing MediaError; the button is brought back in step with
    // the player before the error is shown.
    try {
        mpPreMusic->Open();
        mpPreMusic->Play();
    } catch (const MediaError &e) {
        updatePlayButton();
        form().showError(ErrorTexts::UnplayableSound(path, e));
        return;
    }
    updatePlayButton();
}

void SoundsPage::SpeedButton7Click() { stopMusicPreview(); }

void SoundsPage::stopMusicPreview()
{
    // Close runs only when something plays, so Stop on an idle player only refreshes the button.
    if (mpPreMusic->Mode() == MediaMode::Playing) mpPreMusic->Close();
    updatePlayButton();
}

void SoundsPage::updatePlayButton()
{
    const bool playing = mpPreMusic->Mode() == MediaMode::Playing;
    SpeedButton6->setChecked(playing);
    SpeedButton6->setToolTip(
        playing
            ? QStringLiteral("Sonando %1: pulse otra vez para parar").arg(QFileInfo(mpPreMusic->fileName()).fileName())
            : QString());
    if (playing)
        m_playWatch->start();
    else
        m_playWatch->stop();
}

void SoundsPage::lbMusicFilesMouseMove(const QPoint &viewportPos)
{
    const QListWidgetItem *item = lbMusicFiles->itemAt(viewportPos);
    // Outside any line the label keeps its last text.
    if (!item) return;
    lblfullnamemusic->setText(itemPath(item) + QString(10, ' '));
    lblfullnamemusic->setToolTip(itemPath(item));
}
