#include "runtime/Unitprewin.h"

#include <cstdio>

#include <QEventLoop>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <memory>

#include "platform/MessageService.h"
#include "runtime/HostWindow.h"
#include "runtime/ModeChoice.h"

TForm2::TForm2(QWidget *parent) : QWidget(parent, Qt::FramelessWindowHint)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    resize(165, 139);

    AAFadeText1 = new FadeText(this);
    AAFadeText1->setGeometry(0, 24, 145, 34);
    AAFadeText1->setBackground(Qt::white);
    AAFadeText1->setLines(previewLines());
}

QStringList TForm2::previewLines()
{
    return {QStringLiteral("NUVIRA"),
            QStringLiteral("Salvapantallas con tus fotos"),
            QStringLiteral("150 efectos de transición"),
            QStringLiteral("Música de fondo y Flash"),
            QStringLiteral("Equipo NUVIRA"),
            QStringLiteral("nuvira.example.org")};
}

int RunPreview(const QString &hostText)
{
    const std::optional<long long> host = ParsePreviewHost(hostText);
    if (!host) {
        MessageService::message(QStringLiteral("'%1' is not a valid integer value").arg(hostText));
        return 1;
    }
    const WId id = WId(quint64(*host) & 0xffffffffu);
    // Wayland has no windows of other programs to play in: a failure, said as such.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("offscreen")) {
        std::fprintf(stderr, "%s: the preview plays inside an X11 window; the %s platform has none\n",
                     qPrintable(QCoreApplication::applicationName().trimmed()), qPrintable(platform));
        return 1;
    }

    // The host's size comes from the X server: Qt does not know a foreign window's size.
    std::unique_ptr<HostWindow> watch;
    QSize hostSize;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        watch = std::make_unique<HostWindow>(quint32(id));
        if (!watch->exists()) return 0; // the host is already gone: nothing to preview in
        hostSize = watch->size();
    }

    QWindow *hostWindow = QWindow::fromWinId(id);
    if (!hostWindow) return 0;
    if (!hostSize.isValid() || hostSize.isEmpty()) hostSize = hostWindow->geometry().size();

    auto *form = new TForm2;
    form->setAttribute(Qt::WA_NativeWindow);
    form->winId(); // creates the native window so it can be re-parented
    form->windowHandle()->setParent(hostWindow);
    if (hostSize.isValid() && !hostSize.isEmpty())
        form->setGeometry(QRect(QPoint(0, 0), hostSize));
    else
        form->move(0, 0);
    form->show();

    // The preview runs until its window closes or its host goes away.
    QEventLoop loop;
    QPointer<TForm2> guard(form);
    if (watch) QObject::connect(watch.get(), &HostWindow::gone, &loop, &QEventLoop::quit);
    QTimer watchTimer;
    watchTimer.setInterval(250);
    QObject::connect(&watchTimer, &QTimer::timeout, &loop, [&] {
        if (!guard || !guard->isVisible()) loop.quit();
    });
    watchTimer.start();
    loop.exec();
    watchTimer.stop();

    if (guard) {
        // The host may already be destroyed, and our native window with it: detach
        // before freeing so Qt does not act on a window the server removed.
        guard->hide();
        delete guard.data();
    }
    delete hostWindow;
    return 0;
}
