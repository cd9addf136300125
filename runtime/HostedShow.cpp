#include "runtime/HostedShow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <cstdio>

#include "platform/Application.h"
#include "runtime/HostWindow.h"
#include "runtime/ModeChoice.h"
#include "runtime/unithead.h"

int RunHosted(quint32 hostWindow, bool pane)
{
    const QByteArray id = "0x" + QByteArray::number(hostWindow, 16);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "%s: playing inside window %s needs an X11 display\n",
                     qPrintable(QCoreApplication::applicationName()), id.constData());
        return 1;
    }
    HostWindow host(hostWindow);
    if (!host.exists()) {
        std::fprintf(stderr, "%s: there is no window %s to play in\n", qPrintable(QCoreApplication::applicationName()),
                     id.constData());
        return 1;
    }
    QWindow *foreign = QWindow::fromWinId(WId(hostWindow));
    int code = 0;
    {
        TForm1 form(QString(), IsPreviewPane(pane, host.size()) ? ShowPlace::DaemonPane : ShowPlace::DaemonScreen);
        form.setAttribute(Qt::WA_NativeWindow);
        form.winId(); // the native window, so that it can become the host's child
        form.windowHandle()->setParent(foreign);
        form.setGeometry(QRect(QPoint(0, 0), host.size()));
        QObject::connect(&host, &HostWindow::resized, &form, [&form](QSize s) { form.resize(s); });
        // exit rather than quit: quit would first ask the host window to close.
        QObject::connect(&host, &HostWindow::gone, qApp, [] { QCoreApplication::exit(0); });
        code = form.endCode();
        if (!form.endRequested()) {
            form.show();
            code = QCoreApplication::exec();
        }
        form.removeFiles();
        Application::loopEnded();
        // Our window goes with the host's; detach it first so that Qt does not act on a
        // window the server already removed.
        form.hide();
        form.windowHandle()->setParent(nullptr);
    }
    delete foreign;
    return code;
}
