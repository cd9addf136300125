// nuvira-build: builds a screensaver package from the command line, with the same
// builder code as the creator.
#include "builder/BuildCommand.h"
#include "builder/Install.h"
#include "builder/BuildSaver.h"
#include "builder/WritePackage.h"
#include "cli/BuildOptions.h"
#include "media/FlashComponent.h"
#include "package/PackageFormat.h"
#include "platform/MessageService.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <cstring>
#include <xcb/xcb.h>

namespace {

// A path as it can be printed: control characters as C escapes.
QString printable(const QString &path)
{
    // Newline and tab get their C escapes, other C0 controls and DEL a two-digit hex escape, e.g.
    // the character 0x1b becomes \x1b; every other character, non-ASCII included, is kept.
    QString out;
    for (const QChar c : path) {
        if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// The trailer of a package file; a file that is none is reported. f stays open.
std::optional<package::Trailer> readPackage(QFile &f)
{
    const QString path = f.fileName();
    // On success the file stays open, so callers such as inspect can still ask its size.
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "nuvira-build: cannot open %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
        return std::nullopt;
    }
    // The trailer is the last TrailerSize bytes; a file shorter than that, or a seek that fails,
    // is reported as too short.
    if (f.size() < package::TrailerSize || !f.seek(f.size() - package::TrailerSize)) {
        std::fprintf(stderr, "nuvira-build: %s is too short to be a package\n", qPrintable(path));
        return std::nullopt;
    }
    std::array<std::uint8_t, package::TrailerSize> bytes{};
    if (f.read(reinterpret_cast<char *>(bytes.data()), package::TrailerSize) != package::TrailerSize) {
        std::fprintf(stderr, "nuvira-build: cannot read %s\n", qPrintable(path));
        return std::nullopt;
    }
    package::Trailer t;
    std::string why;
    // ReadTrailer fills why with its reason, which is printed after the path.
    if (!package::ReadTrailer(bytes, t, &why)) {
        std::fprintf(stderr, "nuvira-build: %s: bad trailer: %s\n", qPrintable(path), why.c_str());
        return std::nullopt;
    }
    return t;
}

// --install and --uninstall: say what changed, or that nothing did.
int installOrUninstall(const QString &path, bool install, std::optional<int> idleDelay = std::nullopt)
{
    // Checked before the file is opened; the path is shown through printable so the message itself
    // carries no raw control characters.
    if (HasControlCharacters(path)) {
        std::fprintf(stderr, "nuvira-build: %s: a screensaver's path must not hold control characters\n",
                     qPrintable(printable(path)));
        return 1;
    }
    QFile f(path);
    // The file must read as a package before anything is installed or removed; readPackage has
    // already printed why it is not.
    if (!readPackage(f)) return 1;
    try {
        // Both calls return lines describing what they changed and report failure by throwing; any
        // std::exception becomes exit status 1.
        const QStringList changes = install ? InstallSaver(path, idleDelay) : UninstallSaver(path);
        for (const QString &c : changes) std::printf("%s\n", qPrintable(c));
        if (changes.isEmpty()) std::printf("nothing to change\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "nuvira-build: %s\n", e.what());
        return 1;
    }
    return 0;
}

int inspect(const QString &path)
{
    QFile f(path);
    const std::optional<package::Trailer> read = readPackage(f);
    if (!read) return 1;
    const package::Trailer &t = *read;
    long long pieces = 0;
    for (auto s : t.sizes) pieces += s;
    // What precedes the pieces is the runtime: a 50000-byte file whose pieces add up to 30000 has
    // 50000 - TrailerSize - 30000 runtime bytes; a negative result means the sizes claim more than
    // the file holds.
    const long long runtimeSize = f.size() - package::TrailerSize - pieces;
    std::printf("file size: %lld\n", (long long)f.size());
    if (runtimeSize >= 0)
        std::printf("runtime size: %lld\n", runtimeSize);
    else
        std::printf("runtime size: none: the pieces need %lld bytes more than the file holds; the runtime refuses "
                    "this package\n",
                    -runtimeSize);
    std::printf("saver type: %d (%s)\n", t.saverType, t.isPictures() ? "pictures" : "flash");
    std::printf("music flag: %d\n", t.musicFlag);
    std::printf("file count: %d\n", t.fileCount);
    std::printf("quit mode: %d\n", t.quitMode);
    std::printf("reserved: %d\n", t.reserved);
    if (t.isPictures()) {
        std::printf("music count: %d\n", t.musicCount());
        std::printf("music kinds:");
        // Each music kind is printed as one character.
        for (auto k : t.musicKinds) std::printf(" %c", k);
        std::printf("\ninterval: %d\n", t.interval);
        // The effects the runtime plays: flags of exactly 1, not excluded. Others are listed
        // apart, since the runtime ignores them.
        const auto usable = package::UsableEffects(t.effectFlags);
        std::printf("effects:");
        for (int k : usable) std::printf(" %d", k);
        std::printf("\nignored effect flags:");
        // Lists every nonzero flag that UsableEffects left out, as number=value, so stray flag
        // values are visible.
        for (int k = 0; k < package::EffectFlagCount; ++k)
            if (t.effectFlags[std::size_t(k)] && std::find(usable.begin(), usable.end(), k) == usable.end())
                std::printf(" %d=%d", k, t.effectFlags[std::size_t(k)]);
        std::printf("\n");
    }
    std::printf("sizes:");
    for (auto s : t.sizes) std::printf(" %d", s);
    std::printf("\n");
    // Status 1 marks a package whose sizes do not fit the file, even though everything was
    // printed.
    return runtimeSize >= 0 ? 0 : 1;
}

// Whether an X server answers at DISPLAY. A stale forwarded DISPLAY names none, and Qt's
// X platform would end the program when it cannot connect.
bool xServerReachable()
{
    // Without DISPLAY there is nothing to try; xcb_connect with a null name reads DISPLAY itself.
    if (qgetenv("DISPLAY").isEmpty()) return false;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const bool ok = c && xcb_connection_has_error(c) == 0;
    // The connection is closed whether or not it had an error; only the answer is kept.
    if (c) xcb_disconnect(c);
    return ok;
}

QSize primaryScreenSize()
{
    // The offscreen platform, which main picks when --screen is given or no X server answers, has
    // no real screen, so it is not asked.
    const QScreen *primary =
        QGuiApplication::platformName() == QLatin1String("offscreen") ? nullptr : QGuiApplication::primaryScreen();
    return primary ? primary->size() : QSize(1920, 1080);
}

// What a failed build prints: the step, the file at fault and the cause.
void report(const BuildOutcome &outcome)
{
    using Failure = BuildOutcome::Failure;
    // Most cases print and return; UnsupportedPicture shows its message and then falls through to
    // the shared printing of file and detail below, as do failure kinds without a case.
    switch (outcome.failure) {
    case Failure::NoSources:
        MessageService::message(QStringLiteral("Selecciona imagenes o un archivo Swf primero"));
        return;
    case Failure::NoEffects:
        MessageService::message(QStringLiteral("Selecciona al menos un efecto para el proyector scr "));
        return;
    case Failure::BeyondLimits: MessageService::message(outcome.detail); return;
    case Failure::RuntimeNotWritten:
        std::fprintf(stderr, "nuvira-build: cannot write %s: %s\n", qPrintable(outcome.file),
                     qPrintable(outcome.detail));
        return;
    case Failure::BadOutputPath:
        std::fprintf(stderr, "nuvira-build: %s: a screensaver's path must not hold control characters\n",
                     qPrintable(printable(outcome.file)));
        return;
    case Failure::DiskFull:
        std::fprintf(stderr, "nuvira-build: cannot write %s: the disk is full (no space left in %s)\n",
                     qPrintable(outcome.file), qPrintable(outcome.detail));
        MessageService::message(QStringLiteral("Proceso falló !"));
        return;
    case Failure::UnsupportedPicture: MessageService::message(QStringLiteral("file not support")); break;
    default: break;
    }
    // The file goes in front of the detail only when the detail does not already contain it, so no
    // path is printed twice.
    if (!outcome.file.isEmpty() && !outcome.detail.contains(outcome.file))
        std::fprintf(stderr, "nuvira-build: %s: %s\n", qPrintable(outcome.file), qPrintable(outcome.detail));
    else if (!outcome.detail.isEmpty())
        // The library's text names the file already.
        std::fprintf(stderr, "nuvira-build: %s\n", qPrintable(outcome.detail));
    MessageService::message(QStringLiteral("Proceso falló !"));
}

} // namespace

int main(int argc, char **argv)
{
    // A display is only asked for the screen size: never with --screen, and never when no
    // X server answers (then the size is 1920x1080).
    bool screenGiven = false;
    // Done on the raw argv because the platform must be chosen before QGuiApplication exists; any
    // argument equal to "--screen" counts.
    for (int i = 1; i < argc; ++i) screenGiven |= std::strcmp(argv[i], "--screen") == 0;
    // Setting QT_QPA_PLATFORM here makes the application start without connecting to a display.
    if (screenGiven || !xServerReachable()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("NUVIRA "));
    // The system's messages go to standard error.
    StderrMessageService messages(QStringLiteral("nuvira-build"));
    // Installed before any build or install step, so the MessageService texts they send reach
    // standard error.
    MessageService::install(&messages);
    // Savers stored anywhere find the Flash component of the nuvira-build that built them.
    FlashComponent::recordOwn(QCoreApplication::applicationDirPath());

    BuildOptions o;
    // mid(1) drops the program name; argument errors exit with status 2 and print the usage, while
    // later failures exit with 1.
    if (const QString error = ParseBuildOptions(app.arguments().mid(1), o); !error.isEmpty()) {
        std::fprintf(stderr, "nuvira-build: %s\n%s", qPrintable(error), BuildUsage);
        return 2;
    }
    if (o.help) {
        std::fputs(BuildUsage, stdout);
        return 0;
    }
    // The first given of --inspect, --install and --uninstall decides the run, and the build
    // options then go unused.
    if (!o.inspect.isEmpty()) return inspect(o.inspect);
    if (!o.install.isEmpty()) return installOrUninstall(o.install, true, o.idleDelay);
    if (!o.uninstall.isEmpty()) return installOrUninstall(o.uninstall, false);

    // -o is demanded only when files were given; with no files the request still goes on to
    // BuildSaver.
    if (o.output.isEmpty() && !o.files.isEmpty()) {
        std::fprintf(stderr, "nuvira-build: -o OUTPUT is required\n%s", BuildUsage);
        return 2;
    }
    // Rejects an output that names a folder: "out/" has an empty file name, and "out/." and
    // "out/.." name directories.
    if (const QString name = QFileInfo(o.output).fileName();
        !o.output.isEmpty() && (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))) {
        std::fprintf(stderr, "nuvira-build: -o needs a file name, not a folder: %s\n", qPrintable(printable(o.output)));
        return 2;
    }
    // Flash savers take no music; this ends with status 2 like an argument error.
    if (o.flash && !o.music.isEmpty()) {
        MessageService::message(QStringLiteral("En Flash no se puede poner sonidos ."));
        return 2;
    }
    // Every picture, movie and music file must be an existing regular file before anything is
    // built; a folder fails here too.
    for (const QString &f : o.files + o.music) {
        if (!QFileInfo(f).isFile()) {
            std::fprintf(stderr, "nuvira-build: cannot read %s\n", qPrintable(f));
            return 1;
        }
    }
    BuildRequest request;
    request.sources = o.files;
    PackageSettings &s = request.settings;
    s.saverType = o.flash ? SaverType::Flash : SaverType::Pictures;
    s.musicFiles = o.music;
    // Without --quit, a Flash saver closes on a key and a picture saver when the mouse moves, the
    // defaults the usage gives as 3 and 1.
    s.quitRule = o.quit.value_or(int(o.flash ? package::QuitRule::KeyPress : package::QuitRule::MouseMove));
    s.delaySeconds = o.delay;
    s.enabledEffects = o.effects;
    s.mask.checked = false;
    // The screen is asked for its size only when --screen was not given.
    s.screen = o.screen.value_or(primaryScreenSize());
    // The path with its extension replaced is the one written and, on success, printed as the only
    // line on standard output.
    const QString output = ReplaceExtension(o.output, o.exe ? QStringLiteral(".exe") : QStringLiteral(".scr"));
    request.output = output;
    // Runs on this thread, with no progress callback and no cancel flag.
    const BuildOutcome outcome = BuildSaver(request);
    if (!outcome) {
        report(outcome);
        return 1;
    }
    std::printf("%s\n", qPrintable(output));
    return 0;
}
