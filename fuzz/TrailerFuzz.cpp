// The trailer reader. The input is a package (or a bare trailer): its last 600 bytes,
// padded with zeros in front when shorter, are read as the runtime reads them. An
// accepted trailer must stay inside the format's limits, give the loader what it indexes
// (a picture package with music has a first track) and survive being written again.
#include "fuzz/FuzzSupport.h"
#include "package/PackageFormat.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

bool sameTrailer(const package::Trailer &a, const package::Trailer &b)
{
    return a.saverType == b.saverType && a.musicFlag == b.musicFlag && a.fileCount == b.fileCount &&
           a.quitMode == b.quitMode && a.reserved == b.reserved && a.musicKinds == b.musicKinds &&
           a.interval == b.interval && a.effectFlags == b.effectFlags && a.sizes == b.sizes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace package;
    std::array<std::uint8_t, TrailerSize> bytes{};
    const std::size_t n = std::min<std::size_t>(size, TrailerSize);
    std::memcpy(bytes.data() + (TrailerSize - n), data + (size - n), n);

    Trailer t;
    std::string why;
    if (!ReadTrailer(bytes, t, &why)) {
        if (why.empty()) fuzz::fail("a refused trailer without a reason");
        return 0;
    }
    const int m = t.musicCount();
    if (t.fileCount < 0 || m < 0 || m > MaxMusicFiles || t.fileCount + m > MaxPieces)
        fuzz::fail("accepted counts outside the format");
    if (int(t.sizes.size()) != t.fileCount + m) fuzz::fail("size table does not match the counts");
    if (std::any_of(t.sizes.begin(), t.sizes.end(), [](std::int32_t s) { return s < 0; }))
        fuzz::fail("accepted a negative size");
    if (!t.isPictures() && m != 0) fuzz::fail("a Flash trailer with music");
    if (t.isPictures() && t.hasMusic() && m == 0) fuzz::fail("music flag 14 but no track");
    for (int k : UsableEffects(t.effectFlags))
        if (t.effectFlags[std::size_t(k)] != 1 || IsExcludedEffect(k)) fuzz::fail("unusable effect offered");

    if (!TrailerLimitError(t).empty()) return 0;
    Trailer again;
    if (!ReadTrailer(WriteTrailer(t), again, &why))
        fuzz::fail("a trailer written from an accepted one is refused:", QString::fromStdString(why));
    if (!sameTrailer(t, again)) fuzz::fail("a trailer changed when written and read again");
    return 0;
}
