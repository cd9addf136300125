/*
 * Reads pictures into one 32-bit format, checks that an old screen and a new picture match in
 * size, writes PNGs, reads whole-number options, and sets up the application object the effect
 * tools share. Each failing helper prints its reason to stderr and returns nothing or false, so a
 * program's main only picks the exit code. EffectToolApp copies the arguments and picks the
 * offscreen platform before its QGuiApplication is made.
 */
#include "effects/tools/EffectTool.h"

#include <QImageReader>
#include <algorithm>
#include <cstdio>

std::optional<QImage> loadPicture(const QString &path)
{
    QImageReader reader(path);
    QImage img = reader.read();
    if (img.isNull()) {
        std::fprintf(stderr, "Cannot read picture %s: %s\n", qPrintable(path), qPrintable(reader.errorString()));
        return std::nullopt;
    }
    // Every picture comes out as RGB32, so the tools handle 4 bytes per pixel whatever format the
    // file had.
    return img.convertToFormat(QImage::Format_RGB32);
}

std::optional<std::pair<QImage, QImage>> loadPicturePair(const QString &oldPath, const QString &newPath)
{
    auto oldScreen = loadPicture(oldPath);
    // Both are read before either result is checked, so two unreadable files each print their own
    // message.
    auto picture = loadPicture(newPath);
    if (!oldScreen || !picture) return std::nullopt;
    if (oldScreen->size() != picture->size()) {
        std::fprintf(stderr, "OLD is %dx%d but NEW is %dx%d; both pictures must have the same size\n",
                     oldScreen->width(), oldScreen->height(), picture->width(), picture->height());
        return std::nullopt;
    }
    return std::pair{std::move(*oldScreen), std::move(*picture)};
}

bool savePng(const QImage &image, const QString &path)
{
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
    return false;
}

std::optional<int> parseArguments(const QStringList &args, const std::vector<NumberOption> &options, QStringList &files,
                                  void (*usage)())
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const NumberOption &o) { return a == QLatin1String(o.name); });
        if (option != options.end()) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "%s needs a value\n", qPrintable(a));
                usage();
                return 2;
            }
            // The pre-increment consumes the value, so it is not also collected as a file: "--step
            // 4 a b" sets step to 4 and leaves files a and b.
            const QString &text = args[++i];
            bool ok = false;
            const int v = text.toInt(&ok);
            // The range is inclusive, and text that toInt rejects fails as well: with lo 1,
            // "--step 0" and "--step x" both end with exit code 2.
            if (!ok || v < option->lo || v > option->hi) {
                std::fprintf(stderr, "%s needs a whole number from %d to %d, not \"%s\"\n", qPrintable(a), option->lo,
                             option->hi, qPrintable(text));
                usage();
                return 2;
            }
            *option->value = v;
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else if (a.startsWith("--")) {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(a));
            usage();
            return 2;
        } else {
            files << a;
        }
    }
    // No exit code: the caller goes on with the options set and the files in the order they were
    // given.
    return std::nullopt;
}

namespace {
QStringList argumentsAfterName(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    // Set here, before the application below is made.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return args;
}
} // namespace

// Members are initialised in declaration order, so args (and the platform setting) come before
// m_app. With m_qtArgc at 1, Qt sees only the program name; the count is a member because
// QGuiApplication keeps a reference to it.
EffectToolApp::EffectToolApp(int argc, char **argv) : args(argumentsAfterName(argc, argv)), m_app(m_qtArgc, argv) {}
