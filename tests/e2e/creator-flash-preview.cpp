// Shows a movie in the creator's preview the way a person would: the Flash kind on the
// first page, the movie added to the source list of the second and clicked there. The
// component is looked for in COMPONENT-FOLDER. Prints "preview: X Y W H" (the preview's
// place on the screen) once the movie was handed over, then keeps the window open
// until its standard input closes.
// usage: creator-flash-preview MOVIE COMPONENT-FOLDER
#include "creator/mainUnit.h"
#include "media/FlashComponent.h"
#include "media/FlashPlayer.h"
#include "platform/Application.h"

#include <QListWidget>
#include <QToolButton>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTest>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    Application app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (argc != 3) {
        std::fprintf(stderr, "usage: creator-flash-preview MOVIE COMPONENT-FOLDER\n");
        return 2;
    }
    FlashComponent::setSearchDirs({QFile::decodeName(argv[2])});
    TSaverForm w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return 3;
    QTest::mouseClick(w.scRdoFlaType, Qt::LeftButton, {}, QPoint(8, w.scRdoFlaType->height() / 2));
    QTest::mouseClick(w.nextButtons[0], Qt::LeftButton);
    QTest::qWait(300);
    w.lbSourcefiles->addItem(QFile::decodeName(argv[1]));
    const QRect item = w.lbSourcefiles->visualItemRect(w.lbSourcefiles->item(0));
    QTest::mouseClick(w.lbSourcefiles->viewport(), Qt::LeftButton, {}, item.center());
    QTest::qWait(300);
    if (!w.swfPreview->isRendered()) {
        std::printf("not rendered: %s\n", qPrintable(w.swfPreview->movie()));
        return 4;
    }
    const QPoint at = w.swfPreview->mapToGlobal(QPoint(0, 0));
    std::printf("preview: %d %d %d %d\n", at.x(), at.y(), w.swfPreview->width(), w.swfPreview->height());
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[64];
        if (read(STDIN_FILENO, buf, sizeof buf) <= 0) app.quit();
    });
    return app.exec();
}
