// The creator: one main window, the wizard that builds NUVIRA screensavers.
#include "creator/mainUnit.h"
#include "media/FlashComponent.h"
#include "platform/Application.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

int main(int argc, char **argv)
{
    Application app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QCoreApplication::setApplicationName(AppTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral("nuvira"));
    // Savers stored anywhere find the Flash component of the creator that built them.
    FlashComponent::recordOwn(QCoreApplication::applicationDirPath());

    const QPointer<TSaverForm> window = new TSaverForm;
    window->setAttribute(Qt::WA_DeleteOnClose); // closing frees the window and ends the program
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(), screen->availableGeometry()));
    window->show();
    const int result = app.exec();
    delete window; // still there when a signal ended the loop: a running build stops first
    return result;
}
