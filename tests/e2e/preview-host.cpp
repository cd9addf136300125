// A stand-in for a screensaver daemon's window or the settings program's preview pane: a
// plain blue window at the given place (default 320x240+100+100). It prints its X11
// window id and stays until it is killed.
// usage: nuvira-preview-host [WxH+X+Y]
#include <QApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QWidget>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QRect geometry(100, 100, 320, 240);
    if (argc > 1) {
        static const QRegularExpression re(QStringLiteral("^(\\d+)x(\\d+)\\+(\\d+)\\+(\\d+)$"));
        const auto m = re.match(QString::fromLocal8Bit(argv[1]));
        if (!m.hasMatch()) {
            std::fprintf(stderr, "usage: %s [WxH+X+Y]\n", argv[0]);
            return 2;
        }
        geometry = QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    }
    QWidget host(nullptr, Qt::FramelessWindowHint);
    host.setWindowTitle(QStringLiteral("preview host"));
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, QColor(0x33, 0x66, 0x99));
    host.setPalette(pal);
    host.setAutoFillBackground(true);
    host.setGeometry(geometry);
    host.show();
    std::printf("%llu\n", static_cast<unsigned long long>(host.winId()));
    std::fflush(stdout);
    return app.exec();
}
