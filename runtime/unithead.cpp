#include "runtime/unithead.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QEnterEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <QPainter>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <unistd.h>

#include "effects/EffectPrimitives.h"
#include "package/PackageFormat.h"
#include "platform/Application.h"
#include "platform/MessageService.h"
#include "platform/Taskbar.h"
#include "platform/TempPath.h"
#include "runtime/ScreenCover.h"

namespace {
Qt::WindowFlags flagsFor(ShowPlace place)
{
    // Inside a daemon's window the input goes through to the daemon.
    if (place != ShowPlace::FullScreen) return Qt::Window | Qt::FramelessWindowHint | Qt::WindowTransparentForInput;
    return Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}
} // namespace

TForm1::TForm1(const QString &packagePath, ShowPlace place)
    : QWidget(nullptr, flagsFor(place)),
      m_packagePath(packagePath.isEmpty() ? QCoreApplication::applicationFilePath() : packagePath), m_place(place)
{
    setWindowTitle(title());
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (hosted()) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_X11DoNotAcceptFocus);
        setFocusPolicy(Qt::NoFocus);
    }
    // Button face; hidden behind the picture control.
    setAutoFillBackground(true);
    if (QScreen *s = QGuiApplication::primaryScreen()) setGeometry(s->geometry());

    ImageShow1 = new TImageShow(this);
    ImageShow1->SetAlign(alClient);
    ImageShow1->SetCenter(true);
    ImageShow1->SetColor(Qt::black);
    // An effect that failed on the animation thread is reported like any other error; the
    // slideshow goes on with the next picture.
    ImageShow1->OnError = [](TCustomImageShow *show, std::exception_ptr error) {
        Application::reportError(error, show->window());
    };

    FlashPlayer = new ::FlashPlayer(this);
    FlashPlayer->setGeometry(0, 0, 1, 1);
    FlashPlayer->hide();

    btnFlashFull = new QPushButton(QStringLiteral("btnFlashFull"), this);
    btnFlashFull->setGeometry(32, 48, 75, 25);
    btnFlashFull->setFocusPolicy(Qt::NoFocus);
    btnFlashFull->hide();
    connect(btnFlashFull, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnFlashFullClick(); }); });

    mpBack = new MediaPlayer(this);
    connect(mpBack, &MediaPlayer::OnNotify, this, [this](MediaPlayer *) { RunGuarded([this] { mpBackNotify(); }); });

    RefPosUnknown = QGuiApplication::platformName() == QLatin1String("wayland");

    SlidingTimer = new QTimer(this);
    SlidingTimer->setInterval(1000);
    connect(SlidingTimer, &QTimer::timeout, this, [this] { RunGuarded([this] { SlidingTimerTimer(); }); });

    // Tries the music lock while another copy holds it, a few times a second.
    m_musicRetry = new QTimer(this);
    m_musicRetry->setInterval(250);
    connect(m_musicRetry, &QTimer::timeout, this, [this] { RunGuarded([this] { musicRetryTimer(); }); });

    FormCreate();
}

TForm1::~TForm1()
{
    if (m_filterInstalled) qApp->removeEventFilter(this);
    if (m_musicLock >= 0) ::close(m_musicLock);
    // Show mode can end without FormClose (the loader's effect error ends the program
    // before the window is ever closed); the taskbar comes back all the same.
    if (!m_closed && !hosted()) Taskbar::show();
}

void TForm1::FormCreate()
{
    // Other numbers every time the program runs.
    m_random = EffectRandom(quint32(QDateTime::currentMSecsSinceEpoch()));
    ImageShow1->SetRandomSeed(m_random.state());
    EffectCount = 0;
    QString failure;
    try {
        // A folder of this copy's own, so that copies running at once never share files.
        const QString base = TempPath::path();
        m_copyFolder = std::make_unique<CopyFolder>(base);
        TempDir = m_copyFolder->path();
        m_musicLockFile = base + QStringLiteral("music.lock");
    } catch (const TempPathError &e) {
        // Without a private folder nothing can be extracted, so nothing can be shown.
        TempDir.clear();
        failure = QString::fromUtf8(e.what());
    }
    if (!hosted()) { // inside a daemon's window the daemon alone decides when the show ends
        qApp->installEventFilter(this);
        m_filterInstalled = true;
    }
    if (!TempDir.isEmpty()) {
        LoadPackage(m_packagePath, *this, *this, &failure);
        if (failure.isEmpty() && FileCount <= 0 && !m_endRequested)
            failure = QStringLiteral("%1 no lleva ninguna imagen ni película").arg(m_packagePath);
    }
    if (!failure.isEmpty()) cannotLoad(failure);
    if (SaverKind == QLatin1String("flash"))
        NextItem = FileCount > 1 ? 1 : 0;
    else
        NextItem = 0;
    MusicIndex = 0;
    IdleTicks = 100;
    mpBack->setNotify(true);
    SimulatingKey = false;
    if (!failure.isEmpty()) return; // nothing to show: the program ends
    if (!hosted()) Taskbar::hide();
    SlidingTimer->start();
}

void TForm1::showCoveringScreen()
{
    if (QScreen *s = QGuiApplication::primaryScreen()) setGeometry(s->geometry());
    showFullScreen();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        raise();
        activateWindow();
    }
    coverScreens();
    for (auto signal :
         {&QGuiApplication::screenAdded, &QGuiApplication::screenRemoved, &QGuiApplication::primaryScreenChanged})
        connect(qApp, signal, this, &TForm1::coverScreens, Qt::QueuedConnection);
}

void TForm1::coverScreens()
{
    if (m_closed) return;
    QScreen *primary = QGuiApplication::primaryScreen();
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (qsizetype i = m_covers.size() - 1; i >= 0; --i) {
        ScreenCover *c = m_covers[i];
        if (c->coveredScreen() == primary || !screens.contains(c->coveredScreen())) {
            m_covers.removeAt(i);
            delete c;
        }
    }
    if (!primary) return;
    if (windowHandle() && windowHandle()->screen() != primary) windowHandle()->setScreen(primary);
    setGeometry(primary->geometry());
    for (QScreen *s : screens) {
        if (s == primary) continue;
        const bool covered =
            std::any_of(m_covers.begin(), m_covers.end(), [s](ScreenCover *c) { return c->coveredScreen() == s; });
        if (covered) continue;
        auto *c = new ScreenCover(s, this);
        c->ImageShow->SetRandomSeed(ImageShow1->RandomSeed());
        connect(s, &QScreen::geometryChanged, c, [c](const QRect &r) { c->setGeometry(r); });
        m_covers << c;
        c->showOnScreen();
    }
}

QImage TForm1::fittedPicture(const QImage &picture) const
{
    const QSize area = size();
    if (!hosted() || picture.isNull() || picture.size() == area || area.isEmpty()) return picture;
    QImage canvas(area, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    const QImage scaled = picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter(&canvas).drawImage((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2, scaled);
    return canvas;
}

// ---- the loader's requests ----------------------------------------------------------

void TForm1::hideFlashPlayer() { FlashPlayer->resize(0, 0); }

void TForm1::showFlashPlayer() { FlashPlayer->show(); }

void TForm1::startMusic(const QString &path)
{
    // One copy at a time plays the music, and never one in a preview pane.
    if (m_place == ShowPlace::DaemonPane) return;
    if (m_place == ShowPlace::DaemonScreen && !takeMusicLock()) {
        // Another copy plays it; the first to try once it has ended takes over.
        m_waitingMusic = path;
        m_musicRetry->start();
        return;
    }
    mpBack->setFileName(path);
    mpBack->Open();
    mpBack->Play();
}

bool TForm1::takeMusicLock()
{
    if (m_musicLock < 0 && !m_musicLockFile.isEmpty()) m_musicLock = TempPath::tryLock(m_musicLockFile);
    return m_musicLock >= 0;
}

void TForm1::musicRetryTimer()
{
    if (!takeMusicLock()) return;
    m_musicRetry->stop();
    const QString path = std::exchange(m_waitingMusic, QString());
    MusicIndex = 0;
    mpBack->setFileName(path);
    mpBack->Open(); // a refused file leaves the handler; the application reports it
    mpBack->Play();
}

void TForm1::startMovie(const QString &path)
{
    FlashPlayer->setMovie(path);
    FlashPlayer->Play();
}

void TForm1::hidePointer()
{
    if (hosted()) return; // the pointer belongs to the daemon
    // Hidden for the rest of the run; the program never shows it again. sway ignores
    // Qt's blank cursor; a fully transparent picture hides it everywhere.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        QPixmap clear(16, 16);
        clear.fill(Qt::transparent);
        QGuiApplication::setOverrideCursor(QCursor(clear));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    }
}

QPoint TForm1::pointerPosition() { return QCursor::pos(); }

void TForm1::effectError()
{
    MessageService::message(QStringLiteral("Error al cargar efectos, crealo otra vez este proyector de pantalla   !"));
    endShow(0);
}

void TForm1::cannotLoad(const QString &cause)
{
    // Nothing can be shown: no window that nobody can close, no half of the pictures left.
    SlidingTimer->stop();
    mpBack->Close();
    FileCount = 0;
    MusicCount = 0;
    removeFiles();
    MessageService::message(QStringLiteral("No se puede abrir el protector de pantalla: %1").arg(cause));
    endShow(1);
}

void TForm1::endShow(int code)
{
    // The request takes effect once start-up has returned to the event loop.
    m_endRequested = true;
    m_endCode = code;
    // exit rather than quit: quit first asks every top-level window to close, and a
    // daemon's window, which holds ours, is not ours to close.
    QMetaObject::invokeMethod(
        qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

void TForm1::removeFiles()
{
    m_musicRetry->stop();
    if (m_copyFolder) m_copyFolder->remove();
}

// ---- the slideshow and the Flash movies ------------------------------------------------

void TForm1::SlidingTimerTimer()
{
    if (SaverKind == QLatin1String("picture")) {
        if (FileCount <= 0) return;
        const bool busy = ImageShow1->Busy() || std::any_of(m_covers.begin(), m_covers.end(),
                                                            [](ScreenCover *c) { return c->ImageShow->Busy(); });
        if (busy) return; // the tick is not counted
        ++IdleTicks;
        if (IdleTicks < SlideDelay) return;
        IdleTicks = 0;
        const int k = EffectCount > 0 ? m_random.next(EffectCount) : 0;
        const int style = EffectCount > 0 ? int(EffectList.value(k)) : 0;
        ImageShow1->SetStyle(style);
        QString error;
        const QString file = TempDir + PictureFileName(NextItem);
        if (!ImageShow1->LoadPicture(file, &error))
            // Leaves the handler: the application reports it, and the same picture is
            // tried again after the next interval.
            throw std::runtime_error(QStringLiteral("%1: %2").arg(QFileInfo(file).fileName(), error).toStdString());
        if (hosted()) ImageShow1->SetPicture(fittedPicture(ImageShow1->Picture()));
        ImageShow1->Execute();
        for (ScreenCover *c : m_covers) { // the same picture and effect on every screen
            c->ImageShow->SetStyle(style);
            c->ImageShow->SetPicture(ImageShow1->Picture());
            c->ImageShow->Execute();
        }
        ++NextItem;
        if (NextItem >= FileCount) NextItem = 0;
    } else if (SaverKind == QLatin1String("flash")) {
        if (FileCount <= 0) return;
        // A movie plays its own length, all its frames once, before the next replaces it.
        if (!FlashPlayer->shownThrough()) return;
        FlashPlayer->setMovie(TempDir + MovieFileName(NextItem));
        FlashPlayer->Play();
        ++NextItem;
        if (NextItem >= FileCount) NextItem = 0;
    }
}

void TForm1::FormResize()
{
    SimulatingKey = true;
    // A Space press and release handed straight to the hidden button: it takes them as a
    // press of itself and clicks. The press also reaches the key preview, which ignores it.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(btnFlashFull, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(btnFlashFull, &up);
    FlashPlayer->repaint();
    SimulatingKey = false;
}

void TForm1::btnFlashFullClick()
{
    QSize size = this->size();
    // Full screen the player covers the screen; inside a daemon's window, that window.
    if (QScreen *s = screen(); s && !hosted()) size = s->size();
    FlashPlayer->resize(size);
    // A click at the player's corner handed straight to it: it never passes AppMessage.
    FlashPlayer->click(QPoint(0, 0));
    FlashPlayer->repaint();
}

// ---- the music --------------------------------------------------------------------------

void TForm1::mpBackNotify()
{
    if (MusicCount <= 0) return;
    const bool ended = mpBack->Mode() == MediaMode::Stopped || mpBack->Position() == mpBack->Length();
    if (ended) {
        if (MusicIndex >= MusicCount - 1)
            MusicIndex = 0;
        else
            ++MusicIndex;
        const auto code = MusicIndex < MusicKinds.size() ? std::uint8_t(MusicKinds.at(MusicIndex)) : std::uint8_t(0);
        const QString name = TempDir + MusicFileName(MusicIndex, code);
        if (!QFileInfo(name).isFile()) MessageService::message(QStringLiteral("load music error"));
        mpBack->setFileName(name);
        mpBack->Open(); // a refused file leaves the handler; the application reports it
        mpBack->Play();
    }
    mpBack->setNotify(true);
}

// ---- input and closing ------------------------------------------------------------------

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        // On Wayland, where the pointer enters our window is the first place known of it.
        if (RefPosUnknown && watched->isWindowType()) {
            RefPos = static_cast<QEnterEvent *>(event)->globalPosition().toPoint();
            RefPosUnknown = false;
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
        // Every input message reaches its window first and is then passed on to widgets
        // (and from a widget to its parents); only the first delivery is the message.
        if (watched->isWindowType()) return AppMessage(watched, event);
        return false;
    case QEvent::KeyPress:
        if (watched->isWindowType()) {
            m_lastKey = nullptr; // a new key message starts here
            return false;
        }
        keyPreview(watched, static_cast<QKeyEvent *>(event));
        return false;
    default: return false;
    }
}

bool TForm1::AppMessage(QObject *, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *me = static_cast<QMouseEvent *>(event);
        const bool right = me->button() == Qt::RightButton;
        const bool left = me->button() == Qt::LeftButton;
        if ((left || right) && package::QuitsOnClick(QuitMode)) close();
        // No control ever sees a right-button press.
        return right;
    }
    if (event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        if (RefPosUnknown) {
            // Wayland: the first place known of the pointer is the reference, no move.
            RefPos = at;
            RefPosUnknown = false;
        }
        // A move event where the pointer already was (Wayland sends one each time the
        // pointer enters a window, or a pointer device appears) is no move.
        if (at == (m_lastMoveKnown ? m_lastMove : RefPos)) return false;
        m_lastMove = at;
        m_lastMoveKnown = true;
        if (package::QuitsOnMouseMove(QuitMode)) ++MoveCount;
        CurPos = at;
        if (MoveCount > 3) {
            // Signed differences: only right of or below the load-time point closes.
            if (qint64(CurPos.x()) - RefPos.x() > 20)
                close();
            else if (qint64(CurPos.y()) - RefPos.y() > 20)
                close();
        }
    }
    return false;
}

void TForm1::keyPreview(QObject *receiver, QKeyEvent *event)
{
    if (!receiver->isWidgetType()) return;
    auto *w = static_cast<QWidget *>(receiver);
    const bool ours =
        w == this || isAncestorOf(w) ||
        std::any_of(m_covers.begin(), m_covers.end(), [w](ScreenCover *c) { return c == w || c->isAncestorOf(w); });
    if (!ours) return;
    // The same key travelling from a child up to its parents counts once.
    if (event == m_lastKey && m_lastKeyReceiver && m_lastKeyReceiver->isWidgetType() &&
        w->isAncestorOf(static_cast<QWidget *>(m_lastKeyReceiver.data())))
        return;
    m_lastKey = event;
    m_lastKeyReceiver = receiver;
    FormKeyDown(event->key(), event->modifiers());
}

bool TForm1::isCloseCommand(int key, Qt::KeyboardModifiers shift)
{
    return key == Qt::Key_F4 && (shift & Qt::AltModifier);
}

void TForm1::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_Space && SimulatingKey) return; // the Flash sizing's own key
    if (package::QuitsOnKey(QuitMode) || isCloseCommand(key, shift)) close();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The close command always closes the window, in every quit mode.
    if (!m_closed) FormClose();
    // The other screens' windows go with it (the input that closes may be theirs, so
    // they are freed with this window, not now).
    for (ScreenCover *c : m_covers) c->hide();
    event->accept();
}

void TForm1::FormClose()
{
    m_closed = true;
    Taskbar::show();
}
