#pragma once
// The full-screen player window of the runtime. It loads the package it heads while it is
// created, shows the pictures with random transitions (or plays the Flash movies), loops
// the music, and closes on the package's quit rule.
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

#include "effects/ImageShow.h"
#include "media/FlashPlayer.h"
#include "media/MediaPlayer.h"
#include "runtime/LoadPackage.h"
#include "runtime/PlayerState.h"

class CopyFolder;
class ScreenCover;
class QPushButton;
class QTimer;
class QKeyEvent;
class QMouseEvent;

// Where the show plays: full screen, or inside a screensaver daemon's window, which is
// either a whole screen or the settings program's preview pane. Inside a daemon's window
// the daemon owns the screen and the input: no stay-on-top, no focus, no pointer hiding,
// no quit rules, pictures fitted to the window; a pane plays no music, and of several
// copies on screens only the first to take the music lock plays it.
enum class ShowPlace { FullScreen, DaemonScreen, DaemonPane };

class TForm1 : public QWidget, public PlayerState, public PackageMedia {
    Q_OBJECT
public:
    // The caption of the window and the title of the application in show mode.
    static QString title() { return QStringLiteral("NUVIRA "); }

    // Creates the window and runs FormCreate, which loads packagePath (the program's
    // own file when empty) into a folder of this copy's own. The window is not shown.
    explicit TForm1(const QString &packagePath = QString(), ShowPlace place = ShowPlace::FullScreen);
    ~TForm1() override;

    // The components, in creation order (a later one lies above an earlier one).
    TImageShow *ImageShow1 = nullptr;
    ::FlashPlayer *FlashPlayer = nullptr;
    QPushButton *btnFlashFull = nullptr;
    MediaPlayer *mpBack = nullptr;
    QTimer *SlidingTimer = nullptr;

    // Event handlers.
    void FormCreate();
    void FormResize();
    void FormClose();
    void SlidingTimerTimer();
    void btnFlashFullClick();
    void mpBackNotify();
    // The application's input hook: sees each mouse message once, at the window it was
    // delivered to, before any widget. Returns true when the message is handled (dropped).
    bool AppMessage(QObject *receiver, QEvent *event);
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);

    // Shows the window frameless, on top, covering the primary screen, and one more
    // window on every other screen; follows screens that come and go.
    void showCoveringScreen();
    // The windows on the screens other than the primary one.
    const QList<ScreenCover *> &covers() const { return m_covers; }

    bool hosted() const { return m_place != ShowPlace::FullScreen; }
    // The picture as shown in the window: fitted to it (proportions kept, centred on
    // black) inside a daemon's window of another size, unchanged otherwise.
    QImage fittedPicture(const QImage &picture) const;

    // True once FormClose ran.
    bool formClosed() const { return m_closed; }
    // True once start-up asked the application to end: no usable effect, or a package
    // that cannot be loaded (then said in a message box, or one line on standard error
    // in a daemon's window). endCode(): the exit status asked for, 1 for a package that
    // cannot be loaded.
    bool endRequested() const { return m_endRequested; }
    int endCode() const { return m_endCode; }
    // Removes this copy's extracted files now; called first thing once the event loop has
    // quit, before anything slow.
    void removeFiles();

    // PackageMedia: what the loader asks of the players and the pointer.
    void hideFlashPlayer() override;
    void showFlashPlayer() override;
    void startMusic(const QString &path) override;
    void startMovie(const QString &path) override;
    void hidePointer() override;
    QPoint pointerPosition() override;
    void effectError() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Where the last pointer move event put the pointer (a move event that does not move
    // it does not count).
    QPoint m_lastMove;
    bool m_lastMoveKnown = false;
    void coverScreens();
    void keyPreview(QObject *receiver, QKeyEvent *event);
    // The system close command (Alt+F4): always closes, whatever the quit rule.
    static bool isCloseCommand(int key, Qt::KeyboardModifiers shift);

    QString m_packagePath;
    ShowPlace m_place;
    std::unique_ptr<CopyFolder> m_copyFolder;
    int m_musicLock = -1;
    QString m_musicLockFile; // shared by the copies of one user
    QList<ScreenCover *> m_covers;
    // Chooses the effect of each transition; each picture show control has a generator of
    // its own for the effects' random parts.
    EffectRandom m_random;
    bool m_closed = false;
    bool m_endRequested = false;
    int m_endCode = 0;
    void endShow(int code); // ends the program once start-up is over
    // Says why the package cannot be shown, removes what was extracted and ends.
    void cannotLoad(const QString &cause);
    // Takes the music lock of all copies in a daemon's screens, unless this copy holds it
    // already; false while another copy holds it.
    bool takeMusicLock();
    void musicRetryTimer();
    QTimer *m_musicRetry = nullptr;
    QString m_waitingMusic; // the track that starts once this copy takes the lock
    bool m_filterInstalled = false;
    // The key event last handed to FormKeyDown and the widget it was aimed at: a key a
    // child ignores travels up to its parents as the same event, and must count once.
    const QEvent *m_lastKey = nullptr;
    QPointer<QObject> m_lastKeyReceiver;
};
