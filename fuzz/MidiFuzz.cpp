// The MIDI reader behind the music player's track length: the input is a music file.
// A length it reports is never negative; time and memory stay within the run's bounds.
#include "fuzz/FuzzSupport.h"
#include "media/MidiLength.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto ms = midiLengthMs(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (ms && *ms < 0) fuzz::fail("a negative MIDI length:", QString::number(*ms));
    return 0;
}
