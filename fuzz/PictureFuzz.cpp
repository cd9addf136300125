// Picture preparation as the builder and the creator's preview run it: the input is a
// source picture, named .bmp or .gif when it starts like one and .jpg otherwise. It is
// either refused with PictureError or prepared into a JPEG of the screen's size; within
// the run's bounds (1 GiB, 2 seconds) either way.
#include "builder/PicturePreparation.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>

namespace {
const QSize Screen(640, 480);

QString nameFor(const std::uint8_t *data, std::size_t size)
{
    if (size >= 2 && std::memcmp(data, "BM", 2) == 0) return QStringLiteral("picture.bmp");
    if (size >= 3 && std::memcmp(data, "GIF", 3) == 0) return QStringLiteral("picture.gif");
    return QStringLiteral("picture.jpg");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = fuzz::writeScratch(nameFor(data, size), data, size);
    QByteArray jpeg;
    try {
        jpeg = PreparePicture(path, Screen, MaskOption{false, {}, {}});
    } catch (const PictureError &) {
        return 0;
    }
    if (DecodeJpegData(jpeg).size() != Screen) fuzz::fail("a prepared picture is not screen-sized");
    return 0;
}
