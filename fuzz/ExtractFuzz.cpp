// The whole package loading: the input is a saver package, the loader extracts it into a
// fresh private folder. Afterwards nothing may have appeared anywhere else: the scratch
// folder, which is also the working directory, the home, temporary, runtime and
// configuration folders, holds only the package and the private folder. Every extracted
// file must be a regular file named after a piece of the trailer holding exactly that
// piece's bytes.
#include "fuzz/FuzzSupport.h"
#include "package/PackageFormat.h"
#include "platform/TempPath.h"
#include "runtime/LoadPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstring>
#include <unistd.h>

namespace {

class NoMedia : public PackageMedia {
public:
    void hideFlashPlayer() override {}
    void showFlashPlayer() override {}
    void startMusic(const QString &) override {}
    void startMovie(const QString &) override {}
    void hidePointer() override {}
    QPoint pointerPosition() override { return {}; }
    void effectError() override {}
};

struct Piece {
    qint64 offset;
    qint64 length;
};

// Where each piece the trailer names lies in the package, by its extracted file name.
QHash<QString, Piece> expectedPieces(const std::uint8_t *data, std::size_t size)
{
    QHash<QString, Piece> pieces;
    package::Trailer t;
    if (size < std::size_t(package::TrailerSize) ||
        !package::ReadTrailer(std::span<const std::uint8_t, package::TrailerSize>(data + size - package::TrailerSize,
                                                                                  package::TrailerSize),
                              t))
        return pieces;
    qint64 position = qint64(size) - package::TrailerSize;
    for (int i = t.fileCount - 1; i >= 0; --i) {
        position -= t.sizes[std::size_t(i)];
        pieces.insert(t.isPictures() ? PictureFileName(i) : MovieFileName(i), {position, t.sizes[std::size_t(i)]});
    }
    for (int j = t.musicCount() - 1; j >= 0; --j) {
        const auto length = t.sizes[std::size_t(t.fileCount + j)];
        position -= length;
        if (*package::MusicExtension(t.musicKinds[std::size_t(j)]))
            pieces.insert(MusicFileName(j, t.musicKinds[std::size_t(j)]), {position, length});
    }
    return pieces;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt();
    const QByteArray root = QFile::encodeName(fuzz::scratchFolder());
    for (const char *folder : {"HOME", "TMPDIR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(folder, root);
    if (::chdir(root.constData()) != 0) fuzz::fail("cannot enter the scratch folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString root = fuzz::scratchFolder();
    QDir(root + "nuvira").removeRecursively();
    TempDir = TempPath::ensurePrivateFolder(root + "nuvira");
    const QString package = fuzz::writeScratch("package.scr", data, size);

    PlayerState state;
    NoMedia media;
    const bool loaded = LoadPackage(package, state, media);

    const QStringList around =
        QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (around != QStringList{"nuvira", "package.scr"})
        fuzz::fail("written outside the private folder:", around.join(' '));

    const QHash<QString, Piece> pieces = expectedPieces(data, size);
    const QFileInfoList extracted =
        QDir(TempDir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &f : extracted) {
        const auto piece = pieces.find(f.fileName());
        if (piece == pieces.end() || f.isSymLink() || !f.isFile())
            fuzz::fail("unexpected extracted file", f.fileName());
        QFile file(f.filePath());
        if (!file.open(QIODevice::ReadOnly)) fuzz::fail("cannot read back", f.fileName());
        const QByteArray bytes = file.readAll();
        if (piece->offset < 0) fuzz::fail("extracted a piece that lies outside the package", f.fileName());
        if (bytes.size() > piece->length ||
            std::memcmp(bytes.constData(), data + piece->offset, std::size_t(bytes.size())) != 0)
            fuzz::fail("an extracted file is not its piece", f.fileName());
        if (loaded && bytes.size() != piece->length) fuzz::fail("a piece extracted short", f.fileName());
    }
    if (loaded && extracted.size() != pieces.size()) fuzz::fail("loading succeeded but pieces are missing");
    return 0;
}
