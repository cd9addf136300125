/*
 * A frameless, black, stay-on-top window that covers one given screen and holds an image show
 * filling it, which the show window drives. The constructor builds the background and the image
 * show, whose errors are reported against this window. showOnScreen has to come after
 * construction, since it creates the native window before placing it.
 */
#include "runtime/ScreenCover.h"

#include "platform/Application.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

ScreenCover::ScreenCover(QScreen *screen, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_screen(screen)
{
    setWindowTitle(QStringLiteral("NUVIRA "));
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    ImageShow = new TImageShow(this);
    ImageShow->SetAlign(alClient);
    ImageShow->SetCenter(true);
    ImageShow->SetColor(Qt::black);
    ImageShow->OnError = [](TCustomImageShow *show, std::exception_ptr error) {
        Application::reportError(error, show->window());
    };
}

void ScreenCover::showOnScreen()
{
    // setScreen needs windowHandle(), which exists only once winId has created the native window.
    winId(); // the native window, so that it can be placed on its screen
    windowHandle()->setScreen(m_screen);
    setGeometry(m_screen->geometry());
    showFullScreen();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
}
