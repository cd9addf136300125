// Opens a music file with the media player, as the runtime does, and plays it for a
// moment; prints its length or the player's error. bench/media/memory.sh runs it under
// /usr/bin/time for the peak memory and CPU time of hostile files.
// Usage: open_music FILE [PLAY-MS] (0: open only)
#include "media/MediaPlayer.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: open_music FILE [PLAY-MS]\n");
        return 2;
    }
    MediaPlayer player;
    player.setFileName(QString::fromLocal8Bit(argv[1]));
    try {
        player.Open();
    } catch (const MediaError &e) {
        std::printf("refused: %s\n", e.what());
        return 1;
    }
    std::printf("length %lld ms\n", static_cast<long long>(player.Length()));
    const int playMs = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (playMs <= 0) return 0;
    player.Play();
    QTimer::singleShot(playMs, &app, &QCoreApplication::quit);
    return app.exec();
}
