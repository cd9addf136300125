#pragma once
// Page 2, "Sonidos": the background music of a picture saver in playing order, and a
// hidden player to listen to it.
#include <QString>
#include <QStringList>

#include "creator/WizardPart.h"

class MediaPlayer;
class QEvent;
class QLabel;
class QListWidget;
class QObject;
class QPoint;
class QTimer;
class QToolButton;
class QWidget;

class SoundsPage : public WizardPart<SoundsPage> {
public:
    QListWidget *lbMusicFiles = nullptr;
    QToolButton *scButton5 = nullptr;
    QToolButton *scButton6 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    QToolButton *SpeedButton7 = nullptr;
    QLabel *lblfullnamemusic = nullptr;
    MediaPlayer *mpPreMusic = nullptr;

    QStringList musicFiles() const;

    void scButton5Click();
    void addMusicFiles(const QStringList &files);
    void scButton6Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    // Plays the selected file; a second press on the file that plays stops it.
    void SpeedButton6Click();
    void SpeedButton7Click();
    void lbMusicFilesMouseMove(const QPoint &viewportPos);
    // Closes the player when it plays: leaving the page and building stop the music.
    void stopMusicPreview();

protected:
    void buildSoundsPage(QWidget *page);
    // The list's mouse and drag events; true when the event is taken.
    bool musicListEvent(QObject *watched, QEvent *event);

private:
    void musicFilesDropped(const QStringList &files);
    // The Play button is down while the music plays.
    void updatePlayButton();

    QTimer *m_playWatch = nullptr;
};
