// The Flash movie header reader: the input is a movie file. What it reports must be
// sane, and reading it stays within the run's time and memory bounds whatever length the
// header declares.
#include "fuzz/FuzzSupport.h"
#include "media/FlashPlayer.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto info = readFlashMovie(fuzz::writeScratch("movie.swf", data, size));
    if (!info) return 0;
    if (std::strcmp(info->signature, "FWS") != 0 && std::strcmp(info->signature, "CWS") != 0 &&
        std::strcmp(info->signature, "ZWS") != 0)
        fuzz::fail("accepted a movie with signature", QString::fromLatin1(info->signature));
    if (info->fileLength < 8 || info->stageWidth < 0 || info->stageHeight < 0 || info->frameCount < 0 ||
        info->frameCount > 0xFFFF || !(info->frameRate >= 0) || !info->background.isValid())
        fuzz::fail("an impossible movie header was accepted");
    return 0;
}
