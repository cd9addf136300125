#include "media/FlashMovie.h"
#include "builder/WritePackage.h"

#include "builder/BuildCommand.h"
#include "package/PackageFormat.h"

#include <QFile>
#include <QFileInfo>

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr qint64 MaxStored = std::numeric_limits<std::int32_t>::max(); // sizes are 32-bit signed

// Appends the whole of a source file to out, one buffer at a time. Returns its size, or
// -1 when it cannot be read or written; *writeErr is errno after a failed write, or -1
// when the source could not be read.
qint64 appendFile(QFileDevice &out, const QString &path, int *writeErr)
{
    *writeErr = -1;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return -1;
    static constexpr qint64 Chunk = 1 << 20;
    QByteArray buffer(Chunk, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = in.read(buffer.data(), Chunk);
        if (n < 0) return -1;
        if (n == 0) break;
        if (out.write(buffer.constData(), n) != n) {
            *writeErr = errno;
            return -1;
        }
        total += n;
        if (total > MaxStored) return -1;
    }
    return total;
}

} // namespace

QString PackageLimitProblem(const QStringList &sources, const PackageSettings &s)
{
    const bool pictures = s.saverType == SaverType::Pictures;
    const qsizetype music = pictures ? s.musicFiles.size() : 0;
    if (pictures && music > package::MaxMusicFiles)
        return QStringLiteral("Demasiados sonidos: como máximo %1.").arg(package::MaxMusicFiles);
    if (sources.size() + music > package::MaxPieces)
        return QStringLiteral("Demasiados archivos: como máximo %1 entre imágenes y sonidos.").arg(package::MaxPieces);
    qint64 copied = 0;
    for (const QString &f : pictures ? s.musicFiles : sources) copied += QFileInfo(f).size();
    if (copied > MaxStored) return QStringLiteral("Los archivos suman 2 GB o más; el protector no puede guardarlos.");
    return {};
}

namespace {

using Failure = BuildOutcome::Failure;

BuildOutcome finish(QFileDevice &out, const package::Trailer &t)
{
    const auto bytes = package::WriteTrailer(t);
    if (out.write(reinterpret_cast<const char *>(bytes.data()), package::TrailerSize) != package::TrailerSize ||
        !out.flush())
        return WriteFailure(Failure::WriteFailed, out, out.fileName(), errno);
    return {};
}

// A copied piece that failed: the source could not be read, or the output not written.
BuildOutcome copyFailure(const QFileDevice &out, const QString &source, int writeErr)
{
    if (writeErr >= 0 || out.error() != QFileDevice::NoError)
        return WriteFailure(Failure::WriteFailed, out, out.fileName(), writeErr);
    return BuildOutcome::fail(Failure::UnreadableSource, source, QStringLiteral("cannot read the file"));
}

// One prepared picture: its JPEG, or why it could not be prepared.
struct Prepared {
    QByteArray jpeg;
    BuildOutcome outcome;
};

Prepared prepareOne(const QString &source, const PackageSettings &settings)
{
    try {
        return {PreparePicture(source, settings.screen, settings.mask), {}};
    } catch (const UnsupportedPicture &e) {
        return {{}, BuildOutcome::fail(Failure::UnsupportedPicture, source, QString::fromUtf8(e.what()))};
    } catch (const std::exception &e) {
        return {{}, BuildOutcome::fail(Failure::BadPicture, source, QString::fromUtf8(e.what()))};
    }
}

// At most this many workers, whatever the number of cores: each holds one decoded
// picture (up to PictureMemoryBudget) while it works.
constexpr int MaxPreparationThreads = 4;

// Prepares the pictures on a few worker threads, one picture a worker at a time, taken in
// order; the writer takes the results in order. Workers run at most `ahead` pictures
// beyond the one the writer waits for, so finished JPEGs do not pile up either. A worker
// reads the cancel flag before each picture; the destructor stops and joins them all.
class PreparationPool {
public:
    PreparationPool(const QStringList &sources, const PackageSettings &settings, const std::atomic<bool> *cancel)
        : m_sources(sources), m_settings(settings), m_cancel(cancel), m_results(std::size_t(sources.size()))
    {
        const int threads =
            std::clamp(QThread::idealThreadCount(), 1, std::min<int>(MaxPreparationThreads, int(sources.size())));
        m_ahead = 2 * threads;
        for (int i = 0; i < threads; ++i) m_workers.emplace_back([this] { work(); });
    }
    ~PreparationPool()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread &t : m_workers) t.join();
    }
    PreparationPool(const PreparationPool &) = delete;
    PreparationPool &operator=(const PreparationPool &) = delete;

    // Waits for picture k, the one after the last taken, and hands it over; nullopt when
    // it was not started because the build is cancelled.
    std::optional<Prepared> take(int k)
    {
        std::unique_lock lock(m_mutex);
        m_taken = k;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_results[std::size_t(k)].has_value() || skipped(k); });
        if (!m_results[std::size_t(k)]) return std::nullopt;
        Prepared p = std::move(*m_results[std::size_t(k)]);
        m_results[std::size_t(k)].reset();
        return p;
    }

private:
    void work()
    {
        for (;;) {
            int k;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(
                    lock, [&] { return m_stop || (m_next < int(m_results.size()) && m_next <= m_taken + m_ahead); });
                if (m_stop) return;
                k = m_next++;
                if (m_cancel && m_cancel->load()) {
                    m_cancelledFrom = std::min(m_cancelledFrom, k);
                    m_changed.notify_all();
                    continue;
                }
            }
            Prepared p = prepareOne(m_sources[k], m_settings);
            {
                std::lock_guard lock(m_mutex);
                m_results[std::size_t(k)] = std::move(p);
            }
            m_changed.notify_all();
        }
    }
    bool skipped(int k) const { return k >= m_cancelledFrom; }

    const QStringList &m_sources;
    const PackageSettings &m_settings;
    const std::atomic<bool> *m_cancel;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::optional<Prepared>> m_results;
    int m_next = 0, m_taken = 0, m_ahead = 1;
    int m_cancelledFrom = std::numeric_limits<int>::max();
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

} // namespace

BuildOutcome WritePackage(QFileDevice &out, const QStringList &sourceList, const PackageSettings &settings,
                          const PackageProgress &progress, const std::atomic<bool> *cancel)
{
    if (const QString problem = PackageLimitProblem(sourceList, settings); !problem.isEmpty())
        return BuildOutcome::fail(Failure::BeyondLimits, {}, problem);

    package::Trailer t;
    t.fileCount = std::int32_t(sourceList.size());
    t.quitMode = settings.quitRule;
    qint64 total = 0;
    auto record = [&](qint64 size) {
        total += size;
        t.sizes.push_back(std::int32_t(size));
        return size >= 0 && total <= MaxStored;
    };

    if (settings.saverType == SaverType::Flash) {
        t.saverType = package::FlashSaver;
        t.musicFlag = package::NoMusic;
        // A movie the savers could not play would show nothing at its turn: refused
        // before anything is written.
        for (const QString &movie : sourceList)
            if (QFileInfo(movie).isFile() && !readFlashMovie(movie))
                return BuildOutcome::fail(
                    Failure::UnplayableMovie, movie,
                    QStringLiteral("%1: not a Flash movie that can be played: its header cannot be read "
                                   "(an .swf file starts with FWS, CWS or ZWS and declares at most %2 MB)")
                        .arg(movie)
                        .arg(FlashMaxMovieBytes >> 20));
        for (const QString &movie : sourceList) {
            int writeErr = -1;
            if (!record(appendFile(out, movie, &writeErr))) return copyFailure(out, movie, writeErr);
        }
        return finish(out, t);
    }

    t.saverType = package::PictureSaver;
    t.musicFlag = settings.musicFiles.isEmpty() ? package::NoMusic : package::MusicPresent;
    std::vector<std::int32_t> musicSizes;
    for (const QString &music : settings.musicFiles) {
        t.musicKinds.push_back(std::uint8_t(package::MusicKindOf(music.toStdString())));
        int writeErr = -1;
        const qint64 size = appendFile(out, music, &writeErr);
        if (size < 0) return copyFailure(out, music, writeErr);
        total += size;
        musicSizes.push_back(std::int32_t(size));
    }
    std::optional<PreparationPool> pool;
    if (!sourceList.isEmpty()) pool.emplace(sourceList, settings, cancel);
    for (int k = 0; k < sourceList.size(); ++k) {
        if (cancel && cancel->load()) return BuildOutcome::fail(Failure::Cancelled);
        if (progress) progress(k, int(sourceList.size()));
        std::optional<Prepared> prepared = pool->take(k);
        if (!prepared) return BuildOutcome::fail(Failure::Cancelled);
        if (!prepared->outcome) return prepared->outcome;
        const QByteArray &jpeg = prepared->jpeg;
        if (out.write(jpeg) != jpeg.size()) return WriteFailure(Failure::WriteFailed, out, out.fileName(), errno);
        if (!record(jpeg.size())) return BuildOutcome::fail(Failure::WriteFailed, out.fileName(), out.errorString());
    }
    t.sizes.insert(t.sizes.end(), musicSizes.begin(), musicSizes.end());
    t.interval = settings.delaySeconds;
    for (int k : settings.enabledEffects)
        if (k >= 0 && k < package::EffectFlagCount) t.effectFlags[std::size_t(k)] = 1;
    return finish(out, t);
}

BuildOutcome WritePackage(const QString &outputPath, const QStringList &sourceList, const PackageSettings &settings,
                          const PackageProgress &progress)
{
    if (const QString problem = PackageLimitProblem(sourceList, settings); !problem.isEmpty())
        return BuildOutcome::fail(Failure::BeyondLimits, {}, problem);
    QFile out(outputPath);
    if (!out.exists() || !out.open(QIODevice::WriteOnly | QIODevice::Append))
        return BuildOutcome::fail(Failure::RuntimeNotWritten, outputPath, out.errorString());
    BuildOutcome outcome = WritePackage(out, sourceList, settings, progress);
    out.close();
    if (outcome && out.error() != QFileDevice::NoError)
        return WriteFailure(Failure::WriteFailed, out, outputPath, errno);
    return outcome;
}
