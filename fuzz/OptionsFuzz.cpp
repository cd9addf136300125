// nuvira-build's command line: the input is its arguments, separated by NUL bytes. The
// parser either names what is wrong or gives options the builder can use as they are.
#include "cli/BuildOptions.h"
#include "fuzz/FuzzSupport.h"
#include "package/PackageFormat.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QStringList args;
    for (const QByteArray &a : QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0'))
        args << QString::fromUtf8(a);
    BuildOptions o;
    if (!ParseBuildOptions(args, o).isEmpty()) return 0;
    if (o.quit && (*o.quit < 1 || *o.quit > 5)) fuzz::fail("quit rule out of range", QString::number(*o.quit));
    if (o.screen && (o.screen->width() < 1 || o.screen->height() < 1)) fuzz::fail("empty screen size");
    if (!std::is_sorted(o.effects.begin(), o.effects.end()) ||
        std::adjacent_find(o.effects.begin(), o.effects.end()) != o.effects.end())
        fuzz::fail("effects not sorted and unique");
    for (int k : o.effects)
        if (!package::IsOfferedEffect(k)) fuzz::fail("an effect that is not offered:", QString::number(k));
    for (const QString &f : o.files)
        if (f.size() > 1 && f.startsWith('-')) fuzz::fail("an option taken as a file:", f);
    return 0;
}
